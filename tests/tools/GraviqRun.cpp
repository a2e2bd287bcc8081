// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraviqRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace GraviqTest {

namespace fs = std::filesystem;

// Gives the tests their scratch folders, runs graviq to its end in one of them, and makes and
// measures the audio that goes in and comes out. GraviqRun forks, sends both output streams into
// files in a second scratch folder and returns them with the exit status. Audio travels as
// interleaved floats in SAudio, from Sine through AudioWrite to the program, and back through
// AudioRead to measurements such as GoertzelAmplitude. The text helpers parse the parameter table
// and form test names.
CScratchFolder::CScratchFolder() {
  std::string szTemplate = (fs::temp_directory_path() / "graviq-test-XXXXXX").string();
  if (!mkdtemp(szTemplate.data())) ADD_FAILURE() << "mkdtemp failed";
  _szPath = szTemplate;
}

CScratchFolder::~CScratchFolder() {
  std::error_code error;
  // The overload with an error code does not throw on a failed removal, which in a destructor
  // would end the whole test program.
  fs::remove_all(_szPath, error);
}

// Names are relative to the folder and include subfolders and what they hold, such as "sub" and
// "sub/a.wav".
std::set<std::string> CScratchFolder::Listing() const {
  std::set<std::string> vszNames;
  for (auto const& rEntry : fs::recursive_directory_iterator(_szPath))
    vszNames.insert(fs::relative(rEntry.path(), _szPath).string());
  return vszNames;
}

