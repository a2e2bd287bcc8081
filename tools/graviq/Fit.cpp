// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fit.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "LV2Preset.h"
#include "OutputFile.h"
#include "ParamModel.h"
#include "Plot.h"
#include "PluginHost.h"
#include "Response.h"
#include "Session.h"
#include "StateFiles.h"
#include "ToolError.h"
#include "engine/params/ParameterStore.h"
#include "engine/fit/BandFit.h"
#include "engine/fit/TargetReader.h"
#include "patch/FXP.h"
#include "product/ProductConstants.h"

namespace Graviq {

namespace {

// The cap is 16 * 1048576 = 16777216 bytes, handed to FileRead for each curve file, so two curves
// may take up to twice that.
constexpr size_t kTargetFileLimit = 16u << 20;

enum class eSettingKind { Patch, Fxp, LV2 };

// Asks IsLV2Bundle first because that test ignores trailing slashes: "x.lv2/" counts as a bundle,
// while its path extension would be empty. "-" must also come before the extension test, which
// would refuse it. FitAndWrite calls this before it asks for the plug-in, so a wrong ending costs
// no fit.
eSettingKind _SettingKind(std::string const& a_rszTarget) {
  if (IsLV2Bundle(a_rszTarget)) return eSettingKind::LV2;
  if (a_rszTarget == "-") return eSettingKind::Patch;
  const std::string szExtension = TextCanonical(std::filesystem::path(a_rszTarget).extension().string());
  if (szExtension == ".txp") return eSettingKind::Patch;
  if (szExtension == ".fxp") return eSettingKind::Fxp;
  throw MisuseError("the setting " + a_rszTarget + " must end in .txp, .fxp or .lv2 (or be \"-\")");
}

std::string _Hz(double a_fHz) {
  char szText[32];
  if (a_fHz >= 1000.0)
    std::snprintf(szText, sizeof szText, "%.3g kHz", a_fHz / 1000.0);
  else
    std::snprintf(szText, sizeof szText, "%.3g Hz", a_fHz);
  return szText;
}

// The format must be a literal with at most two conversions, both for double. With one conversion,
// as in "%.2f dB", the second argument is simply ignored by snprintf. Text past 95 characters is
// cut.
std::string _Format(char const* a_szFormat, double a_f1, double a_f2 = 0.0) {
  char szText[96];
  std::snprintf(szText, sizeof szText, a_szFormat, a_f1, a_f2);
  return szText;
}

// Must pass before _Setup and _ResultApply run: both use a PARAM_TABLE row number as the host
// index, which holds only for the plug-in this table describes. Both IDs are compared as unsigned,
// the form PluginIdText is given for the message.
void _InstanceCheck(CPluginInstance& a_rPlugin) {
  const uint32_t nId = static_cast<uint32_t>(a_rPlugin.UniqueID());
  const uint32_t nKnown = static_cast<uint32_t>(Mavix::APP::ID_VST24);
  if (nId != nKnown || a_rPlugin.ParamCount() != Mavix::PARAM_COUNT)
    throw CToolError("graviq fits the bands of " + PluginIdText(nKnown) + " alone, and the plug-in is " +
                     PluginIdText(nId));
}

// What the fit may not change, from this plug-in's parameters as the instance
// holds them after the settings (host index i is the table's row i).
Mavix::Fit::SFitSetup _Setup(CPluginInstance& a_rPlugin, SFitOptions const& a_rOptions) {
  Mavix::CParameterStore store;
  // Filling a store lets its own accessors turn the raw values into the oversampling index and the
  // switches below, instead of repeating that mapping here.
  for (int i = 0; i < Mavix::PARAM_COUNT; ++i) store.Store(Mavix::PARAM_TABLE[i].nTag, a_rPlugin.ParamGet(i), true);
  Mavix::Fit::SFitSetup setup;
  setup.fRate = a_rOptions.fRate;
  setup.nFactor = Mavix::ParamModel::OversamplingFactorAfter(store.OversamplingIndex(), 1);
  setup.bLowCut = store.LowCut();
  setup.bHighQuality = store.HighQuality();
  // 6 pins the narrow range and 12 the wide one; any other number leaves the choice to the fit,
  // whose result reports it in bWide.
  setup.eScale = a_rOptions.nScale == 6    ? Mavix::Fit::eScaleChoice::Narrow
                 : a_rOptions.nScale == 12 ? Mavix::Fit::eScaleChoice::Wide
                                           : Mavix::Fit::eScaleChoice::Auto;
  setup.bPreamp = a_rOptions.bPreamp;
  return setup;
}

// Walks the table by row because ParamSet takes a host index, while the result's bands are ordered
// by BandOfTag. Bands, input gain and scale belong together, since the same band value means a
// different gain in each scale. Parameters with other tags keep what the settings gave them.
void _ResultApply(CPluginInstance& a_rPlugin, Mavix::Fit::SFitResult const& a_rResult) {
  for (int i = 0; i < Mavix::PARAM_COUNT; ++i) {
    const int nTag = Mavix::PARAM_TABLE[i].nTag;
    if (Mavix::IsBandTag(nTag)) a_rPlugin.ParamSet(i, a_rResult.afBand[static_cast<size_t>(Mavix::BandOfTag(nTag))]);
    if (nTag == Mavix::TAG_INPUT_GAIN) a_rPlugin.ParamSet(i, a_rResult.fInputGain);
    if (nTag == Mavix::TAG_SCALE) a_rPlugin.ParamSet(i, a_rResult.bWide ? 1.0f : 0.0f);
  }
}

void _FxpSave(CPluginInstance& a_rPlugin, std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs) {
  // The whole preset is built in memory before the output is opened, so an empty chunk throws
  // without touching the target.
  std::vector<unsigned char> vChunk = a_rPlugin.ChunkGet(true);
  if (vChunk.empty()) throw CToolError("the plug-in gave an empty preset");
  std::vector<unsigned char> vFxp(Mavix::FXP::GetSizeForExport() + vChunk.size());
  char szName[32] = {};
  Mavix::FXP::SavePatchToFxp_depr(vFxp.data(), vChunk.data(), vChunk.size(), a_rPlugin.UniqueID(), szName);
  COutputFile file(a_rszTarget, a_rvszInputs);
  file.Write(vFxp.data(), vFxp.size());
  file.Commit();
}

// A response sampled finely enough for a picture, as a curve to draw.
Mavix::Fit::CTargetCurve _Sampled(Mavix::Fit::SFitSetup const& a_rSetup, Mavix::Fit::SFitResult const& a_rResult,
                                  std::array<float, Mavix::BAND_COUNT> const& a_rafBands) {
  // Works on a copy so that either set of bands can be drawn with the same scale. The input gain
  // goes to unity to keep the preamp out of the curve, which is why the caption says it is not
  // drawn.
  Mavix::Fit::SFitResult result = a_rResult;
  result.afBand = a_rafBands;
  result.fInputGain = Mavix::ParamModel::UNITY;
  Mavix::CParameterStore store;
  Mavix::Fit::FitStore(a_rSetup, result, store);
  std::vector<double> vfHz;
  // Steps 1/96 octave from 10 Hz to just under half the rate, so the points are evenly spaced on a
  // logarithmic axis. At 48000 Hz the limit is 23952 Hz, which gives about 1078 points.
  for (double fHz = 10.0; fHz < 0.499 * a_rSetup.fRate; fHz *= std::exp2(1.0 / 96.0)) vfHz.push_back(fHz);
  const std::vector<double> vfDb = Mavix::Fit::ResponseDb(store, a_rSetup, vfHz);
  std::vector<Mavix::Fit::SCurvePoint> vPoints;
  for (size_t i = 0; i < vfHz.size(); ++i) vPoints.push_back({vfHz[i], vfDb[i]});
  return Mavix::Fit::CTargetCurve(std::move(vPoints));
}

void _PlotWrite(CSession& a_rSession, Mavix::Fit::CTargetCurve const& a_rTarget, Mavix::Fit::SFitSetup const& a_rSetup,
                Mavix::Fit::SFitResult const& a_rResult, std::string const& a_rszWhat,
                std::vector<std::string> const& a_rvszInputs) {
  const Mavix::Fit::CTargetCurve fitted = _Sampled(a_rSetup, a_rResult, a_rResult.afBand);
  const Mavix::Fit::CTargetCurve faders = _Sampled(a_rSetup, a_rResult, a_rResult.afFaderByFader);
  SPlot plot;
  plot.fRate = a_rSetup.fRate;
  plot.fScaleDb = Mavix::ParamModel::BandRangeDb(a_rResult.bWide);
  // The lambdas hold references to the two local curves and to the caller's target, so the plot
  // must not outlive this function.
  plot.vLines = {{[&a_rTarget](double a_fHz) { return a_rTarget.DbAt(a_fHz); }, "target", 2, true},
                 {[&fitted](double a_fHz) { return fitted.DbAt(a_fHz); }, "fitted", 0, false},
                 {[&faders](double a_fHz) { return faders.DbAt(a_fHz); }, "fader by fader", 1, false}};
  for (int b = 0; b < Mavix::BAND_COUNT; ++b) {
    SBandMark mark;
    // Ten bands per decade at their exact frequencies: b = 0 gives 10^1.2, about 15.8 Hz, and b =
    // 8 gives 10^2 = 100 Hz. The label below comes from the parameter's name instead, read from
    // row b, so the bands must fill the first rows of the table in order.
    mark.fHz = std::pow(10.0, (b + 12) * 0.1);
    mark.szLabel = FrequencyLabel(NameFrequency(Mavix::PARAM_TABLE[b].szName));
    mark.bHasGain = true;
    // The fader value alone does not fix the gain; the scale the fit ended with is needed to turn
    // it into dB.
    mark.fGainDb = Mavix::ParamModel::BandGainDb(a_rResult.afBand[static_cast<size_t>(b)], a_rResult.bWide);
    plot.vMarks.push_back(mark);
  }
  plot.szTitle = "Fit to " + a_rszWhat;
  plot.szCaption = _Format("%g Hz", a_rSetup.fRate) + "  |  RMS error " + _Format("%.2f dB", a_rResult.error.fRmsDb) +
                   ", largest " + _Format("%.2f dB", a_rResult.error.fMaxDb) + "  |  fader by fader: RMS " +
                   _Format("%.2f dB", a_rResult.faderByFader.fRmsDb) + "  |  preamp " +
                   _Format("%.2f dB", a_rResult.fPreampDb) + " (not drawn)";
  PlotWrite(plot, a_rSession.Line().fit.szPlot, a_rvszInputs);
}

// The time covers BandsFit alone, not loading the plug-in or writing files. The "fader by fader"
// line gives the same error measures for the other set of bands, as a yardstick for the fit.
void _Report(FILE* a_pOut, Mavix::Fit::SFitSetup const& a_rSetup, Mavix::Fit::SFitResult const& a_rResult,
             double a_fMilliseconds) {
  const std::string szSpan = _Hz(Mavix::Fit::FIT_LOW_HZ) + " .. " + _Hz(Mavix::Fit::FitHighHz(a_rSetup.fRate));
  std::fprintf(a_pOut, "fitted at %g Hz, Scale %s, in %d iterations, %.1f ms\n", a_rSetup.fRate,
               a_rResult.bWide ? "+/-12 dB" : "+/-6 dB", a_rResult.nIterations, a_fMilliseconds);
  std::fprintf(a_pOut, "error over %s: RMS %.3f dB, largest %.3f dB at %s\n", szSpan.c_str(), a_rResult.error.fRmsDb,
               a_rResult.error.fMaxDb, _Hz(a_rResult.error.fMaxHz).c_str());
  std::fprintf(a_pOut, "fader by fader: RMS %.3f dB, largest %.3f dB at %s\n", a_rResult.faderByFader.fRmsDb,
               a_rResult.faderByFader.fMaxDb, _Hz(a_rResult.faderByFader.fMaxHz).c_str());
  std::fprintf(a_pOut, "preamp %.2f dB (Input Gain %.3f)\n", a_rResult.fPreampDb,
               static_cast<double>(a_rResult.fInputGain));
  // The sign of fWorstDb picks the word and the size is printed without it: -1.5 reads "1.50 dB
  // below the target". The reason in brackets tells a lack of gain range from a shape too narrow
  // for the bands.
  for (Mavix::Fit::SReachRegion const& rRegion : a_rResult.vOutOfReach)
    std::fprintf(a_pOut, "out of reach %s .. %s: %.2f dB %s the target at %s (%s)\n", _Hz(rRegion.fLowHz).c_str(),
                 _Hz(rRegion.fHighHz).c_str(), std::fabs(rRegion.fWorstDb), rRegion.fWorstDb > 0.0 ? "above" : "below",
                 _Hz(rRegion.fWorstHz).c_str(),
                 rRegion.bBeyondRange ? (a_rResult.bWide ? "beyond +/-12 dB" : "beyond +/-6 dB")
                                      : "narrower than a band can follow");
}

// Only a CTargetError is reworded here, to add the file's path; whatever FileRead throws passes
// through unchanged.
Mavix::Fit::STargetRead _TargetFileRead(std::string const& a_rszPath, std::string const& a_rszColumn) {
  const std::vector<unsigned char> vData = FileRead(a_rszPath, kTargetFileLimit);
  Mavix::Fit::STargetRead read;
  try {
    read = Mavix::Fit::TargetRead(std::string(vData.begin(), vData.end()), a_rszColumn);
  } catch (Mavix::Fit::CTargetError const& rError) {
    throw CToolError("cannot read the curve " + a_rszPath + ": " + rError.what());
  }
  return read;
}

// --column names a column of a CSV; a_rszWhich says which file has no header.
void _ColumnCheck(std::string const& a_rszColumn, std::string const& a_rszWhich, bool a_bAnyCsv) {
  // Can run only after the files are read, because their format is not known earlier. With two
  // files, one CSV among them is enough.
  if (!a_rszColumn.empty() && !a_bAnyCsv) throw MisuseError("--column is for a CSV with a header row, and " + a_rszWhich);
}

}  // namespace

// Checks the setting's kind and the output paths first, then gets the configured plug-in, fits,
// applies the result and saves. The order matters: _Setup must see the user's settings before
// _ResultApply overwrites some of them, and the save reads the state back from the same instance.
int FitAndWrite(CSession& a_rSession, Mavix::Fit::CTargetCurve const& a_rTarget, std::string const& a_rszWhat) {
  SCommandLine const& rLine = a_rSession.Line();
  SFitOptions const& rOptions = rLine.fit;
  // Collects every file the command reads, positional or named by an option, so that the output
  // checks and writers below know the inputs.
  std::vector<std::string> vszRead = rLine.vszArgs;
  for (std::string const& rszPath : {rOptions.szMeasured, rOptions.szTarget})
    if (!rszPath.empty()) vszRead.push_back(rszPath);
  const std::vector<std::string> vszInputs = a_rSession.InputFiles(vszRead);
  const eSettingKind eKind = _SettingKind(rOptions.szOutput);
  // An LV2 target is a folder, so it skips the check meant for a single output file.
  if (eKind != eSettingKind::LV2) OutputCheck(rOptions.szOutput, vszInputs);
  if (!rOptions.szPlot.empty()) PlotCheckTarget(rOptions.szPlot, vszInputs);

  std::unique_ptr<CPluginInstance> pPlugin = a_rSession.InstanceConfigured();
  _InstanceCheck(*pPlugin);
  const Mavix::Fit::SFitSetup setup = _Setup(*pPlugin, rOptions);
  const auto tStart = std::chrono::steady_clock::now();
  const Mavix::Fit::SFitResult result = Mavix::Fit::BandsFit(a_rTarget, setup);
  const double fMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart).count();
  _ResultApply(*pPlugin, result);

