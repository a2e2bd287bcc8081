// SPDX-License-Identifier: GPL-3.0-or-later
#include "Match.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "AudioFile.h"
#include "Fit.h"
#include "Session.h"
#include "ToolError.h"
#include "engine/fit/BandFit.h"
#include "engine/fit/TargetCurve.h"

namespace Graviq {

namespace {

// Fits bands to the difference in tonal balance between two recordings. For each recording, _Welch
// averages windowed power spectra of the channel mean, and _Smoothed turns the bins into a curve
// in dB on a logarithmic grid. CommandMatch subtracts the input's curve from the reference's,
// removes the mean, scales by the requested amount and hands the result to FitAndWrite. The powers
// are not normalised for window or transform length; that adds the same dB to every point of a
// curve, so it drops out with the mean.
constexpr int kWindow = 8192;
constexpr int kHop = kWindow / 2;
constexpr double kPointsPerOctave = 48.0;
// Below this mean power (about -140 dBFS) a recording counts as silent.
constexpr double kSilentPower = 1e-14;

// Memory from fftw_alloc_real and fftw_alloc_complex must go back through fftw_free, not delete,
// which is what unique_ptr would call by default.
struct SFftwFree {
  void operator()(void* a_p) const { fftw_free(a_p); }
};

// Power by bin, averaged over the windows, and the frames read.
struct SPowerSpectrum {
  std::vector<double> vfPower;
  double fBinHz = 1.0;
  long long nFrames = 0;
  double fMeanSquare = 0.0;
};

SPowerSpectrum _Welch(std::string const& a_rszPath) {
  CAudioReader reader(a_rszPath);
  const int nChannels = reader.Channels();
  SPowerSpectrum spectrum;
  spectrum.fBinHz = static_cast<double>(reader.Rate()) / kWindow;
  spectrum.vfPower.assign(kWindow / 2 + 1, 0.0);

  std::unique_ptr<double, SFftwFree> pIn(fftw_alloc_real(kWindow));
  std::unique_ptr<fftw_complex, SFftwFree> pOut(fftw_alloc_complex(kWindow / 2 + 1));
  // The plan is tied to these two buffers, so every window is copied into pIn before it is
  // executed.
  fftw_plan pPlan = fftw_plan_dft_r2c_1d(kWindow, pIn.get(), pOut.get(), FFTW_ESTIMATE);
  std::vector<double> vfHann(kWindow);
  // Dividing by kWindow rather than kWindow - 1 gives the periodic Hann window, whose copies
  // shifted by half a window add up to exactly 1, so frames away from the ends count equally.
  for (int i = 0; i < kWindow; ++i) vfHann[static_cast<size_t>(i)] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / kWindow);

