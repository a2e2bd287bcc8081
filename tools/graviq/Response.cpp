// SPDX-License-Identifier: GPL-3.0-or-later
#include "Response.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>

#include "ParamModel.h"
#include "Plot.h"
#include "PluginHost.h"
#include "Session.h"

namespace Graviq {

namespace {

// Small enough that no stage of a linear chain comes near full scale, even
// with every boost on.
constexpr float kImpulse = 0.25f;
// Long enough for the narrowest low band to ring out far below the plot.
constexpr double kSecondsMeasured = 2.5;

// Memory from fftw_alloc_* has FFTW's own alignment and must go back through fftw_free; the
// default delete would be undefined behaviour.
struct SFftwFree {
  void operator()(void* a_p) const { fftw_free(a_p); }
};

// FFTW's forward transform is unnormalised. For the response to a unit impulse that is what is
// wanted: each bin's magnitude is the gain itself, so no division by nSize follows. Real input of
// nSize samples gives nSize / 2 + 1 bins, from 0 Hz to Nyquist.
std::vector<double> _Spectrum(std::vector<double> const& a_rvfImpulseResponse) {
  const int nSize = static_cast<int>(a_rvfImpulseResponse.size());
  std::unique_ptr<double, SFftwFree> pIn(fftw_alloc_real(static_cast<size_t>(nSize)));
  std::unique_ptr<fftw_complex, SFftwFree> pOut(fftw_alloc_complex(static_cast<size_t>(nSize / 2 + 1)));
  // FFTW_ESTIMATE leaves the arrays untouched. A measuring flag would overwrite them while
  // planning, so the input is filled after this line.
  fftw_plan pPlan = fftw_plan_dft_r2c_1d(nSize, pIn.get(), pOut.get(), FFTW_ESTIMATE);
  for (int i = 0; i < nSize; ++i) pIn.get()[i] = a_rvfImpulseResponse[static_cast<size_t>(i)];
  fftw_execute(pPlan);
  fftw_destroy_plan(pPlan);
  std::vector<double> vfDb(static_cast<size_t>(nSize / 2 + 1));
  for (size_t k = 0; k < vfDb.size(); ++k) {
    const double fMagnitude = std::hypot(pOut.get()[k][0], pOut.get()[k][1]);
    // The floor keeps log10 away from zero: a silent bin reads -300 dB instead of minus infinity.
    vfDb[k] = 20.0 * std::log10(std::max(fMagnitude, 1e-15));
  }
  return vfDb;
}

}  // namespace

double NameFrequency(std::string const& a_rszName) {
  static const std::regex pattern(R"(^\s*([0-9]+(?:\.[0-9]+)?)\s*(k?)Hz\s*$)", std::regex::icase);
  std::smatch match;
  // The whole name has to match, in any letter case. With no sign in the pattern the result is
  // never negative, and "0 Hz" gives the same 0 as a name that is no frequency.
  if (!std::regex_match(a_rszName, match, pattern)) return 0.0;
  return std::stod(match[1].str()) * (match[2].length() ? 1000.0 : 1.0);
}

double SResponse::DbAt(double a_fHz, int a_nChannel) const {
  std::vector<double> const& rvfDb = a_nChannel == 0 ? vfDbLeft : vfDbRight;
  // Frequencies outside the spectrum take the value of its first or last bin. The channel's vector
  // must not be empty, as size() - 1 would wrap. With bins 0.3662 Hz apart, 1000 Hz falls at
  // 2730.67: two thirds of the way from bin 2730 to 2731.
  const double fBin = std::clamp(a_fHz / fBinHz, 0.0, static_cast<double>(rvfDb.size() - 1));
  const size_t nLow = static_cast<size_t>(fBin);
  const size_t nHigh = std::min(nLow + 1, rvfDb.size() - 1);
  const double fShare = fBin - static_cast<double>(nLow);
  return rvfDb[nLow] + (rvfDb[nHigh] - rvfDb[nLow]) * fShare;
}

SImpulseResponse ImpulseResponseMeasure(CPluginInstance& a_rPlugin, double a_fRate, int a_nBlock, size_t a_nFrames) {
  a_rPlugin.Start(a_fRate, a_nBlock);
  PluginSettle(a_rPlugin, a_fRate);
  // Read after Start, since a plug-in may set its delay according to the rate.
  const size_t nLatency = static_cast<size_t>(a_rPlugin.Latency());
  const size_t nTotal = a_nFrames + nLatency;

  std::vector<float> vfIn(nTotal, 0.0f), vfLeft(nTotal), vfRight(nTotal);
  // Needs nTotal of at least 1. The one buffer feeds both inputs, so left and right get the same
  // impulse.
  vfIn[0] = kImpulse;
  for (size_t nDone = 0; nDone < nTotal;) {
    const int nFrames = static_cast<int>(std::min<size_t>(nTotal - nDone, static_cast<size_t>(a_nBlock)));
    a_rPlugin.Process(vfIn.data() + nDone, vfIn.data() + nDone, vfLeft.data() + nDone, vfRight.data() + nDone, nFrames);
    nDone += static_cast<size_t>(nFrames);
  }
  a_rPlugin.Stop();

  SImpulseResponse response;
  for (size_t i = nLatency; i < nTotal; ++i) {
    // Dividing by the impulse's height scales the output to that of a unit impulse; 0.25 is a
    // power of two, so this adds no rounding.
    response.vfLeft.push_back(vfLeft[i] / kImpulse);
    response.vfRight.push_back(vfRight[i] / kImpulse);
  }
  return response;
}

SResponse ResponseMeasure(CPluginInstance& a_rPlugin, double a_fRate, int a_nBlock) {
  // Rounds the length up to a power of two, which FFTW transforms quickly: at 48000 Hz, 120000
  // frames become 131072.
  size_t nSize = 1;
  while (static_cast<double>(nSize) < kSecondsMeasured * a_fRate) nSize *= 2;
  const SImpulseResponse impulse = ImpulseResponseMeasure(a_rPlugin, a_fRate, a_nBlock, nSize);

  SResponse response;
  response.fRate = a_fRate;
  response.fBinHz = a_fRate / static_cast<double>(nSize);
  response.vfDbLeft = _Spectrum(impulse.vfLeft);
  response.vfDbRight = _Spectrum(impulse.vfRight);
  return response;
}

void ResponseDraw(CPluginInstance& a_rPlugin, double a_fRate, int a_nBlock, int a_nWidth, int a_nHeight,
                  std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs) {
  SPlot plot;
  plot.nWidth = a_nWidth;
  plot.nHeight = a_nHeight;
  // What the picture shows besides the curve, read from the host-visible
  // parameters before the measurement: the band marks and their gains, the
  // Scale (the range of a band in dB) and the other settings for the caption.
  std::string szCaption;
  for (int i = 0; i < a_rPlugin.ParamCount(); ++i) {
    const std::string szName = TextTrimmed(a_rPlugin.ParamName(i));
    const std::string szUnit = TextTrimmed(a_rPlugin.ParamUnit(i));
    const std::string szDisplay = TextTrimmed(a_rPlugin.ParamDisplay(i));
    const double fHz = NameFrequency(szName);
    if (fHz > 0.0) {
      SBandMark mark;
      // Nominal third-octave labels stand for the exact 10^(n/10) Hz positions.
      mark.fHz = std::pow(10.0, std::round(10.0 * std::log10(fHz)) / 10.0);
      // The label keeps the nominal figure while the mark sits at the exact one: 1250 Hz is drawn
      // at 1258.9 Hz.
      mark.szLabel = FrequencyLabel(fHz);
      mark.bHasGain = TextCanonical(szUnit) == "db" && NumberParse(szDisplay, mark.fGainDb);
      // One band sets the scale for the whole plot; later bands are probed only while it is still
      // 0. A range of -6 to +6 gives 6.
      if (mark.bHasGain && plot.fScaleDb == 0.0) {
        const SParamModel model = ParamModelProbe(a_rPlugin, i);
        if (model.bNumeric) plot.fScaleDb = std::max(std::fabs(model.fAt0), std::fabs(model.fAt1));
      }
      plot.vMarks.push_back(mark);
    } else {
      szCaption += "  |  " + szName + " " + szDisplay;
    }
  }
  if (plot.fScaleDb <= 0.0) plot.fScaleDb = 6.0;
  const SResponse response = ResponseMeasure(a_rPlugin, a_fRate, a_nBlock);
  // The plot only borrows the response, which has to live until PlotWrite returns.
  plot.pResponse = &response;
  plot.szTitle = a_rPlugin.EffectName() + ": measured magnitude response";
  char szRate[64];
  std::snprintf(szRate, sizeof szRate, "%g Hz", a_fRate);
  plot.szCaption = szRate + szCaption;
  PlotWrite(plot, a_rszTarget, a_rvszInputs);
}

int CommandResponse(CSession& a_rSession) {
  SCommandLine const& rLine = a_rSession.Line();
  SResponseOptions const& rOptions = rLine.response;
  std::string const& rszOut = rLine.vszArgs[0];
  // Checked first, so that a refused target ends the command before an instance is configured and
  // measured.
  PlotCheckTarget(rszOut, a_rSession.InputFiles());
  std::unique_ptr<CPluginInstance> pPlugin = a_rSession.InstanceConfigured();
  ResponseDraw(*pPlugin, rOptions.fRate, rOptions.nBlock, rOptions.nWidth, rOptions.nHeight, rszOut,
               a_rSession.InputFiles());
  if (!rLine.bQuiet) std::printf("wrote %s (%dx%d)\n", rszOut.c_str(), rOptions.nWidth, rOptions.nHeight);
  return 0;
}

}  // namespace Graviq
