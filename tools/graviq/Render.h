#pragma once

#include <sndfile.h>

#include <functional>
#include <string>

#include "SampleConversion.h"

namespace Graviq {

class CAudioReader;
class CAudioWriter;
class CPluginInstance;
class CSession;

// The overload indicator lights above this output level (about -3 dBFS).
constexpr double kOverloadLevel = 0.707;

struct SRenderReport {
  sf_count_t nFrames = 0;
  double fPeak = 0.0;         // largest absolute output sample
  double fWallSeconds = 0.0;  // time spent on the file, without the settling
  SClipCount clips;
};

// Starts the instance at the reader's rate, lets its glides settle on
// silence, then processes the whole file into the writer. A mono file runs
// on both channels and is written as their mean; the plug-in's declared
// latency is compensated, so the output is as long as the input.
// a_rfnProgress, when given, learns the frames written so far after each block.
SRenderReport RenderStream(CPluginInstance& a_rPlugin, CAudioReader& a_rReader, CAudioWriter& a_rWriter,
                           int a_nBlock, std::string const& a_rszLabel, bool a_bQuiet,
                           std::function<void(sf_count_t)> const& a_rfnProgress = {});

// Prints the peak, the -3 dBFS check, the clipped samples and the speed.
void RenderReportPrint(SRenderReport const& a_rReport, double a_fRate);

// graviq render IN OUT
int CommandRender(CSession& a_rSession);

}  // namespace Graviq
