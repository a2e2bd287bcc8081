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

enum class eTarget { kNewFile, kExistingFile, kSymbolicLink, kDanglingLink, kReadOnlyFile, kDevice, kFifo, kSocket,
                     kDash, kDevStdout };

struct SOutputCase {
  char const* szWhat;
  eTarget eKind;
  std::vector<std::string> vszOptions;
  char const* szRefusal;  // a part of the error line, or nullptr when the render succeeds
};

std::ostream& operator<<(std::ostream& a_rStream, SOutputCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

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

class RenderOutput : public ::testing::TestWithParam<SOutputCase> {
 protected:
  void SetUp() override {
    _input = Sine(997.0, 0.25, 48000, 0.5, 2);
    AudioWrite(_folder / "in.wav", _input);
  }

  // The audio in a_rszBytes equals the input (the default setting is flat).
  void _ExpectInput(std::string const& a_rszBytes) {
    CScratchFolder decode;
    FileWrite(decode / "stream", a_rszBytes);
    const SAudio output = AudioRead(decode / "stream");
    ASSERT_EQ(output.nChannels, _input.nChannels);
    ASSERT_EQ(output.Frames(), _input.Frames());
    double fLargest = 0.0;
    for (size_t i = 0; i < output.vfSamples.size(); ++i)
      fLargest = std::max(fLargest, static_cast<double>(std::fabs(output.vfSamples[i] - _input.vfSamples[i])));
    EXPECT_LT(fLargest, 1e-6);
  }

  CScratchFolder _folder;
  SAudio _input;
};

TEST_P(RenderOutput, ReplacesOnlyRegularFilesAndStreamsIntoTheRest) {
  SOutputCase const& rCase = GetParam();
  const bool bRoot = geteuid() == 0;
  SLaunch launch;
  launch.szFolder = _folder.Path();
  std::string szTarget = "out.au", szWritten = _folder / "out.au";
  const std::string szOld = "old contents\n";
  dev_t nDevice = 0;
  int nFifoHold = -1;
  std::unique_ptr<CDrain> pDrain;
  std::unique_ptr<CSocketReader> pSocket;
  int aPipe[2] = {-1, -1};

  switch (rCase.eKind) {
    case eTarget::kNewFile: break;
    case eTarget::kExistingFile:
      FileWrite(szWritten, szOld);
      ASSERT_EQ(chmod(szWritten.c_str(), 0640), 0);
      break;
    case eTarget::kSymbolicLink:
      std::filesystem::create_directory(_folder / "sub");
      szWritten = _folder / "sub/real.au";
      FileWrite(szWritten, szOld);
      ASSERT_EQ(symlink("sub/real.au", (_folder / "link.au").c_str()), 0);
      szTarget = "link.au";
      break;
    case eTarget::kDanglingLink:
      ASSERT_EQ(symlink("nowhere/real.au", (_folder / "link.au").c_str()), 0);
      szTarget = "link.au";
      break;
    case eTarget::kReadOnlyFile:
      FileWrite(szWritten, szOld);
      ASSERT_EQ(chmod(szWritten.c_str(), 0444), 0);
      if (bRoot) {
        // Root may write anything; the refusal is for a user in a folder they may write.
        ASSERT_EQ(chmod(_folder.Path().c_str(), 0777), 0);
        launch.nUser = NobodyUser();
      }
      break;
    case eTarget::kDevice:
      // A node of our own as root, so that the machine's /dev/null is never at stake.
      szTarget = bRoot ? _folder / "null" : "/dev/null";
      if (bRoot) {
        ASSERT_EQ(mknod(szTarget.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
      }
      nDevice = [&] {
        struct stat info {};
        stat(szTarget.c_str(), &info);
        return info.st_rdev;
      }();
      break;
    case eTarget::kFifo: {
      szTarget = "fifo";
      ASSERT_EQ(mkfifo((_folder / "fifo").c_str(), 0644), 0);
      // Holding it open for writing lets the reader open now and see the end
      // only when graviq is done, whether or not graviq ever opened it.
      nFifoHold = open((_folder / "fifo").c_str(), O_RDWR);
      pDrain = std::make_unique<CDrain>(open((_folder / "fifo").c_str(), O_RDONLY));
      break;
    }
    case eTarget::kSocket:
      szTarget = "socket";
      pSocket = std::make_unique<CSocketReader>(_folder / "socket");
      break;
    case eTarget::kDash:
    case eTarget::kDevStdout:
      szTarget = rCase.eKind == eTarget::kDash ? "-" : "/dev/stdout";
      ASSERT_EQ(pipe(aPipe), 0);
      launch.nOutput = aPipe[1];
      pDrain = std::make_unique<CDrain>(aPipe[0]);
      break;
  }
  const std::set<std::string> vszBefore = _folder.Listing();
  launch.vszArgs = {"render", "in.wav", szTarget};
  launch.vszArgs.insert(launch.vszArgs.end(), rCase.vszOptions.begin(), rCase.vszOptions.end());
  CLaunched graviq(launch);
  if (aPipe[1] >= 0) close(aPipe[1]);
  const SRun run = graviq.Wait();
  if (nFifoHold >= 0) close(nFifoHold);
  const std::string szStream = pDrain ? pDrain->Bytes() : pSocket ? pSocket->Bytes() : "";

  if (rCase.szRefusal) {
    EXPECT_NE(run.nStatus, 0);
    EXPECT_NE(run.szErr.find(rCase.szRefusal), std::string::npos) << run.szErr;
    EXPECT_EQ(szStream, "");
  } else {
    EXPECT_EQ(run.nStatus, 0) << run.szErr;
  }
  // No temporary file is left, and no file appears where a stream was named.
  std::set<std::string> vszAfter = _folder.Listing();
  if (!rCase.szRefusal && (rCase.eKind == eTarget::kNewFile)) vszAfter.erase("out.au");
  EXPECT_EQ(vszAfter, vszBefore);

  switch (rCase.eKind) {
    case eTarget::kNewFile: _ExpectInput(FileText(szWritten)); break;
    case eTarget::kExistingFile:
      _ExpectInput(FileText(szWritten));
      EXPECT_EQ(_Mode(szWritten) & 07777, 0640u);
      break;
    case eTarget::kSymbolicLink:
      EXPECT_TRUE(S_ISLNK(_Mode(_folder / "link.au", false)));
      _ExpectInput(FileText(szWritten));
      break;
    case eTarget::kDanglingLink: EXPECT_FALSE(std::filesystem::exists(_folder / "nowhere")); break;
    case eTarget::kReadOnlyFile:
      EXPECT_EQ(FileText(szWritten), szOld);
      EXPECT_EQ(_Mode(szWritten) & 07777, 0444u);
      break;
    case eTarget::kDevice: {
      EXPECT_TRUE(S_ISCHR(_Mode(szTarget))) << szTarget << " is no longer a character device";
      struct stat info {};
      stat(szTarget.c_str(), &info);
      EXPECT_EQ(info.st_rdev, nDevice);
      break;
    }
    case eTarget::kFifo:
      EXPECT_TRUE(S_ISFIFO(_Mode(_folder / "fifo")));
      if (!rCase.szRefusal) _ExpectInput(szStream);
      break;
    case eTarget::kSocket:
      EXPECT_TRUE(S_ISSOCK(_Mode(_folder / "socket")));
      if (!rCase.szRefusal) _ExpectInput(szStream);
      break;
    case eTarget::kDash:
    case eTarget::kDevStdout:
      // The report goes to standard error; standard output carries the audio alone.
      if (!rCase.szRefusal) {
        _ExpectInput(szStream);
        EXPECT_NE(run.szErr.find("wrote " + szTarget), std::string::npos) << run.szErr;
      }
      break;
  }
}

const std::vector<std::string> g_vszFloatAu = {"--format", "au", "--encoding", "float"};

INSTANTIATE_TEST_SUITE_P(
    Targets, RenderOutput,
    ::testing::Values(
        SOutputCase{"new file", eTarget::kNewFile, {"--encoding", "float"}, nullptr},
        SOutputCase{"existing file keeps its mode", eTarget::kExistingFile, {"--encoding", "float"}, nullptr},
        SOutputCase{"symbolic link is followed", eTarget::kSymbolicLink, {"--encoding", "float"}, nullptr},
        SOutputCase{"dangling symbolic link", eTarget::kDanglingLink, {}, "which does not exist"},
        SOutputCase{"file the user may not write", eTarget::kReadOnlyFile, {}, "Permission denied"},
        SOutputCase{"character device", eTarget::kDevice, g_vszFloatAu, nullptr},
        SOutputCase{"character device takes WAV", eTarget::kDevice, {"--format", "wav"}, nullptr},
        SOutputCase{"FIFO with a reader", eTarget::kFifo, g_vszFloatAu, nullptr},
        SOutputCase{"FIFO refuses AIFF", eTarget::kFifo, {"--format", "aiff"}, "cannot be streamed"},
        SOutputCase{"FIFO takes WAV", eTarget::kFifo, {"--format", "wav", "--encoding", "float"}, nullptr},
        SOutputCase{"FIFO takes 24-bit WAV", eTarget::kFifo, {"--format", "wav", "--encoding", "pcm24"}, nullptr},
        SOutputCase{"socket", eTarget::kSocket, g_vszFloatAu, nullptr},
        SOutputCase{"dash into a pipe", eTarget::kDash, g_vszFloatAu, nullptr},
        SOutputCase{"dash takes the input's WAV", eTarget::kDash, {}, nullptr},
        SOutputCase{"dash refuses RF64", eTarget::kDash, {"--format", "rf64"}, "cannot be streamed"},
        SOutputCase{"dev stdout into a pipe", eTarget::kDevStdout, g_vszFloatAu, nullptr}),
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
