// SPDX-License-Identifier: GPL-3.0-or-later
#include "JackRig.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace MavixTest {

namespace {

// Runs a_rvszArgs with the environment changed as given, its output and
// errors into the files (none: /dev/null).
pid_t _Spawn(const std::vector<std::string>& a_rvszArgs, const std::map<std::string, std::string>& a_rmEnvironment,
             const std::string& a_rszOut, const std::string& a_rszErr) {
  // Everything is made before the fork: the child of a threaded process may
  // call nothing that allocates.
  std::map<std::string, std::string> mEnvironment;
  for (char** psz = environ; *psz; ++psz) {
    const std::string sz(*psz);
    const size_t nEquals = sz.find('=');
    // Splits at the first equals sign, so A=b=c keeps the value b=c. An entry without one is
    // dropped.
    if (nEquals != std::string::npos) mEnvironment[sz.substr(0, nEquals)] = sz.substr(nEquals + 1);
  }
  // An empty value removes the variable instead of setting it to nothing, so a DISPLAY given as ""
  // is absent in the child.
  for (const auto& [rszName, rszValue] : a_rmEnvironment) {
    if (rszValue.empty()) mEnvironment.erase(rszName);
    else mEnvironment[rszName] = rszValue;
  }
  std::vector<std::string> vszEnvironment;
  for (const auto& [rszName, rszValue] : mEnvironment) vszEnvironment.push_back(rszName + "=" + rszValue);
  std::vector<char*> vEnvironment, vArgs;
  // The pointers lead into the strings of vszEnvironment, which must not grow from here on: moving
  // its strings could leave them dangling.
  for (std::string& rsz : vszEnvironment) vEnvironment.push_back(rsz.data());
  vEnvironment.push_back(nullptr);
  for (const std::string& rsz : a_rvszArgs) vArgs.push_back(const_cast<char*>(rsz.c_str()));
  vArgs.push_back(nullptr);
  const std::string szOut = a_rszOut.empty() ? "/dev/null" : a_rszOut;
  const std::string szErr = a_rszErr.empty() ? "/dev/null" : a_rszErr;
  const pid_t pid = fork();
  // The parent leaves here, with -1 when the fork failed; callers take a _pid that is not positive
  // as no process.
  if (pid != 0) return pid;
  // A test that dies (a sanitizer's halt) takes its server and program along.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const int nOut = open(szOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // One file for both streams shares one descriptor and so one write position; two separate opens
  // would write over each other.
  const int nErr = szErr == szOut ? nOut : open(szErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int nIn = open("/dev/null", O_RDONLY);
  dup2(nIn, 0);
  dup2(nOut, 1);
  dup2(nErr, 2);
  execvpe(vArgs[0], vArgs.data(), vEnvironment.data());
  // Reached when the exec failed. _exit skips the exit handlers and stream buffers copied from the
  // parent, and 127 is the shell's status for a command not found.
  _exit(127);
}

// Reaps the child and gives its exit status, or 128 plus the signal that ended it: SIGTERM, 15,
// gives 143. After the timeout the child is killed and still waited for, so no zombie stays
// behind, and the result is empty.
std::optional<int> _WaitPid(pid_t a_pid, std::chrono::milliseconds a_timeout) {
  int nStatus = 0;
  const bool bEnded = PollUntil([&] { return waitpid(a_pid, &nStatus, WNOHANG) == a_pid; }, a_timeout);
  if (!bEnded) {
    kill(a_pid, SIGKILL);
    waitpid(a_pid, &nStatus, 0);
    return std::nullopt;
  }
  return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
}

// Fails when the named server is not up instead of starting one. An exact client name is not
// demanded, so the server may hand out a different one when a_szName is in use.
jack_client_t* _ClientOpen(const std::string& a_rszServer, const char* a_szName) {
  jack_status_t nStatus{};
  return jack_client_open(a_szName, static_cast<jack_options_t>(JackNoStartServer | JackServerName), &nStatus,
                          a_rszServer.c_str());
}

void _Quiet(const char*) {}

}  // namespace

// The condition is tried before the clock is read, so it runs at least once even with a zero
// timeout, and a success after the last sleep still counts. The time the condition itself takes
// can stretch the wait.
bool PollUntil(const std::function<bool()>& a_fnCondition, std::chrono::milliseconds a_timeout) {
  const auto end = std::chrono::steady_clock::now() + a_timeout;
  for (;;) {
    if (a_fnCondition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string TextRead(const std::string& a_rszPath) {
  std::ifstream file(a_rszPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void TextWrite(const std::string& a_rszPath, const std::string& a_rszText) {
  fs::create_directories(fs::path(a_rszPath).parent_path());
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // program is started on it.
  std::ofstream(a_rszPath, std::ios::binary) << a_rszText;
}

CScratchFolder::CScratchFolder() {
  std::string szPattern = (fs::temp_directory_path() / "mavix-jack-test-XXXXXX").string();
  // mkdtemp replaces the six X in place. On failure the path stays empty, which callers can test
  // for.
  if (mkdtemp(szPattern.data())) _szPath = szPattern;
}

CScratchFolder::~CScratchFolder() {
  std::error_code error;
  // With the error code a failed removal is ignored, where the other overload would throw out of a
  // destructor.
  if (!_szPath.empty()) fs::remove_all(_szPath, error);
}

bool CJackServer::Available() {
  const char* szPath = std::getenv("PATH");
  std::string szFolders = szPath ? szPath : "";
  // Takes the folders between colons one by one. For "/usr/bin:/bin", 13 long, the pieces start at
  // 0 and 9, and the next start, 14, ends the loop.
  for (size_t nStart = 0; nStart <= szFolders.size();) {
    size_t nEnd = szFolders.find(':', nStart);
    if (nEnd == std::string::npos) nEnd = szFolders.size();
    if (access((szFolders.substr(nStart, nEnd - nStart) + "/jackd").c_str(), X_OK) == 0) return true;
    nStart = nEnd + 1;
  }
  return false;
}

CJackServer::CJackServer(int a_nPeriod, const std::string& a_rszLogFolder) {
  jack_set_error_function(_Quiet);
  jack_set_info_function(_Quiet);
  std::random_device device;
  _szName = "mavix-test-" + std::to_string(getpid()) + "-" + std::to_string(device() % 1000000);
  // A generous client timeout: a sanitizer build on a busy machine may take
  // longer over a period than the server's default lets a client.
  _pid = _Spawn({"jackd", "--no-realtime", "-t", "10000", "-n", _szName, "-d", "dummy", "-r", "48000", "-p",
                 std::to_string(a_nPeriod)},
                {{"JACK_NO_AUDIO_RESERVATION", "1"}}, a_rszLogFolder + "/jackd.log", a_rszLogFolder + "/jackd.log");
  // Being able to open a client is the sign that the server is ready. The wait also ends when
  // jackd has exited, so a failed start does not use up the 15 seconds.
  const bool bUp = PollUntil(
      [&] {
        jack_client_t* pClient = _ClientOpen(_szName, "probe");
        if (pClient) jack_client_close(pClient);
        return pClient != nullptr || waitpid(_pid, nullptr, WNOHANG) == _pid;
      },
      std::chrono::seconds(15));
  // Both outcomes above end the wait with true, so signal 0, which delivers nothing, tells whether
  // the process still exists. Stop sets _pid to -1, and Running() is false from then on.
  if (!bUp || kill(_pid, 0) != 0) Stop();
}

CJackServer::~CJackServer() { Stop(); }

// Gives -1 when there is nothing to stop or when jackd had to be killed after 10 seconds. Clearing
// _pid lets the destructor follow an explicit Stop without signalling a process id that is no
// longer ours.
int CJackServer::Stop() {
  if (_pid <= 0) return -1;
  kill(_pid, SIGTERM);
  const std::optional<int> nStatus = _WaitPid(_pid, std::chrono::seconds(10));
  _pid = -1;
  // A client the server leaves behind (the program under test, when the
  // server goes first) leaves its semaphore, named after the server.
  std::error_code error;
  // The underscores on both sides keep a name ending in -12 from matching the semaphores of one
  // ending in -123.
  const std::string szMark = "_" + _szName + "_";
  for (const fs::directory_entry& rEntry : fs::directory_iterator("/dev/shm", error))
    if (rEntry.path().filename().string().rfind("jack_sem.", 0) == 0 &&
        rEntry.path().filename().string().find(szMark) != std::string::npos)
      fs::remove(rEntry.path(), error);
  return nStatus.value_or(-1);
}

CProgramRun::CProgramRun(const std::string& a_rszExe, const std::vector<std::string>& a_rvszArgs,
                         const std::map<std::string, std::string>& a_rmEnvironment, const std::string& a_rszFolder)
    : _szOut(a_rszFolder + "/program.out"), _szErr(a_rszFolder + "/program.err") {
  // The program's path goes first, as argv[0] and as what _Spawn executes. The output files have
  // fixed names and are truncated, so a later run in the same folder replaces their text.
  std::vector<std::string> vszArgs{a_rszExe};
  vszArgs.insert(vszArgs.end(), a_rvszArgs.begin(), a_rvszArgs.end());
  _pid = _Spawn(vszArgs, a_rmEnvironment, _szOut, _szErr);
}

// A program nobody waited for is killed outright and reaped, with no chance to save. After Wait,
// _pid is -1 and nothing happens here.
CProgramRun::~CProgramRun() {
  if (_pid > 0) {
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
  }
}

void CProgramRun::Signal(int a_nSignal) {
  // The guard matters after Wait: kill with -1 would signal every process this user may signal.
  if (_pid > 0) kill(_pid, a_nSignal);
}

// The status can be fetched once; a second call finds _pid cleared and returns nothing.
std::optional<int> CProgramRun::Wait(std::chrono::milliseconds a_timeout) {
  if (_pid <= 0) return std::nullopt;
  const std::optional<int> nStatus = _WaitPid(_pid, a_timeout);
  _pid = -1;
  return nStatus;
}

CTestClient::CTestClient(const std::string& a_rszServer) {
  // A busy server (several at once under a sanitizer) may turn a client away for a moment.
  PollUntil([&] { return (_pClient = _ClientOpen(a_rszServer, "tester")) != nullptr; }, std::chrono::seconds(15));
  if (!_pClient) return;
  const char* aszPlay[2] = {"play_left", "play_right"};
  const char* aszRecord[2] = {"record_left", "record_right"};
  for (int ch = 0; ch < 2; ++ch) {
    _apPlay[ch] = jack_port_register(_pClient, aszPlay[ch], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    _apRecord[ch] = jack_port_register(_pClient, aszRecord[ch], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  }
  // Set before activation, because JACK may call it on its own thread as soon as the client is
  // active. The ports it uses are registered by then.
  jack_set_process_callback(_pClient, _Process, this);
  if (jack_activate(_pClient) != 0) {
    jack_client_close(_pClient);
    // A null pointer makes Opened() false and the destructor do nothing.
    _pClient = nullptr;
  }
}

CTestClient::~CTestClient() {
  if (!_pClient) return;
  // Stops the callback before the signal and recording vectors it uses are destroyed.
  jack_deactivate(_pClient);
  jack_client_close(_pClient);
}

bool CTestClient::PortExists(const std::string& a_rszPort) const {
  return jack_port_by_name(_pClient, a_rszPort.c_str()) != nullptr;
}

bool CTestClient::Connect(const std::string& a_rszSource, const std::string& a_rszDestination) {
  const int nResult = jack_connect(_pClient, a_rszSource.c_str(), a_rszDestination.c_str());
  // An existing connection counts as success, so ConnectProgram can repeat all four after a round
  // that got through some of them.
  return nResult == 0 || nResult == EEXIST;
}

bool CTestClient::ConnectProgram(const std::string& a_rszProgram) {
  if (!PollUntil([&] { return PortExists(a_rszProgram + ":out_right"); }, std::chrono::seconds(15))) return false;
  // Asks for the name the server really gave, which may differ from "tester".
  const std::string szOwn = std::string(jack_get_client_name(_pClient)) + ":";
  // The ports come before the program activates its client, which takes no connection until then.
  return PollUntil(
      [&] {
        return Connect(szOwn + "play_left", a_rszProgram + ":in_left") &&
               Connect(szOwn + "play_right", a_rszProgram + ":in_right") &&
               Connect(a_rszProgram + ":out_left", szOwn + "record_left") &&
               Connect(a_rszProgram + ":out_right", szOwn + "record_right");
      },
      std::chrono::seconds(15));
}

bool CTestClient::BufferSizeSet(uint32_t a_nFrames) {
  return jack_set_buffer_size(_pClient, a_nFrames) == 0 &&
         PollUntil([&] { return jack_get_buffer_size(_pClient) == a_nFrames; }, std::chrono::seconds(10));
}

bool CTestClient::FramesWait(uint32_t a_nFrames) {
  const jack_nframes_t nStart = jack_frame_time(_pClient);
  // The unsigned difference stays right when the frame counter wraps: from 4294967290 to 10 is 16
  // frames.
  return PollUntil([&] { return jack_frame_time(_pClient) - nStart >= a_nFrames; }, std::chrono::seconds(30));
}

// Hands the buffers to the callback and waits for them back. The recordings get their full size
// here, so the callback never has to grow them. Frames beyond the signal play as silence, which
// leaves room to catch delayed output.
bool CTestClient::PlayAndRecord(const std::vector<float>& a_rLeft, const std::vector<float>& a_rRight,
                                size_t a_nFrames) {
  _avSignal[0] = a_rLeft;
  _avSignal[1] = a_rRight;
  for (std::vector<float>& rv : _avRecorded) rv.assign(a_nFrames, 0.0f);
  _nPosition = 0;
  _bDone = false;
  // Armed last: once the callback sees this, the signals, recordings, position and cleared _bDone
  // are in place.
  _bArmed = true;
  const bool bDone = PollUntil([&] { return _bDone.load(); }, std::chrono::seconds(30));
  _bArmed = false;
  return bDone;
}

int CTestClient::_Process(jack_nframes_t a_nFrames, void* a_pArg) {
  auto* pThis = static_cast<CTestClient*>(a_pArg);
  // Between runs the main thread owns the signal, the recording and the position.
  const bool bRunning = pThis->_bArmed.load() && !pThis->_bDone.load();
  for (int ch = 0; ch < 2; ++ch) {
    auto* pfPlay = static_cast<float*>(jack_port_get_buffer(pThis->_apPlay[ch], a_nFrames));
    const auto* pfRecord = static_cast<const float*>(jack_port_get_buffer(pThis->_apRecord[ch], a_nFrames));
    // Port buffers are not cleared by JACK, so silence is written first, also when no run is on.
    std::fill(pfPlay, pfPlay + a_nFrames, 0.0f);
    if (!bRunning) continue;
    const std::vector<float>& rvSignal = pThis->_avSignal[ch];
    std::vector<float>& rvRecorded = pThis->_avRecorded[ch];
    // With 24000 frames at a period of 256, the 94th period starts at 23808: 192 frames are played
    // and recorded, and the bounds checks skip the other 64.
    for (jack_nframes_t i = 0; i < a_nFrames; ++i) {
      const size_t n = pThis->_nPosition + i;
      if (n < rvSignal.size()) pfPlay[i] = rvSignal[n];
      if (n < rvRecorded.size()) rvRecorded[n] = pfRecord[i];
    }
  }
  if (bRunning) {
    // Advanced after both channels, so left and right use the same position.
    pThis->_nPosition += a_nFrames;
    // Setting _bDone is the last step of a run and gives the buffers back to the waiting thread;
    // later periods find it set and leave them alone.
    if (pThis->_nPosition >= pThis->_avRecorded[0].size()) pThis->_bDone = true;
  }
  return 0;
}

}  // namespace MavixTest
