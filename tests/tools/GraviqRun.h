// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers for driving the built graviq program: a scratch folder per test,
// running the program in it, and audio files written and read with libsndfile.

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace GraviqTest {

class CScratchFolder {
 public:
  CScratchFolder();
  ~CScratchFolder();  // removes the folder and everything in it
  CScratchFolder(CScratchFolder const&) = delete;
  CScratchFolder& operator=(CScratchFolder const&) = delete;
  std::string const& Path() const { return _szPath; }
  std::string operator/(std::string const& a_rszName) const { return _szPath + "/" + a_rszName; }
  // Every entry, hidden ones included.
  std::set<std::string> Listing() const;

 private:
  std::string _szPath;
};

struct SRun {
  int nStatus = -1;  // the exit status, or -1 when the program did not exit normally
  int nSignal = 0;   // the signal that ended the program, 0 when it exited
  std::string szOut, szErr;
};

// Runs graviq with a_rvszArgs in the folder a_rszWorkingFolder; standard
// input is the file a_rszStandardInput when given (a path in that folder).
SRun GraviqRun(std::vector<std::string> const& a_rvszArgs, std::string const& a_rszWorkingFolder,
               std::string const& a_rszStandardInput = "");

// Whether a program is on PATH, for tests that skip without it.
bool ProgramFound(std::string const& a_rszName);

// Runs a shell command line in a_rszFolder, where "graviq" names the built
// program; the exit status, or -1.
int ShellRun(std::string const& a_rszCommand, std::string const& a_rszFolder);

struct SAudio {
  int nChannels = 0;
  int nRate = 0;
  std::vector<float> vfSamples;  // interleaved
  size_t Frames() const { return nChannels ? vfSamples.size() / static_cast<size_t>(nChannels) : 0; }
  std::vector<float> Channel(int a_nChannel) const;
};

// Writes a float WAV (or the given libsndfile format); fails the test on error.
void AudioWrite(std::string const& a_rszPath, SAudio const& a_rAudio, int a_nFormat = 0);
SAudio AudioRead(std::string const& a_rszPath);

// A sine of a_fHz at amplitude a_fAmplitude, same on every channel.
SAudio Sine(double a_fHz, double a_fAmplitude, int a_nRate, double a_fSeconds, int a_nChannels);

// Amplitude of the a_fHz component of a_rvfSignal[a_nStart, a_nStart + a_nCount)
// by a Goertzel filter over a Hann-windowed stretch.
double GoertzelAmplitude(std::vector<float> const& a_rvfSignal, size_t a_nStart, size_t a_nCount, double a_fHz,
                         double a_fRate);

// The rows of "graviq params": host index -> normalised value and display text.
struct SParamRow {
  std::string szName;
  double fValue = 0.0;
  std::string szDisplay;
};
std::vector<SParamRow> ParamsTableParse(std::string const& a_rszOut);

// A test name from a case's description: letters and digits, '+' as "plus",
// '-' as "minus", every other run of characters one '_'.
std::string TestNameOf(std::string const& a_rszDescription);

// Names parameterised cases after their printed description.
struct SCaseName {
  template <typename T>
  std::string operator()(T const& a_rInfo) const {
    std::ostringstream text;
    text << a_rInfo.param;
    return TestNameOf(text.str());
  }
};

std::string FileText(std::string const& a_rszPath);
void FileWrite(std::string const& a_rszPath, std::string const& a_rszBytes);

}  // namespace GraviqTest
