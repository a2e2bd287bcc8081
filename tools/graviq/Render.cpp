// SPDX-License-Identifier: GPL-3.0-or-later
#include "Render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "AudioFile.h"
#include "Metadata.h"
#include "OutputFile.h"
#include "OutputFormat.h"
#include "PluginHost.h"
#include "Progress.h"
#include "Session.h"
#include "ToolError.h"

namespace Graviq {

// Runs an audio file through the plug-in block by block and writes a result of the same length.
// CommandRender opens the reader, the plug-in instance and the writer, has the path delay measured
// on a separate probe, and hands them to RenderStream. That loop drops the delayed start, feeds
// silence for the tail and gathers peak, clips and non-finite samples in a report. The writer must
// be closed before the output is committed, and the report is printed only after that.
SRenderReport RenderStream(CPluginInstance& a_rPlugin, CAudioReader& a_rReader, CAudioWriter& a_rWriter,
                           int a_nBlock, long a_nAdvance, std::string const& a_rszLabel, bool a_bQuiet,
                           std::function<void(sf_count_t)> const& a_rfnProgress) {
  const int nChannels = a_rReader.Channels();
  const size_t nBlock = static_cast<size_t>(a_nBlock);
  a_rPlugin.Start(a_rReader.Rate(), a_nBlock);
  PluginSettle(a_rPlugin, a_rReader.Rate());

  std::vector<float> vfFileIn(nBlock * nChannels), vfFileOut(nBlock * nChannels);
  std::vector<float> vfInLeft(nBlock), vfInRight(nBlock), vfOutLeft(nBlock), vfOutRight(nBlock);
  SRenderReport report;
  report.nonFiniteIn = CNonFiniteCount(nChannels);
  report.nonFiniteOut = CNonFiniteCount(nChannels);
  CProgress progress(a_rszLabel, static_cast<double>(a_rReader.Frames()), a_bQuiet);
  sf_count_t nRead = 0, nWritten = 0;
  // Read after Start, because a plug-in may settle its latency when it learns the rate. The sum
  // can exceed a block: with 700 frames to skip and blocks of 512, the first round drops 512 and
  // the second 188.
  long nSkip = a_rPlugin.Latency() + a_nAdvance;  // the first output frames only carry the delay
  bool bInputEnded = false;
  const auto tStart = std::chrono::steady_clock::now();

  for (;;) {
    sf_count_t nFrames = 0;
    if (!bInputEnded) {
      nFrames = a_rReader.Read(vfFileIn.data(), static_cast<sf_count_t>(nBlock));
      // The first empty read ends the input for good; later rounds do not call the reader again.
      bInputEnded = nFrames == 0;
      report.nonFiniteIn.Count(vfFileIn.data(), nFrames, nRead);
      nRead += nFrames;
    }
    if (bInputEnded) {
      // Flush the delayed tail with silence until the output is as long as the input.
      const sf_count_t nMissing = nRead - nWritten + nSkip;
      if (nMissing <= 0) break;
      nFrames = std::min<sf_count_t>(nMissing, static_cast<sf_count_t>(nBlock));
      std::fill(vfFileIn.begin(), vfFileIn.end(), 0.0f);
    }
    for (sf_count_t i = 0; i < nFrames; ++i) {
      vfInLeft[i] = vfFileIn[i * nChannels];
      // For a mono file this is the same sample as on the left, so the plug-in gets the signal on
      // both inputs.
      vfInRight[i] = vfFileIn[i * nChannels + nChannels - 1];
    }
    a_rPlugin.Process(vfInLeft.data(), vfInRight.data(), vfOutLeft.data(), vfOutRight.data(), static_cast<int>(nFrames));

    const sf_count_t nFirst = std::min<sf_count_t>(nSkip, nFrames);
    nSkip -= static_cast<long>(nFirst);
    sf_count_t nOut = nFrames - nFirst;
    if (bInputEnded) nOut = std::min(nOut, nRead - nWritten);
    for (sf_count_t i = 0; i < nOut; ++i) {
      const float fLeft = vfOutLeft[nFirst + i], fRight = vfOutRight[nFirst + i];
      if (nChannels == 1) {
        // Averaging instead of adding keeps the level when both outputs are equal.
        vfFileOut[i] = 0.5f * (fLeft + fRight);
      } else {
        vfFileOut[2 * i] = fLeft;
        vfFileOut[2 * i + 1] = fRight;
      }
    }
    // Encoders choke on them (LAME aborts) and no later tool wants them.
    report.nonFiniteOut.Silence(vfFileOut.data(), nOut, nWritten);
    // Measured after the non-finite samples were replaced, so an infinity cannot become the peak.
    for (sf_count_t i = 0; i < nOut * nChannels; ++i)
      report.fPeak = std::max(report.fPeak, static_cast<double>(std::fabs(vfFileOut[i])));
    if (nOut > 0) a_rWriter.Write(vfFileOut.data(), nOut);
    nWritten += nOut;
    progress.Update(static_cast<double>(nWritten));
    if (a_rfnProgress) a_rfnProgress(nWritten);
  }
  report.fWallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
  report.nFrames = nWritten;
  report.clips = a_rWriter.Clips();
  a_rPlugin.Stop();
  return report;
}

void RenderReportPrint(SRenderReport const& a_rReport, double a_fRate) {
  // Silence is handled apart because the logarithm of 0 is not finite. A peak of 0.5 prints as
  // -6.02 dBFS.
  if (a_rReport.fPeak > 0.0)
    std::printf("output peak %.2f dBFS\n", 20.0 * std::log10(a_rReport.fPeak));
  else
    std::printf("output peak -inf dBFS (silence)\n");
  // The indicator itself is no host parameter; the same test, made on the output.
  std::printf("overload: %s -3 dBFS (0.707), where the plug-in's overload indicator lights "
              "(measured by graviq on the output)\n",
              a_rReport.fPeak > kOverloadLevel ? "yes, the output went above" : "no, the output stayed at or below");
  if (const std::string szClips = ClipCountText(a_rReport.clips); !szClips.empty()) std::printf("%s\n", szClips.c_str());
  if (const std::string szIn = NonFiniteText(a_rReport.nonFiniteIn, a_fRate); !szIn.empty())
    std::printf("non-finite input: %s, passed to the plug-in as they are\n", szIn.c_str());
  if (const std::string szOut = NonFiniteText(a_rReport.nonFiniteOut, a_fRate); !szOut.empty())
    std::printf("non-finite output: %s, written as 0\n", szOut.c_str());
  if (a_rReport.delay) std::printf("%s\n", PathDelayText(*a_rReport.delay, a_rReport.bAligned).c_str());
  const double fAudioSeconds = static_cast<double>(a_rReport.nFrames) / a_fRate;
  if (a_rReport.fWallSeconds > 0.0)
    std::printf("speed %.1fx realtime (%.2f s of audio in %.3f s)\n", fAudioSeconds / a_rReport.fWallSeconds,
                fAudioSeconds, a_rReport.fWallSeconds);
}

// Returns an empty text when both input and output were finite, which callers take as nothing to
// warn about. The input's name appears once, whether one part or both are present.
std::string NonFiniteWarning(SRenderReport const& a_rReport, std::string const& a_rszInput, double a_fRate) {
  const std::string szIn = NonFiniteText(a_rReport.nonFiniteIn, a_fRate);
  const std::string szOut = NonFiniteText(a_rReport.nonFiniteOut, a_fRate);
  std::string szMessage;
  if (!szIn.empty()) szMessage = a_rszInput + " holds non-finite samples (NaN or infinity): " + szIn;
  if (!szOut.empty())
    szMessage += (szIn.empty() ? a_rszInput + ": the" : "; the") + std::string(" plug-in's output held ") + szOut +
                 ", written as 0";
  return szMessage;
}

std::optional<SPathDelay> RenderDelayMeasure(CSession& a_rSession, double a_fRate) {
  SCommandLine const& rLine = a_rSession.Line();
  SRenderOptions const& rOptions = rLine.render;
  // A quiet render prints no delay, and without --align nothing else uses it, so the extra
  // instance and its run are saved.
  if (rLine.bQuiet && !rOptions.bAlign) return std::nullopt;
  // The measurement sets the bands flat, so it needs an instance of its own; the one that renders
  // keeps its settings.
  std::unique_ptr<CPluginInstance> pProbe = a_rSession.InstanceConfigured();
  return PathDelayMeasure(*pProbe, a_fRate, rOptions.nBlock);
}

int CommandRender(CSession& a_rSession) {
  SCommandLine const& rLine = a_rSession.Line();
  SRenderOptions const& rOptions = rLine.render;
  std::string const& rszIn = rLine.vszArgs[0];
  std::string const& rszOut = rLine.vszArgs[1];
  CAudioReader reader(rszIn);
  InputShortfallCheck(reader, rLine.bStrict);
  const std::vector<std::string> vszInputs = a_rSession.InputFiles({rszIn});
  // The target is checked before the plug-in is set up and the delay measured, so a refused one
  // costs little time.
  OutputCheck(rszOut, vszInputs);
  const int nFormat = AudioFormatChoose(reader.Format(), reader.Channels(), reader.Rate(), rszOut, rOptions.szFormat,
                                       rOptions.szEncoding, reader.Frames());
  std::unique_ptr<CPluginInstance> pPlugin = a_rSession.InstanceConfigured();

  COutputFile output(rszOut, vszInputs);
  CAudioWriter writer(output, nFormat, reader.Channels(), reader.Rate(), rOptions.bDither,
                       !AudioLengthKnown(reader.Frames()));
  const std::string szMetadata = rOptions.bStripMetadata ? "" : MetadataCarry(reader.Handle(), rszIn, writer.Handle());
  const std::optional<SPathDelay> delay = RenderDelayMeasure(a_rSession, reader.Rate());
  // With --align the delay is always present; one that could not be measured advances by 0.
  const long nAdvance = rOptions.bAlign && delay ? delay->Advance() : 0;
  SRenderReport report = RenderStream(*pPlugin, reader, writer, rOptions.nBlock, nAdvance, "render", rLine.bQuiet);
  report.delay = delay;
  report.bAligned = rOptions.bAlign;
  // Uses the number of frames actually written, which is known only now, as the reader may not
  // have known its length beforehand.
  if (!output.IsStream()) AudioLengthCheck(nFormat, reader.Channels(), report.nFrames, rszOut);
  writer.Close();
  output.Commit();
  // Goes to standard error and is not silenced by the quiet option, unlike the report below.
  if (const std::string szWarning = NonFiniteWarning(report, rszIn, reader.Rate()); !szWarning.empty())
    std::fprintf(stderr, "graviq: warning: %s\n", szWarning.c_str());
  if (!rLine.bQuiet) {
    std::printf("wrote %s%s (%s, %d Hz, %.2f s)\n", rszOut.c_str(),
                writer.WrittenAsRf64() ? " as RF64 (a WAV's sizes end at 4 GiB)" : "",
                reader.Channels() == 1 ? "mono" : "stereo", reader.Rate(),
                static_cast<double>(report.nFrames) / reader.Rate());
    if (const std::string szNote = EncodingNote(reader.Format(), nFormat, rOptions.szEncoding); !szNote.empty())
      std::printf("%s\n", szNote.c_str());
    if (!szMetadata.empty()) std::printf("%s\n", szMetadata.c_str());
    RenderReportPrint(report, reader.Rate());
  }
  return 0;
}

}  // namespace Graviq
