// SPDX-License-Identifier: GPL-3.0-or-later
// graviq render writes a regular file through a temporary file renamed over
// it at the end, and writes straight into anything else: a character device,
// a FIFO, a socket, standard output. Whatever the target, nothing is replaced
// that is not a regular file, a symbolic link is followed, and a file the
// user may not write is left alone.

#include <fcntl.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "GraviqProcess.h"

namespace GraviqTest {
namespace {

mode_t _Mode(std::string const& a_rszPath, bool a_bFollow = true) {
  struct stat info {};
  if ((a_bFollow ? stat(a_rszPath.c_str(), &info) : lstat(a_rszPath.c_str(), &info)) != 0) return 0;
  return info.st_mode;
}

// A listening socket whose one connection is read to the end.
class CSocketReader {
 public:
  explicit CSocketReader(std::string const& a_rszPath) {
    _nListen = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, a_rszPath.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(_nListen, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(_nListen, 1), 0);
    _thread = std::thread([this] {
      const int nConnection = accept(_nListen, nullptr, nullptr);
      if (nConnection < 0) return;
      _pDrain = std::make_unique<CDrain>(nConnection);
      _szBytes = _pDrain->Bytes();
    });
  }
  ~CSocketReader() { Bytes(); }
  std::string Bytes() {
    if (_thread.joinable()) {
      // Wakes an accept that no connection came to.
      shutdown(_nListen, SHUT_RDWR);
      _thread.join();
      close(_nListen);
    }
    return _szBytes;
  }

