// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sndfile.h>

#include <functional>
#include <optional>
#include <string>

#include "NonFiniteCount.h"
#include "PathDelay.h"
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
  CNonFiniteCount nonFiniteIn{0}, nonFiniteOut{0};
  std::optional<SPathDelay> delay;  // when measured for the report or --align
  bool bAligned = false;
};

// Starts the instance at the reader's rate, lets its glides settle on
// silence, then processes the whole file into the writer. A mono file runs
// on both channels and is written as their mean; the plug-in's declared
// latency and a_nAdvance frames more are left out at the start and rendered
// at the end, so the output is as long as the input. Non-finite output
// samples are written as 0; they and the input's are counted.
// a_rfnProgress, when given, learns the frames written so far after each block.
SRenderReport RenderStream(CPluginInstance& a_rPlugin, CAudioReader& a_rReader, CAudioWriter& a_rWriter,
                           int a_nBlock, long a_nAdvance, std::string const& a_rszLabel, bool a_bQuiet,
                           std::function<void(sf_count_t)> const& a_rfnProgress = {});

// Prints the peak, the -3 dBFS check, the clipped and non-finite samples,
// the delay and the speed.
void RenderReportPrint(SRenderReport const& a_rReport, double a_fRate);

// The warning when the input or the output held NaN or infinity, else empty.
std::string NonFiniteWarning(SRenderReport const& a_rReport, std::string const& a_rszInput, double a_fRate);

// Measures the path's delay through a second instance with the command
// line's settings, when the report shows it or --align needs it.
std::optional<SPathDelay> RenderDelayMeasure(CSession& a_rSession, double a_fRate);

// graviq render IN OUT
int CommandRender(CSession& a_rSession);

}  // namespace Graviq
