// The drawn curve against the peaking design's own law: at its centre
// frequency a peaking section gains exactly its gain in dB, and a band at
// 0 dB adds nothing anywhere.

#include <gtest/gtest.h>

#include <cmath>

#include "editor/x11/EditorLayout.h"
#include "editor/x11/ResponseCurve.h"

namespace {

struct SPeak {
  int nBand;
  float fGain;
  bool bWide;
  double fRate;
  double fExpectedDb;
};

double _CentreHz(int a_nBand) { return std::pow(10.0, (a_nBand + 12) / 10.0); }

TEST(ResponseCurve, OneBandPeaksAtItsGainOnItsCentre) {
  const SPeak aCases[] = {
      {18, 1.0f, false, 44100.0, 6.0},    {18, 1.0f, true, 44100.0, 12.0},
      {18, 0.0f, true, 44100.0, -12.0},   {0, 0.75f, true, 44100.0, 6.0},
      {31, 0.0f, true, 88200.0, -12.0},   {27, 0.25f, false, 352800.0, -3.0},
      {5, 0.5f + 1.0f / 48.0f, true, 44100.0, 0.5},
  };
  for (const SPeak& c : aCases) {
    float afGains[Mavix::BAND_COUNT];
    for (float& f : afGains) f = 0.5f;
    afGains[c.nBand] = c.fGain;
    Mavix::CResponseCurve curve;
    curve.Design(afGains, c.bWide, c.fRate);
    EXPECT_NEAR(curve.GainDbAt(_CentreHz(c.nBand)), c.fExpectedDb, 1e-5) << "band " << c.nBand;
    // Far from the band, almost nothing.
    const double fFarHz = c.nBand < 16 ? 15000.0 : 30.0;
    EXPECT_LT(std::fabs(curve.GainDbAt(fFarHz)), 0.05) << "band " << c.nBand;
  }
}

TEST(ResponseCurve, FlatBandsAndOutOfRangeGainsStayOnTheScale) {
  float afGains[Mavix::BAND_COUNT];
  for (float& f : afGains) f = 0.5f;
  Mavix::CResponseCurve curve;
  curve.Design(afGains, true, 44100.0);
  for (double f = 20.0; f < 20000.0; f *= 1.5) EXPECT_EQ(curve.GainDbAt(f), 0.0);
  // Values the host may store beyond 0..1 are drawn as the ends of the range.
  afGains[18] = 7.0f;
  afGains[5] = std::nanf("");
  curve.Design(afGains, false, 44100.0);
  // Each far enough from the other to add less than a hundredth of a dB there.
  EXPECT_NEAR(curve.GainDbAt(_CentreHz(18)), 6.0, 0.01);
  EXPECT_NEAR(curve.GainDbAt(_CentreHz(5)), -6.0, 0.01);
}

TEST(EditorLayout, EveryBandCentreSitsOnItsFrequency) {
  namespace Layout = Mavix::EditorLayout;
  for (int b = 0; b < Mavix::BAND_COUNT; ++b) {
    const double x = Layout::BandColumn(b).x + Layout::COLUMN_WIDTH / 2.0;
    EXPECT_NEAR(Layout::XToFrequency(x) / _CentreHz(b), 1.0, 1e-12) << "band " << b;
    EXPECT_EQ(Layout::TagAt(static_cast<int>(x), static_cast<int>(Layout::ValueToY(0.5))), 2 + b);
  }
}

}  // namespace