 private:
  int _nListen = -1;
  std::thread _thread;
  std::unique_ptr<CDrain> _pDrain;
  std::string _szBytes;
};

const std::string k_szOld = "old contents\n";

// One render into one target: what a row arranged before graviq ran, what
// graviq did, and what a reader took from a stream.
struct SOutputRun {
  SOutputRun(CScratchFolder& a_rFolder, const SAudio& a_rInput, bool a_bRefused)
      : rFolder(a_rFolder), rInput(a_rInput), bRefused(a_bRefused), szWritten(a_rFolder / "out.au") {
    launch.szFolder = a_rFolder.Path();
  }
  CScratchFolder& rFolder;
  const SAudio& rInput;
  bool bRefused;
  SLaunch launch;
  std::string szTarget = "out.au";  // graviq's output argument
  std::string szWritten;            // the file it writes, if any
  std::string szCreated;            // the one new entry of the folder after a success, if any
  dev_t nDevice = 0;
  int nFifoHold = -1;
  int nPipeWrite = -1;
  std::unique_ptr<CDrain> pDrain;
  std::unique_ptr<CSocketReader> pSocket;
  SRun run;
  std::string szStream;
};

// The audio in a_rszBytes equals the input (the default setting is flat).
void ExpectInput(SOutputRun& a_rRun, std::string const& a_rszBytes) {
  CScratchFolder decode;
  FileWrite(decode / "stream", a_rszBytes);
  const SAudio output = AudioRead(decode / "stream");
  ASSERT_EQ(output.nChannels, a_rRun.rInput.nChannels);
  ASSERT_EQ(output.Frames(), a_rRun.rInput.Frames());
  double fLargest = 0.0;
  for (size_t i = 0; i < output.vfSamples.size(); ++i)
    fLargest = std::max(fLargest, static_cast<double>(std::fabs(output.vfSamples[i] - a_rRun.rInput.vfSamples[i])));
  EXPECT_LT(fLargest, 1e-6);
}

// --- Arrangements: the target before graviq runs. ---

void NoFileThere(SOutputRun& a_rRun) { a_rRun.szCreated = "out.au"; }

void FileWithMode0640(SOutputRun& a_rRun) {
  FileWrite(a_rRun.szWritten, k_szOld);
  ASSERT_EQ(chmod(a_rRun.szWritten.c_str(), 0640), 0);
}

void LinkToAFileInASubfolder(SOutputRun& a_rRun) {
  std::filesystem::create_directory(a_rRun.rFolder / "sub");
  a_rRun.szWritten = a_rRun.rFolder / "sub/real.au";
  FileWrite(a_rRun.szWritten, k_szOld);
  ASSERT_EQ(symlink("sub/real.au", (a_rRun.rFolder / "link.au").c_str()), 0);
  a_rRun.szTarget = "link.au";
}

void LinkToNowhere(SOutputRun& a_rRun) {
  ASSERT_EQ(symlink("nowhere/real.au", (a_rRun.rFolder / "link.au").c_str()), 0);
  a_rRun.szTarget = "link.au";
}

void FileTheUserMayNotWrite(SOutputRun& a_rRun) {
  FileWrite(a_rRun.szWritten, k_szOld);
  ASSERT_EQ(chmod(a_rRun.szWritten.c_str(), 0444), 0);
  if (geteuid() == 0) {
    // Root may write anything; the refusal is for a user in a folder they may write.
    ASSERT_EQ(chmod(a_rRun.rFolder.Path().c_str(), 0777), 0);
    a_rRun.launch.nUser = NobodyUser();
  }
}

void CharacterDevice(SOutputRun& a_rRun) {
  // A node of our own as root, so that the machine's /dev/null is never at stake.
  const bool bRoot = geteuid() == 0;
  a_rRun.szTarget = bRoot ? a_rRun.rFolder / "null" : "/dev/null";
  if (bRoot) {
    ASSERT_EQ(mknod(a_rRun.szTarget.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
  }
  struct stat info {};
  stat(a_rRun.szTarget.c_str(), &info);
  a_rRun.nDevice = info.st_rdev;
}

void FifoWithAReader(SOutputRun& a_rRun) {
  a_rRun.szTarget = "fifo";
  const std::string szFifo = a_rRun.rFolder / "fifo";
  ASSERT_EQ(mkfifo(szFifo.c_str(), 0644), 0);
  // Holding it open for writing lets the reader open now and see the end
  // only when graviq is done, whether or not graviq ever opened it.
  a_rRun.nFifoHold = open(szFifo.c_str(), O_RDWR);
  a_rRun.pDrain = std::make_unique<CDrain>(open(szFifo.c_str(), O_RDONLY));
}

void ListeningSocket(SOutputRun& a_rRun) {
  a_rRun.szTarget = "socket";
  a_rRun.pSocket = std::make_unique<CSocketReader>(a_rRun.rFolder / "socket");
}

// Standard output is a pipe, named as a_szTarget.
void StandardOutputPipe(SOutputRun& a_rRun, const char* a_szTarget) {
  a_rRun.szTarget = a_szTarget;
  int aPipe[2] = {-1, -1};
  ASSERT_EQ(pipe(aPipe), 0);
  a_rRun.launch.nOutput = a_rRun.nPipeWrite = aPipe[1];
  a_rRun.pDrain = std::make_unique<CDrain>(aPipe[0]);
}
void DashIntoAPipe(SOutputRun& a_rRun) { StandardOutputPipe(a_rRun, "-"); }
void DevStdoutIntoAPipe(SOutputRun& a_rRun) { StandardOutputPipe(a_rRun, "/dev/stdout"); }

// --- Checks: the target after graviq ran. ---

void WrittenFileHoldsTheInput(SOutputRun& a_rRun) { ExpectInput(a_rRun, FileText(a_rRun.szWritten)); }

void WrittenFileHoldsTheInputAndKeepsMode0640(SOutputRun& a_rRun) {
  ExpectInput(a_rRun, FileText(a_rRun.szWritten));
  EXPECT_EQ(_Mode(a_rRun.szWritten) & 07777, 0640u);
}

void LinkStaysAndItsFileHoldsTheInput(SOutputRun& a_rRun) {
  EXPECT_TRUE(S_ISLNK(_Mode(a_rRun.rFolder / "link.au", false)));
  ExpectInput(a_rRun, FileText(a_rRun.szWritten));
}

void NoFolderMade(SOutputRun& a_rRun) { EXPECT_FALSE(std::filesystem::exists(a_rRun.rFolder / "nowhere")); }

void FileAndModeUnchanged(SOutputRun& a_rRun) {
  EXPECT_EQ(FileText(a_rRun.szWritten), k_szOld);
  EXPECT_EQ(_Mode(a_rRun.szWritten) & 07777, 0444u);
}

void StillTheSameDevice(SOutputRun& a_rRun) {
  EXPECT_TRUE(S_ISCHR(_Mode(a_rRun.szTarget))) << a_rRun.szTarget << " is no longer a character device";
  struct stat info {};
  stat(a_rRun.szTarget.c_str(), &info);
  EXPECT_EQ(info.st_rdev, a_rRun.nDevice);
}

void FifoStaysAndCarriedTheInput(SOutputRun& a_rRun) {
  EXPECT_TRUE(S_ISFIFO(_Mode(a_rRun.rFolder / "fifo")));
  if (!a_rRun.bRefused) ExpectInput(a_rRun, a_rRun.szStream);
}

void SocketStaysAndCarriedTheInput(SOutputRun& a_rRun) {
  EXPECT_TRUE(S_ISSOCK(_Mode(a_rRun.rFolder / "socket")));
  if (!a_rRun.bRefused) ExpectInput(a_rRun, a_rRun.szStream);
}

// The report goes to standard error; standard output carries the audio alone.
void StandardOutputCarriedTheInputAlone(SOutputRun& a_rRun) {
  if (a_rRun.bRefused) return;
  ExpectInput(a_rRun, a_rRun.szStream);
  EXPECT_NE(a_rRun.run.szErr.find("wrote " + a_rRun.szTarget), std::string::npos) << a_rRun.run.szErr;
}

struct SOutputCase {
  char const* szWhat;
  void (*fnArrange)(SOutputRun&);
  std::vector<std::string> vszOptions;
  char const* szRefusal;  // a part of the error line, or nullptr when the render succeeds
  void (*fnCheck)(SOutputRun&);
};

std::ostream& operator<<(std::ostream& a_rStream, SOutputCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

class RenderOutput : public ::testing::TestWithParam<SOutputCase> {
 protected:
  void SetUp() override {
    _input = Sine(997.0, 0.25, 48000, 0.5, 2);
    AudioWrite(_folder / "in.wav", _input);
  }

  CScratchFolder _folder;
  SAudio _input;
};

TEST_P(RenderOutput, ReplacesOnlyRegularFilesAndStreamsIntoTheRest) {
  SOutputCase const& rCase = GetParam();
  SOutputRun run(_folder, _input, rCase.szRefusal != nullptr);
  rCase.fnArrange(run);
  if (HasFatalFailure()) return;

  const std::set<std::string> vszBefore = _folder.Listing();
  run.launch.vszArgs = {"render", "in.wav", run.szTarget};
  run.launch.vszArgs.insert(run.launch.vszArgs.end(), rCase.vszOptions.begin(), rCase.vszOptions.end());
  CLaunched graviq(run.launch);
  if (run.nPipeWrite >= 0) close(run.nPipeWrite);
  run.run = graviq.Wait();
  if (run.nFifoHold >= 0) close(run.nFifoHold);
  run.szStream = run.pDrain ? run.pDrain->Bytes() : run.pSocket ? run.pSocket->Bytes() : "";

  if (rCase.szRefusal) {
    EXPECT_NE(run.run.nStatus, 0);
    EXPECT_NE(run.run.szErr.find(rCase.szRefusal), std::string::npos) << run.run.szErr;
    EXPECT_EQ(run.szStream, "");
  } else {
    EXPECT_EQ(run.run.nStatus, 0) << run.run.szErr;
  }
  // No temporary file is left, and no file appears where a stream was named.
  std::set<std::string> vszAfter = _folder.Listing();
  if (!rCase.szRefusal) vszAfter.erase(run.szCreated);
  EXPECT_EQ(vszAfter, vszBefore);
  rCase.fnCheck(run);
}

const std::vector<std::string> g_vszFloatAu = {"--format", "au", "--encoding", "float"};
const std::vector<std::string> g_vszFloat = {"--encoding", "float"};

INSTANTIATE_TEST_SUITE_P(
    Targets, RenderOutput,
    ::testing::Values(
        SOutputCase{"new file", NoFileThere, g_vszFloat, nullptr, WrittenFileHoldsTheInput},
        SOutputCase{"existing file keeps its mode", FileWithMode0640, g_vszFloat, nullptr,
                    WrittenFileHoldsTheInputAndKeepsMode0640},
        SOutputCase{"symbolic link is followed", LinkToAFileInASubfolder, g_vszFloat, nullptr,
                    LinkStaysAndItsFileHoldsTheInput},
        SOutputCase{"dangling symbolic link", LinkToNowhere, {}, "which does not exist", NoFolderMade},
        SOutputCase{"file the user may not write", FileTheUserMayNotWrite, {}, "Permission denied",
                    FileAndModeUnchanged},
        SOutputCase{"character device", CharacterDevice, g_vszFloatAu, nullptr, StillTheSameDevice},
        SOutputCase{"character device takes WAV", CharacterDevice, {"--format", "wav"}, nullptr, StillTheSameDevice},
        SOutputCase{"FIFO with a reader", FifoWithAReader, g_vszFloatAu, nullptr, FifoStaysAndCarriedTheInput},
        SOutputCase{"FIFO refuses AIFF", FifoWithAReader, {"--format", "aiff"}, "cannot be streamed",
                    FifoStaysAndCarriedTheInput},
        SOutputCase{"FIFO takes WAV", FifoWithAReader, {"--format", "wav", "--encoding", "float"}, nullptr,
                    FifoStaysAndCarriedTheInput},
        SOutputCase{"FIFO takes 24-bit WAV", FifoWithAReader, {"--format", "wav", "--encoding", "pcm24"}, nullptr,
                    FifoStaysAndCarriedTheInput},
        SOutputCase{"socket", ListeningSocket, g_vszFloatAu, nullptr, SocketStaysAndCarriedTheInput},
        SOutputCase{"dash into a pipe", DashIntoAPipe, g_vszFloatAu, nullptr, StandardOutputCarriedTheInputAlone},
        SOutputCase{"dash takes the input's WAV", DashIntoAPipe, {}, nullptr, StandardOutputCarriedTheInputAlone},
        SOutputCase{"dash refuses RF64", DashIntoAPipe, {"--format", "rf64"}, "cannot be streamed",
                    StandardOutputCarriedTheInputAlone},
        SOutputCase{"dev stdout into a pipe", DevStdoutIntoAPipe, g_vszFloatAu, nullptr,
                    StandardOutputCarriedTheInputAlone}),
    SCaseName());

// graviq's WAV on a pipe, read by the programs that most often come next in
// one: its header's lengths are placeholders, so each reads to the end.
struct SPipeReaderCase {
  char const* szProgram;  // that the reader needs; graviq is there
  int nInputFormat;       // graviq's output keeps the input's container (WAV or WAVE_FORMAT_EXTENSIBLE)
  char const* szOptions;  // of graviq
  char const* szReader;   // reads standard input into out.wav
  double fTolerance;      // against the input's samples
};

std::ostream& operator<<(std::ostream& a_rStream, SPipeReaderCase const& a_rCase) {
  return a_rStream << a_rCase.szProgram << ((a_rCase.nInputFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX ? " extensible " : " ")
                   << a_rCase.szOptions;
}

class WavIntoPipe : public ::testing::TestWithParam<SPipeReaderCase> {};

TEST_P(WavIntoPipe, IsReadToItsEnd) {
  SPipeReaderCase const& rCase = GetParam();
  if (std::string(rCase.szProgram) != "graviq" && !ProgramFound(rCase.szProgram))
    GTEST_SKIP() << rCase.szProgram << " is not installed";
  CScratchFolder folder;
  const SAudio input = Sine(997.0, 0.25, 44100, 1.5, 2);
  AudioWrite(folder / "in.wav", input, rCase.nInputFormat);
  const std::string szLine = "graviq render in.wav - -q " + std::string(rCase.szOptions) + " 2>err | " + rCase.szReader;
  ASSERT_EQ(ShellRun(szLine, folder.Path()), 0) << FileText(folder / "err");
  EXPECT_EQ(FileText(folder / "err"), "");
  const SAudio output = AudioRead(folder / "out.wav");
  ASSERT_EQ(output.nChannels, 2);
  ASSERT_EQ(output.Frames(), input.Frames());
  double fLargest = 0.0;
  for (size_t i = 0; i < output.vfSamples.size(); ++i)
    fLargest = std::max(fLargest, static_cast<double>(std::fabs(output.vfSamples[i] - input.vfSamples[i])));
  EXPECT_LT(fLargest, rCase.fTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, WavIntoPipe,
    ::testing::Values(
        SPipeReaderCase{"sox", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "", "sox -t wav - -t wav out.wav 2>/dev/null", 1e-6},
        SPipeReaderCase{"sox", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "--encoding pcm16",
                        "sox -t wav - -t wav out.wav 2>/dev/null", 1e-4},
        SPipeReaderCase{"ffmpeg", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "",
                        "ffmpeg -loglevel error -f wav -i - -c:a pcm_f32le out.wav", 1e-6},
        SPipeReaderCase{"ffmpeg", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, "",
                        "ffmpeg -loglevel error -f wav -i - -c:a pcm_f32le out.wav", 1e-6},
        SPipeReaderCase{"sox", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, "", "sox -t wav - -t wav out.wav 2>/dev/null", 1e-6},
        SPipeReaderCase{"graviq", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "", "graviq render - out.wav -q", 1e-6}),
    SCaseName());

}  // namespace
}  // namespace GraviqTest
