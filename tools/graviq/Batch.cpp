// SPDX-License-Identifier: GPL-3.0-or-later
#include "Batch.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "AudioFile.h"
#include "Metadata.h"
#include "OutputFile.h"
#include "OutputFormat.h"
#include "ParamModel.h"
#include "PluginHost.h"
#include "Progress.h"
#include "Render.h"
#include "Session.h"
#include "ToolError.h"

namespace Graviq {

namespace fs = std::filesystem;

namespace {

// Renders a list of inputs in parallel: _Jobs turns the arguments into pairs of input and output
// paths, and CBatch shares them out among worker threads. A worker claims the next index from an
// atomic counter, renders with its own plug-in instance, stores the result in that job's slot of
// _vOutcomes and queues the index under _mutex. Meanwhile the thread in Run polls that queue,
// prints what has finished and moves the progress display. An exception from one job becomes that
// job's failed outcome, so the others go on. Once the workers are joined, _Summary adds up the
// slots and picks the exit status.
struct SJob {
  std::string szIn, szOut;
};

// In its default state this counts as neither done nor failed: _Summary takes a job as failed when
// bDone is false and szLine has text.
struct SOutcome {
  bool bDone = false;
  double fAudioSeconds = 0.0;
  std::string szLine;  // for standard output when done, standard error when failed
  std::string szWarning;
};

int _CoreCount() {
  cpu_set_t allowed;
  // Counts the CPUs this process may run on, so a batch confined to 2 of 16 cores starts 2
  // workers. The hardware count stands in when the call fails.
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<SJob> _Jobs(SCommandLine const& a_rLine) {
  SRenderOptions const& rOptions = a_rLine.render;
  std::error_code error;
  if (!fs::is_directory(rOptions.szOutputFolder, error))
    throw CToolError("cannot write into " + rOptions.szOutputFolder + ": no such folder");
  std::vector<SJob> vJobs;
  std::set<std::string> vszTargets;
  for (std::string const& rszIn : a_rLine.vszArgs) {
    if (rszIn == "-") throw MisuseError("a batch reads files, not standard input (\"-\")");
    fs::path name = fs::path(rszIn).filename();
    if (!rOptions.szFormat.empty()) name.replace_extension(TextCanonical(rOptions.szFormat));
    const std::string szOut = (fs::path(rOptions.szOutputFolder) / name).string();
    // The finished output paths are compared, so a/x.wav and b/x.wav collide, and so do x.wav and
    // x.aiff once --format gives both the same extension. Otherwise two workers could write one
    // file at the same time.
    if (!vszTargets.insert(szOut).second)
      throw MisuseError("two inputs would both be written to " + szOut + "; render them into different folders");
    vJobs.push_back({rszIn, szOut});
  }
  return vJobs;
}

// The audio time of every input libsndfile can open, for the progress display.
double _TotalSeconds(std::vector<SJob> const& a_rvJobs) {
  double fSeconds = 0.0;
  for (SJob const& rJob : a_rvJobs) {
    SF_INFO info{};
    // An input that does not open adds nothing to the total; its error is reported by the worker
    // that later takes the job.
    if (SNDFILE* pFile = sf_open(rJob.szIn.c_str(), SFM_READ, &info)) {
      if (info.samplerate > 0) fSeconds += static_cast<double>(info.frames) / info.samplerate;
      sf_close(pFile);
    }
  }
  return fSeconds;
}

std::string _Seconds(double a_fSeconds) {
  char szText[32];
  std::snprintf(szText, sizeof szText, "%.2f s", a_fSeconds);
  return szText;
}

class CBatch {
 public:
  // _vOutcomes is sized from the member, as the parameter has been moved from by then, so _vJobs
  // must stay declared before it. The size is fixed from here on, which lets workers fill
  // different slots without a lock.
  CBatch(CSession& a_rSession, std::vector<SJob> a_vJobs)
      : _rSession(a_rSession),
        _rLine(a_rSession.Line()),
        _rOptions(_rLine.render),
        _vJobs(std::move(a_vJobs)),
        _vOutcomes(_vJobs.size()) {
    std::vector<std::string> vszIns;
    for (SJob const& rJob : _vJobs) vszIns.push_back(rJob.szIn);
    // Taken over the whole batch, because one job's output path may be another job's input.
    _vszProtected = a_rSession.InputFiles(vszIns);
  }

  int Run() {
    // No more workers than files: 8 cores and 3 files give 3, while -j 2 with 10 files gives 2.
    const int nWorkers =
        std::min<int>(_rOptions.nJobs ? _rOptions.nJobs : _CoreCount(), static_cast<int>(_vJobs.size()));
    if (!_rLine.bQuiet || _rOptions.bAlign) _pProbe = _rSession.InstanceConfigured();
    // Instances are made here, on one thread, as a host does; each worker then owns one.
    std::vector<std::unique_ptr<CPluginInstance>> vpInstances;
    for (int i = 0; i < nWorkers; ++i) vpInstances.push_back(_rSession.InstanceConfigured());

    const double fTotal = _TotalSeconds(_vJobs);
    // Started after the instances are made and the lengths scanned, so the realtime factor leaves
    // both out.
    const auto tStart = std::chrono::steady_clock::now();
    std::vector<std::thread> vWorkers;
    // Each thread keeps a reference to an element of vpInstances, so the vector must be full
    // before the first thread starts and must outlive the join.
    for (auto& rpInstance : vpInstances) vWorkers.emplace_back([this, &rpInstance] { _Work(*rpInstance); });
    {
      CProgress progress("batch", fTotal, _rLine.bQuiet);
      while (_nWorkersDone.load() < nWorkers) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        _PrintFinished(progress);
        progress.Update(1e-6 * static_cast<double>(_nMicrosecondsDone.load()));
      }
      for (std::thread& rWorker : vWorkers) rWorker.join();
      // Jobs queued between the last poll and the end of the loop are still waiting here; without
      // this call their lines would be lost.
      _PrintFinished(progress);
    }
    const double fWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    return _Summary(fWall);
  }

 private:
  void _Work(CPluginInstance& a_rPlugin) {
    // An interrupting signal ends the whole process from its handler, which
    // removes every temporary file still open, so a worker never sees one.
    for (size_t nJob; (nJob = _nNext++) < _vJobs.size();) {
      try {
        _vOutcomes[nJob] = _RenderOne(a_rPlugin, _vJobs[nJob]);
      } catch (std::exception const& rError) {
        // Most messages name the input already.
        const std::string szWhy = rError.what(), szIn = _vJobs[nJob].szIn;
        _vOutcomes[nJob] = {false, 0.0, "graviq: " + (szWhy.find(szIn) == std::string::npos ? szIn + ": " : "") + szWhy, ""};
      }
      // The outcome is stored before its index is queued, and the lock makes it visible to
      // _PrintFinished, which reads the slot without holding the mutex.
      const std::lock_guard<std::mutex> lock(_mutex);
      _vnFinished.push_back(nJob);
    }
    ++_nWorkersDone;
  }

  // The path's delay depends on the rate alone: measured once per rate, by
  // the worker that first meets it, on a probe instance of its own.
  std::optional<SPathDelay> _Delay(int a_nRate) {
    // Held during the measurement too: the probe serves one thread at a time, and a second worker
    // with the same rate waits and then finds the stored value. If measuring throws, nothing is
    // stored and the next job at that rate tries again.
    const std::lock_guard<std::mutex> lock(_mutexProbe);
    if (!_pProbe) return std::nullopt;
    auto it = _mapDelays.find(a_nRate);
    if (it == _mapDelays.end())
      it = _mapDelays.emplace(a_nRate, PathDelayMeasure(*_pProbe, a_nRate, _rOptions.nBlock)).first;
    return it->second;
  }

  SOutcome _RenderOne(CPluginInstance& a_rPlugin, SJob const& a_rJob) {
    CAudioReader reader(a_rJob.szIn);
    InputShortfallCheck(reader, _rLine.bStrict);
    const int nFormat = AudioFormatChoose(reader.Format(), reader.Channels(), reader.Rate(), a_rJob.szOut,
                                          _rOptions.szFormat, _rOptions.szEncoding, reader.Frames());
    COutputFile output(a_rJob.szOut, _vszProtected);
    CAudioWriter writer(output, nFormat, reader.Channels(), reader.Rate(), _rOptions.bDither,
                         !AudioLengthKnown(reader.Frames()));
    const std::string szMetadata =
        _rOptions.bStripMetadata ? "" : MetadataCarry(reader.Handle(), a_rJob.szIn, writer.Handle());
    const double fRate = reader.Rate();
    const std::optional<SPathDelay> delay = _Delay(reader.Rate());
    const long nAdvance = _rOptions.bAlign && delay ? delay->Advance() : 0;
    sf_count_t nReported = 0;
    SRenderReport report =
        RenderStream(a_rPlugin, reader, writer, _rOptions.nBlock, nAdvance, "", true, [&](sf_count_t a_nWritten) {
          // a_nWritten is a running total, so only its growth is added. At 48000 Hz, totals of 512
          // and then 1024 frames add 10666 microseconds each.
          _nMicrosecondsDone += static_cast<long long>(1e6 * static_cast<double>(a_nWritten - nReported) / fRate);
          nReported = a_nWritten;
        });
    report.delay = delay;
    report.bAligned = _rOptions.bAlign;
    // Closing lets libsndfile finish the header and flush, so it has to come before the commit.
    // Anything thrown earlier skips the commit and ends in _Work's handler.
    writer.Close();
    output.Commit();

    const double fSeconds = static_cast<double>(report.nFrames) / fRate;
    std::string szLine = "wrote " + a_rJob.szOut + (writer.WrittenAsRf64() ? " as RF64 (a WAV's sizes end at 4 GiB)" : "") +
                         " (" + (reader.Channels() == 1 ? "mono" : "stereo") + ", " + std::to_string(reader.Rate()) +
                         " Hz, " + _Seconds(fSeconds) + "): peak ";
    char szPeak[32];
    // A peak of 0.5 prints as -6.02 dBFS; a silent output has no finite level and takes the
    // -INFINITY branch.
    std::snprintf(szPeak, sizeof szPeak, "%.2f dBFS", report.fPeak > 0.0 ? 20.0 * std::log10(report.fPeak) : -INFINITY);
    szLine += szPeak;
    if (report.fPeak > kOverloadLevel) szLine += ", above -3 dBFS";
    if (const std::string szClips = ClipCountText(report.clips); !szClips.empty()) szLine += "; " + szClips;
    if (const std::string szNote = EncodingNote(reader.Format(), nFormat, _rOptions.szEncoding); !szNote.empty())
      szLine += "; " + szNote;
    if (report.delay) szLine += "; " + PathDelayText(*report.delay, report.bAligned);
    if (!szMetadata.empty()) szLine += "; " + szMetadata;
    return {true, fSeconds, szLine, NonFiniteWarning(report, a_rJob.szIn, fRate)};
  }

  // Prints the files finished since the last call, with the progress bar out of the way.
  void _PrintFinished(CProgress& a_rProgress) {
    std::vector<size_t> vnFinished;
    {
      const std::lock_guard<std::mutex> lock(_mutex);
      // Swapping empties the queue in one short step, so workers are not held up by the lock while
      // the lines are printed.
      vnFinished.swap(_vnFinished);
    }
    if (vnFinished.empty()) return;
    a_rProgress.Clear();
    for (size_t nJob : vnFinished) {
      SOutcome const& rOutcome = _vOutcomes[nJob];
      // Warnings and failures go to standard error even with --quiet, which holds back just the
      // lines of finished files.
      if (!rOutcome.szWarning.empty()) std::fprintf(stderr, "graviq: warning: %s\n", rOutcome.szWarning.c_str());
      if (!rOutcome.bDone)
        std::fprintf(stderr, "%s\n", rOutcome.szLine.c_str());
      else if (!_rLine.bQuiet)
        std::printf("%s\n", rOutcome.szLine.c_str());
    }
    std::fflush(stdout);
  }

  // Reads the slots without a lock, so it must run after the join. Failed jobs carry 0 seconds and
  // do not raise the speed: 600 s of finished audio in 12 s of wall time prints 50.0x realtime.
  int _Summary(double a_fWallSeconds) {
    int nDone = 0, nFailed = 0;
    double fAudio = 0.0;
    for (SOutcome const& rOutcome : _vOutcomes) {
      if (rOutcome.bDone) ++nDone;
      if (!rOutcome.bDone && !rOutcome.szLine.empty()) ++nFailed;
      fAudio += rOutcome.fAudioSeconds;
    }
    if (!_rLine.bQuiet) {
      std::printf("batch: %d done, %d failed", nDone, nFailed);
      std::printf("; %s of audio in %.3f s", _Seconds(fAudio).c_str(), a_fWallSeconds);
      if (a_fWallSeconds > 0.0) std::printf(", %.1fx realtime", fAudio / a_fWallSeconds);
      std::printf("\n");
      std::fflush(stdout);
    }
    return nFailed ? kExitFailure : 0;
  }

  CSession& _rSession;
  SCommandLine const& _rLine;
  SRenderOptions const& _rOptions;
  std::vector<SJob> _vJobs;
  std::vector<SOutcome> _vOutcomes;  // each written by the worker that took the job
  std::vector<std::string> _vszProtected;
  std::mutex _mutexProbe;
  std::unique_ptr<CPluginInstance> _pProbe;  // null when neither the lines nor --align need the delay
  std::map<int, SPathDelay> _mapDelays;      // by rate, under _mutexProbe
  // Runs past the number of jobs at the end, so it must be compared with _vJobs.size() before use
  // as an index.
  std::atomic<size_t> _nNext{0};
  std::atomic<int> _nWorkersDone{0};
  // Summed over all workers. A job that fails midway leaves in it what it had already added.
  std::atomic<long long> _nMicrosecondsDone{0};
  std::mutex _mutex;
  std::vector<size_t> _vnFinished;  // under _mutex
};

}  // namespace

// _Jobs throws on a missing folder, "-" or clashing outputs before any instance is made, so such a
// batch writes nothing.
int CommandBatch(CSession& a_rSession) {
  CBatch batch(a_rSession, _Jobs(a_rSession.Line()));
  return batch.Run();
}

}  // namespace Graviq