SRun GraviqRun(std::vector<std::string> const& a_rvszArgs, std::string const& a_rszWorkingFolder,
               std::string const& a_rszStandardInput) {
  // Capture into files outside the folder under test, which must stay as it was.
  CScratchFolder capture;
  const std::string szOut = capture / "out", szErr = capture / "err";
  std::vector<char*> vpArgs;
  std::string szProgram = GRAVIQ_EXE;
  vpArgs.push_back(szProgram.data());
  std::vector<std::string> vszArgs = a_rvszArgs;
  for (std::string& rszArg : vszArgs) vpArgs.push_back(rszArg.data());
  vpArgs.push_back(nullptr);

  const pid_t nChild = fork();
  // The child leaves by _exit on failure, so it neither flushes gtest's copied buffers nor runs
  // destructors that would delete the parent's folders.
  if (nChild == 0) {
    const int nOut = open(szOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nErr = open(szErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (nOut < 0 || nErr < 0 || dup2(nOut, 1) < 0 || dup2(nErr, 2) < 0 || chdir(a_rszWorkingFolder.c_str()) != 0)
      _exit(127);
    // Opened after the chdir, which is why a relative path counts from the working folder.
    if (!a_rszStandardInput.empty()) {
      const int nIn = open(a_rszStandardInput.c_str(), O_RDONLY);
      if (nIn < 0 || dup2(nIn, 0) < 0) _exit(127);
    }
    execv(vpArgs[0], vpArgs.data());
    _exit(127);
  }
  SRun run;
  int nWaitStatus = 0;
  if (nChild > 0 && waitpid(nChild, &nWaitStatus, 0) == nChild) {
    if (WIFEXITED(nWaitStatus)) run.nStatus = WEXITSTATUS(nWaitStatus);
    if (WIFSIGNALED(nWaitStatus)) run.nSignal = WTERMSIG(nWaitStatus);
  }
  // Read while capture is still in scope, as its destructor deletes both files.
  run.szOut = FileText(szOut);
  run.szErr = FileText(szErr);
  return run;
}

bool ProgramFound(std::string const& a_rszName) {
  char const* szPath = std::getenv("PATH");
  std::stringstream folders(szPath ? szPath : "");
  for (std::string szFolder; std::getline(folders, szFolder, ':');)
    if (!szFolder.empty() && access((szFolder + "/" + a_rszName).c_str(), X_OK) == 0) return true;
  return false;
}

int ShellRun(std::string const& a_rszCommand, std::string const& a_rszFolder) {
  // Defines graviq as a shell function, and "$@" passes arguments holding blanks on unsplit. Both
  // paths stand in single quotes, so neither may contain one. For a pipeline the shell returns the
  // status of its last command.
  const std::string szLine = "cd '" + a_rszFolder + "' && graviq() { '" + std::string(GRAVIQ_EXE) + "' \"$@\"; } && " +
                             a_rszCommand;
  const int nStatus = std::system(szLine.c_str());
  return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

// With two channels, channel 1 takes samples 1, 3, 5 and so on. a_nChannel counts from 0 and must
// be below nChannels.
std::vector<float> SAudio::Channel(int a_nChannel) const {
  std::vector<float> vfChannel(Frames());
  for (size_t i = 0; i < vfChannel.size(); ++i)
    vfChannel[i] = vfSamples[i * static_cast<size_t>(nChannels) + static_cast<size_t>(a_nChannel)];
  return vfChannel;
}

void AudioWrite(std::string const& a_rszPath, SAudio const& a_rAudio, int a_nFormat) {
  SF_INFO info{};
  info.channels = a_rAudio.nChannels;
  info.samplerate = a_rAudio.nRate;
  info.format = a_nFormat ? a_nFormat : (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  SNDFILE* pFile = sf_open(a_rszPath.c_str(), SFM_WRITE, &info);
  // ASSERT leaves only this function; the calling test carries on with the failure recorded.
  ASSERT_NE(pFile, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(sf_writef_float(pFile, a_rAudio.vfSamples.data(), static_cast<sf_count_t>(a_rAudio.Frames())),
            static_cast<sf_count_t>(a_rAudio.Frames()));
  sf_close(pFile);
}

SAudio AudioRead(std::string const& a_rszPath) {
  SF_INFO info{};
  SAudio audio;
  SNDFILE* pFile = sf_open(a_rszPath.c_str(), SFM_READ, &info);
  // The caller gets an SAudio of 0 channels, for which Frames() returns 0 without dividing.
  if (!pFile) {
    ADD_FAILURE() << "cannot read " << a_rszPath << ": " << sf_strerror(nullptr);
    return audio;
  }
  audio.nChannels = info.channels;
  audio.nRate = info.samplerate;
  audio.vfSamples.resize(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(pFile, audio.vfSamples.data(), info.frames);
  sf_close(pFile);
  return audio;
}

SAudio Sine(double a_fHz, double a_fAmplitude, int a_nRate, double a_fSeconds, int a_nChannels) {
  SAudio audio;
  audio.nChannels = a_nChannels;
  audio.nRate = a_nRate;
  const size_t nFrames = static_cast<size_t>(a_fSeconds * a_nRate);
  for (size_t i = 0; i < nFrames; ++i) {
    const float fValue = static_cast<float>(a_fAmplitude * std::sin(2.0 * M_PI * a_fHz * static_cast<double>(i) / a_nRate));
    for (int c = 0; c < a_nChannels; ++c) audio.vfSamples.push_back(fValue);
  }
  return audio;
}

double GoertzelAmplitude(std::vector<float> const& a_rvfSignal, size_t a_nStart, size_t a_nCount, double a_fHz,
                         double a_fRate) {
  const double fOmega = 2.0 * M_PI * a_fHz / a_fRate;
  const double fCoefficient = 2.0 * std::cos(fOmega);
  double s1 = 0.0, s2 = 0.0, fWindowSum = 0.0;
  for (size_t i = 0; i < a_nCount; ++i) {
    const double fWindow = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(a_nCount));
    fWindowSum += fWindow;
    const double s0 = fWindow * a_rvfSignal[a_nStart + i] + fCoefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // Rounding can leave a power near zero slightly negative, hence the clamp before the root below.
  const double fPower = s1 * s1 + s2 * s2 - fCoefficient * s1 * s2;
  return 2.0 * std::sqrt(std::max(fPower, 0.0)) / fWindowSum;
}

std::vector<SParamRow> ParamsTableParse(std::string const& a_rszOut) {
  // Columns are separated by two blanks or more; names hold single blanks.
  std::vector<SParamRow> vRows;
  std::istringstream lines(a_rszOut);
  std::string szLine;
  std::getline(lines, szLine);  // the heading
  while (std::getline(lines, szLine)) {
    std::vector<std::string> vszColumns;
    std::string szColumn;
    // Runs one step past the end so that the last column is stored as well.
    for (size_t i = 0; i <= szLine.size(); ++i) {
      // The last blank of a gap has no blank after it and so starts the next column, where it is
      // trimmed: "0  Input Gain" gives "0" and "Input Gain".
      const bool bGap = i == szLine.size() || (szLine[i] == ' ' && i + 1 < szLine.size() && szLine[i + 1] == ' ');
      if (!bGap) {
        szColumn += szLine[i];
        continue;
      }
      while (!szColumn.empty() && szColumn.front() == ' ') szColumn.erase(0, 1);
      if (!szColumn.empty()) vszColumns.push_back(szColumn);
      szColumn.clear();
    }
    if (vszColumns.size() < 4) continue;
    const size_t nIndex = static_cast<size_t>(std::stoi(vszColumns[0]));
    // Rows are placed by their printed index, not by their order; an index that is not printed
    // leaves a default row.
    if (vRows.size() <= nIndex) vRows.resize(nIndex + 1);
    vRows[nIndex] = {vszColumns[1], std::stod(vszColumns[2]), vszColumns[3]};
  }
  return vRows;
}

// A '-' is spelled out only at the start or after a '_': "-6 dB" becomes minus6_dB, but "A-B"
// becomes A_B.
std::string TestNameOf(std::string const& a_rszDescription) {
  std::string szName;
  for (char c : a_rszDescription) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      szName += c;
    else if (c == '+')
      szName += "plus";
    else if (c == '-' && (szName.empty() || szName.back() == '_'))
      szName += "minus";
    else if (!szName.empty() && szName.back() != '_')
      szName += '_';
  }
  while (!szName.empty() && szName.back() == '_') szName.pop_back();
  return szName;
}

// A file that cannot be opened yields an empty string, the same as an empty file.
std::string FileText(std::string const& a_rszPath) {
  std::ifstream file(a_rszPath, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void FileWrite(std::string const& a_rszPath, std::string const& a_rszBytes) {
  std::ofstream file(a_rszPath, std::ios::binary);
  file << a_rszBytes;
}

}  // namespace GraviqTest