  // Only FXP is assembled in this file; a textual patch, standard output and an LV2 bundle go
  // through StateSave. The plot follows, so a failure there comes after the setting has been
  // saved.
  if (eKind == eSettingKind::Fxp) _FxpSave(*pPlugin, rOptions.szOutput, vszInputs);
  else StateSave(*pPlugin, rOptions.szOutput, vszInputs);
  if (!rOptions.szPlot.empty()) _PlotWrite(a_rSession, a_rTarget, setup, result, a_rszWhat, vszInputs);
  if (!rLine.bQuiet) {
    // A setting on standard output leaves the report to standard error.
    FILE* pOut = rOptions.szOutput == "-" ? stderr : stdout;
    _Report(pOut, setup, result, fMilliseconds);
    if (rOptions.szOutput != "-") std::fprintf(pOut, "wrote %s\n", rOptions.szOutput.c_str());
    if (!rOptions.szPlot.empty()) std::fprintf(pOut, "wrote %s\n", rOptions.szPlot.c_str());
  }
  return 0;
}

// Without a measured file the first positional argument is the target, so one must be present by
// then. With one, the curve to fit is the difference between the two files. Both ways end in
// FitAndWrite.
int CommandFit(CSession& a_rSession) {
  SCommandLine const& rLine = a_rSession.Line();
  SFitOptions const& rOptions = rLine.fit;
  FILE* pOut = rOptions.szOutput == "-" ? stderr : stdout;
  if (rOptions.szMeasured.empty()) {
    std::string const& rszPath = rLine.vszArgs[0];
    const Mavix::Fit::STargetRead target = _TargetFileRead(rszPath, rOptions.szColumn);
    _ColumnCheck(rOptions.szColumn, rszPath + " has none", target.eFormat == Mavix::Fit::eTargetFormat::Csv);
    if (!rLine.bQuiet && target.eFormat == Mavix::Fit::eTargetFormat::Csv)
      std::fprintf(pOut, "%s: the column \"%s\"\n", rszPath.c_str(), target.szColumn.c_str());
    // The preamp is already part of target.curve, so this only informs the user; it must not be
    // added again.
    if (!rLine.bQuiet && target.fPreampDb != 0.0)
      std::fprintf(pOut, "%s: Preamp %.2f dB taken into the curve\n", rszPath.c_str(), target.fPreampDb);
    return FitAndWrite(a_rSession, target.curve, std::filesystem::path(rszPath).filename().string());
  }
  const Mavix::Fit::STargetRead measured = _TargetFileRead(rOptions.szMeasured, rOptions.szColumn);
  const Mavix::Fit::STargetRead target = _TargetFileRead(rOptions.szTarget, rOptions.szColumn);
  _ColumnCheck(rOptions.szColumn, "neither " + rOptions.szMeasured + " nor " + rOptions.szTarget + " has one",
               measured.eFormat == Mavix::Fit::eTargetFormat::Csv || target.eFormat == Mavix::Fit::eTargetFormat::Csv);
  // Only the measurement is smoothed, never the target. nSmooth is the divisor: 3 gives a width of
  // 1/3, and 0 turns smoothing off and also avoids the division.
  const Mavix::Fit::CTargetCurve smoothed =
      rOptions.nSmooth ? measured.curve.Smoothed(1.0 / rOptions.nSmooth) : measured.curve;
  // Target minus measurement is the correction still needed: a target of 0 dB where the
  // measurement shows -3 dB asks the bands for +3 dB. Swapping the two would double the deviation
  // instead of removing it.
  return FitAndWrite(a_rSession, target.curve.Minus(smoothed),
                     std::filesystem::path(rOptions.szTarget).filename().string() + " minus " +
                         std::filesystem::path(rOptions.szMeasured).filename().string());
}

}  // namespace Graviq