  // The mid channel in a ring of one window; every hop transforms the last window.
  std::vector<double> vfMid(kWindow, 0.0);
  std::vector<float> vfBlock(static_cast<size_t>(kHop * nChannels));
  long long nWindows = 0;
  double fSquares = 0.0;
  for (;;) {
    const sf_count_t nRead = reader.Read(vfBlock.data(), kHop);
    if (nRead <= 0) break;
    // Moves the older samples down by what was read, so the newest frame is always last. The
    // ranges overlap, which std::copy allows because the destination starts before the source.
    std::copy(vfMid.begin() + nRead, vfMid.end(), vfMid.begin());
    for (sf_count_t i = 0; i < nRead; ++i) {
      double fSum = 0.0;
      for (int c = 0; c < nChannels; ++c) fSum += vfBlock[static_cast<size_t>(i * nChannels + c)];
      const double fMid = fSum / nChannels;
      vfMid[static_cast<size_t>(kWindow - nRead + i)] = fMid;
      fSquares += fMid * fMid;
    }
    spectrum.nFrames += nRead;
    // The first window is complete after two full reads. A short last read still counts towards
    // the length and the mean square but gets no window: 10000 frames arrive as 4096, 4096 and
    // 1808 and give one transform.
    if (spectrum.nFrames < kWindow || nRead < kHop) continue;
    for (int i = 0; i < kWindow; ++i) pIn.get()[i] = vfMid[static_cast<size_t>(i)] * vfHann[static_cast<size_t>(i)];
    fftw_execute(pPlan);
    for (size_t k = 0; k < spectrum.vfPower.size(); ++k)
      spectrum.vfPower[k] += pOut.get()[k][0] * pOut.get()[k][0] + pOut.get()[k][1] * pOut.get()[k][1];
    ++nWindows;
  }
  fftw_destroy_plan(pPlan);
  // At rates below 8192 Hz a full second may not fill one window, so the window count is tested
  // too; it is the divisor of the average below.
  if (spectrum.nFrames < reader.Rate() || nWindows == 0)
    throw CToolError("cannot match " + a_rszPath + ": it is too short (" + std::to_string(spectrum.nFrames) +
                     " frames; at least one second is needed)");
  spectrum.fMeanSquare = fSquares / static_cast<double>(spectrum.nFrames);
  if (spectrum.fMeanSquare < kSilentPower) throw CToolError("cannot match " + a_rszPath + ": it is silent");
  for (double& rfPower : spectrum.vfPower) rfPower /= static_cast<double>(nWindows);
  return spectrum;
}

// The mean power of the bins within a_fOctaves around each point of a
// logarithmic grid from the first bin up to the Nyquist frequency; a window
// narrower than a bin takes the nearest one.
Mavix::Fit::CTargetCurve _Smoothed(SPowerSpectrum const& a_rSpectrum, double a_fOctaves) {
  std::vector<Mavix::Fit::SCurvePoint> vPoints;
  const double fTopHz = a_rSpectrum.fBinHz * static_cast<double>(a_rSpectrum.vfPower.size() - 1);
  const double fHalf = std::exp2(a_fOctaves / 2.0);
  for (double fHz = a_rSpectrum.fBinHz; fHz <= fTopHz; fHz *= std::exp2(1.0 / kPointsPerOctave)) {
    const double fLow = fHz / fHalf / a_rSpectrum.fBinHz, fHigh = fHz * fHalf / a_rSpectrum.fBinHz;
    // Rounding inwards keeps only bins inside the span. With bins of 5.86 Hz (48 kHz) and 1/6
    // octave, 1 kHz lies at bin 170.7 and averages bins 162 to 180; at bin 1.5 the limits become 2
    // and 1, so the nearest bin is taken. Bin 0, the DC offset, is never used.
    size_t nLow = static_cast<size_t>(std::ceil(fLow)), nHigh = static_cast<size_t>(std::floor(fHigh));
    nHigh = std::min(nHigh, a_rSpectrum.vfPower.size() - 1);
    if (nLow > nHigh) nLow = nHigh = std::min(static_cast<size_t>(std::lround(fHz / a_rSpectrum.fBinHz)),
                                              a_rSpectrum.vfPower.size() - 1);
    double fSum = 0.0;
    for (size_t k = nLow; k <= nHigh; ++k) fSum += a_rSpectrum.vfPower[k];
    const double fMean = fSum / static_cast<double>(nHigh - nLow + 1);
    // The floor of 1e-30 keeps an empty band at -300 dB instead of minus infinity, which would
    // spoil the subtraction and the mean.
    vPoints.push_back({fHz, 10.0 * std::log10(std::max(fMean, 1e-30))});
  }
  return Mavix::Fit::CTargetCurve(std::move(vPoints));
}

}  // namespace

Mavix::Fit::CTargetCurve AverageSpectrum(std::string const& a_rszPath, double a_fOctaves) {
  return _Smoothed(_Welch(a_rszPath), a_fOctaves);
}

int CommandMatch(CSession& a_rSession) {
  SCommandLine const& rLine = a_rSession.Line();
  SFitOptions const& rOptions = rLine.fit;
  std::string const& rszReference = rLine.vszArgs[0];
  std::string const& rszInput = rLine.vszArgs[1];
  // nSmooth is the denominator of the octave fraction: 3 smooths over a third of an octave, and 0
  // selects the default of a sixth.
  const double fOctaves = 1.0 / (rOptions.nSmooth ? rOptions.nSmooth : 6);
  const Mavix::Fit::CTargetCurve reference = AverageSpectrum(rszReference, fOctaves);
  const Mavix::Fit::CTargetCurve input = AverageSpectrum(rszInput, fOctaves);
  // The difference in balance, not in level: its mean over the fitted span
  // (on a logarithmic axis) is taken away, and the preamp sets the level.
  const Mavix::Fit::CTargetCurve difference = reference.Minus(input);
  const double fLowHz = Mavix::Fit::FIT_LOW_HZ, fHighHz = Mavix::Fit::FitHighHz(rOptions.fRate);
  double fSum = 0.0;
  int nCount = 0;
  for (double fHz = fLowHz; fHz <= fHighHz; fHz *= std::exp2(1.0 / kPointsPerOctave), ++nCount)
    fSum += difference.DbAt(fHz);
  std::vector<Mavix::Fit::SCurvePoint> vPoints = difference.Points();
  const double fScale = rOptions.fAmountPercent / 100.0;
  // The mean comes off before scaling, so the amount acts on the balance alone: with a mean of +4
  // dB, a point at +10 dB and an amount of 50 percent becomes +3 dB.
  for (Mavix::Fit::SCurvePoint& rPoint : vPoints) rPoint.fDb = fScale * (rPoint.fDb - fSum / nCount);
  return FitAndWrite(a_rSession, Mavix::Fit::CTargetCurve(std::move(vPoints)),
                     "match " + std::filesystem::path(rszReference).filename().string() + " from " +
                         std::filesystem::path(rszInput).filename().string());
}

}  // namespace Graviq
