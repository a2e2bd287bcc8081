// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program's tests run it with: a private JACK server on the dummy
// driver, the program as a child process, and a client of the test's own
// that plays a signal into it and records what comes back.

#include <jack/jack.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace MavixTest {

// Polls until the condition holds or the time is up; whether it held.
bool PollUntil(const std::function<bool()>& a_fnCondition, std::chrono::milliseconds a_timeout);
std::string TextRead(const std::string& a_rszPath);
void TextWrite(const std::string& a_rszPath, const std::string& a_rszText);
// A fresh folder under the temporary folder, removed with everything in it.
class CScratchFolder {
 public:
  CScratchFolder();
  ~CScratchFolder();
  const std::string& Path() const { return _szPath; }

 private:
  std::string _szPath;
};

// jackd on the dummy driver under a name no other server has, stopped by its
// process id. Empty Why() when running.
class CJackServer {
 public:
  static bool Available();  // jackd is on the path
  CJackServer(int a_nPeriod, const std::string& a_rszLogFolder);
  ~CJackServer();
  bool Running() const { return _pid > 0; }
  const std::string& Name() const { return _szName; }
  // Stops the server; its exit status.
  int Stop();

 private:
  std::string _szName;
  pid_t _pid = -1;
};

// The program under test, its output and errors into files of the scratch folder.
class CProgramRun {
 public:
  CProgramRun(const std::string& a_rszExe, const std::vector<std::string>& a_rvszArgs,
              const std::map<std::string, std::string>& a_rmEnvironment, const std::string& a_rszFolder);
  ~CProgramRun();
  void Signal(int a_nSignal);
  pid_t Pid() const { return _pid; }
  // The exit status, or nothing when it has not ended in time (it is killed then).
  std::optional<int> Wait(std::chrono::milliseconds a_timeout = std::chrono::seconds(20));
  std::string Output() const { return TextRead(_szOut); }
  std::string Errors() const { return TextRead(_szErr); }

 private:
  pid_t _pid = -1;
  std::string _szOut, _szErr;
};

// The test's own client: two outputs that play a signal (silence before and
// after) and two inputs that record, from the period the signal starts in.
class CTestClient {
 public:
  explicit CTestClient(const std::string& a_rszServer);
  ~CTestClient();
  bool Opened() const { return _pClient != nullptr; }
  bool PortExists(const std::string& a_rszPort) const;
  bool Connect(const std::string& a_rszSource, const std::string& a_rszDestination);
  // Connects both ways to the program's client.
  bool ConnectProgram(const std::string& a_rszProgram);
  bool BufferSizeSet(uint32_t a_nFrames);
  // Returns once the server has run a_nFrames more frames.
  bool FramesWait(uint32_t a_nFrames);
  // Plays the two signals and records a_nFrames; false when that did not finish in time.
  bool PlayAndRecord(const std::vector<float>& a_rLeft, const std::vector<float>& a_rRight, size_t a_nFrames);
  const std::vector<float>& Recorded(int a_nChannel) const { return _avRecorded[a_nChannel]; }

 private:
  static int _Process(jack_nframes_t a_nFrames, void* a_pArg);

  jack_client_t* _pClient = nullptr;
  jack_port_t* _apPlay[2] = {};
  jack_port_t* _apRecord[2] = {};
  std::vector<float> _avSignal[2];
  std::vector<float> _avRecorded[2];
  std::atomic<bool> _bArmed{false};
  std::atomic<bool> _bDone{false};
  size_t _nPosition = 0;
};

}  // namespace MavixTest
