// SPDX-License-Identifier: GPL-3.0-or-later
// The fit library on its own: the target readers (what each format gives,
// and the line and expectation each error names), the curve between and
// outside its points, and the solver on the path's response for the table
// of targets (tests/tools/FitTargets.h).

#include <gtest/gtest.h>

#include <cmath>

#include "FitTargets.h"
#include "GraviqRun.h"
#include "engine/params/ParameterStore.h"
#include "engine/fit/BandFit.h"
#include "engine/fit/TargetReader.h"

namespace FitTest {
namespace {

using Mavix::Fit::CTargetCurve;
using Mavix::Fit::CTargetError;
using Mavix::Fit::eTargetFormat;
using Mavix::Fit::STargetRead;
using Mavix::Fit::TargetRead;

// Feeds texts to TargetRead and target curves to BandsFit, and compares the outcome with points,
// messages and limits written or computed here. Reading is tested by two tables, one of texts that
// must give points and one of texts that must throw. Fits take their targets from shared lists, in
// places by index, so the order of those lists matters. A fitted result is turned back into a
// response through FitStore and ResponseDb, so its quality is measured here and not just taken
// from the error the solver reports.
struct SReadCase {
  std::string szName, szText, szColumn;
  eTargetFormat eFormat;
  // The points as the curve holds them, with a Preamp in the text already added to their gains.
  std::vector<Mavix::Fit::SCurvePoint> vPoints;
  std::string szChosen;  // the CSV column taken
  friend std::ostream& operator<<(std::ostream& a_rOut, SReadCase const& a_rCase) { return a_rOut << a_rCase.szName; }
};

// Has no members; it only ties the row type to the TEST_P below.
class TargetReadTest : public testing::TestWithParam<SReadCase> {};

TEST_P(TargetReadTest, GivesThePoints) {
  SReadCase const& rCase = GetParam();
  const STargetRead read = TargetRead(rCase.szText, rCase.szColumn);
  EXPECT_EQ(read.eFormat, rCase.eFormat);
  EXPECT_EQ(read.szColumn, rCase.szChosen);
  // This has to end the test on a mismatch, since the loop indexes the curve's points by the
  // number of expected ones.
  ASSERT_EQ(read.curve.Points().size(), rCase.vPoints.size());
  for (size_t i = 0; i < rCase.vPoints.size(); ++i) {
    EXPECT_DOUBLE_EQ(read.curve.Points()[i].fHz, rCase.vPoints[i].fHz) << "point " << i;
    // Allows a few units in the last place, because a gain may be a sum: -6.5 and -1.4 need not
    // add up to exactly the literal -7.9.
    EXPECT_DOUBLE_EQ(read.curve.Points()[i].fDb, rCase.vPoints[i].fDb) << "point " << i;
  }
}

// The last row shows the Preamp at work: -6.5 dB is added to each gain, so -1.5 becomes -8.0 and 2
// becomes -4.5, while the Filter line changes nothing. "RAW" finds the column raw, so case does
// not count, and the name is reported as the file spells it. The byte order mark is a literal of
// its own because in "\xBF20" the digits would join the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Formats, TargetReadTest,
    testing::Values(
        SReadCase{"blank separated with comments", "# headphone\n20 1.5\n\n  100\t-2 # low\n1e4 +3\n", "",
                  eTargetFormat::Columns, {{20, 1.5}, {100, -2}, {10000, 3}}, ""},
        SReadCase{"commas and CR LF", "20,1\r\n40, 2\r\n", "", eTargetFormat::Columns, {{20, 1}, {40, 2}}, ""},
        SReadCase{"after a byte order mark", "\xEF\xBB\xBF" "20 1\n40 2\n", "", eTargetFormat::Columns,
                  {{20, 1}, {40, 2}}, ""},
        SReadCase{"semicolons, a third column ignored", "20;1;45\n40;2;50\n", "", eTargetFormat::Columns,
                  {{20, 1}, {40, 2}}, ""},
        SReadCase{"CSV with an equalization column", "frequency,raw,error,equalization\n20,1,2,-3\n40,1,2,-4\n", "",
                  eTargetFormat::Csv, {{20, -3}, {40, -4}}, "equalization"},
        SReadCase{"CSV with the column chosen", "frequency,raw,error,equalization\n20,1,2,-3\n40,5,2,-4\n", "RAW",
                  eTargetFormat::Csv, {{20, 1}, {40, 5}}, "raw"},
        SReadCase{"CSV of two columns, frequency second", "\"gain\";\"freq\"\n1;20\n2;40\n", "", eTargetFormat::Csv,
                  {{20, 1}, {40, 2}}, "gain"},
        SReadCase{"GraphicEQ in a configuration with Preamp",
                  "Device: all\nPreamp: -6.5 dB\nFilter 1: ON PK Fc 100 Hz Gain 3 dB Q 1\n"
                  "GraphicEQ: 20 -1.5; 21 -1.4; 1000 2;\n",
                  "", eTargetFormat::GraphicEq, {{20, -8.0}, {21, -7.9}, {1000, -4.5}}, ""}),
    GraviqTest::SCaseName());

struct SErrorCase {
  std::string szName, szText, szColumn;
  // Counted from 1; 0 where the fault belongs to the text as a whole, such as too few points.
  int nLine;
  std::string szExpected;  // part of the message
  friend std::ostream& operator<<(std::ostream& a_rOut, SErrorCase const& a_rCase) { return a_rOut << a_rCase.szName; }
};

class TargetErrorTest : public testing::TestWithParam<SErrorCase> {};

TEST_P(TargetErrorTest, NamesTheLineAndWhatWasExpected) {
  SErrorCase const& rCase = GetParam();
  // Caught by hand and not with EXPECT_THROW, as the line and the message of the exception are
  // checked too. FAIL returns from the test when nothing is thrown.
  try {
    TargetRead(rCase.szText, rCase.szColumn);
    FAIL() << "read without an error";
  } catch (CTargetError const& rError) {
    EXPECT_EQ(rError.Line(), rCase.nLine) << rError.what();
    EXPECT_NE(std::string(rError.what()).find(rCase.szExpected), std::string::npos) << rError.what();
    if (rCase.nLine > 0) {
      EXPECT_EQ(std::string(rError.what()).rfind("line " + std::to_string(rCase.nLine) + ": ", 0), 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, TargetErrorTest,
    testing::Values(SErrorCase{"falling frequency", "20 1\n# x\n10 2\n", "", 3, "frequencies must rise"},
                    SErrorCase{"repeated frequency", "20 1\n20 2\n", "", 2, "repeats"},
                    SErrorCase{"negative frequency", "-20 1\n30 2\n", "", 1, "above 0 Hz"},
                    SErrorCase{"zero frequency", "0 1\n30 2\n", "", 1, "above 0 Hz"},
                    SErrorCase{"NaN gain", "20 nan\n30 2\n", "", 1, "finite"},
                    SErrorCase{"infinite frequency", "20 1\ninf 2\n", "", 2, "finite"},
                    SErrorCase{"a gain no file means", "20 1\n30 -1e30\n", "", 2, "within +/-200 dB"},
                    SErrorCase{"one point", "20 1\n", "", 0, "at least two"},
                    SErrorCase{"no data", "# nothing\n\n", "", 0, "no data"},
                    SErrorCase{"a word among the numbers", "20 1\n30 x\n", "", 2, "a frequency in Hz and a gain in dB"},
                    SErrorCase{"one number alone", "20 1\n30\n", "", 2, "a frequency in Hz and a gain in dB"},
                    SErrorCase{"CSV without the column asked for", "frequency,raw\n20,1\n30,2\n", "target", 1,
                               "a column named \"target\""},
                    SErrorCase{"CSV with no column to choose", "frequency,raw,smoothed\n20,1,1\n30,2,2\n", "", 1,
                               "--column among raw, smoothed"},
                    SErrorCase{"CSV field that is no number", "frequency,equalization\n20,1\n30,zz\n", "", 3,
                               "a number in \"equalization\""},
                    SErrorCase{"CSV line too short", "frequency,equalization\n20\n", "", 2, "2 fields"},
                    SErrorCase{"GraphicEQ pair without a gain", "\nGraphicEQ: 20 1; 30; 40 2\n", "", 2,
                               "GraphicEQ pair 2: expected \"FREQUENCY GAIN\""},
                    SErrorCase{"two GraphicEQ lines", "GraphicEQ: 20 1; 30 1\nGraphicEQ: 20 1; 30 1\n", "", 2,
                               "one GraphicEQ line"},
                    SErrorCase{"Preamp without a number", "Preamp: loud\nGraphicEQ: 20 1; 30 1\n", "", 1,
                               "Preamp: GAIN dB"},
                    SErrorCase{"binary data", std::string("20 1\n\0\n30 1", 11), "", 0, "binary"}),
    GraviqTest::SCaseName());

TEST(TargetCurveTest, StraightOnALogarithmicAxisAndFlatOutside) {
  const CTargetCurve curve({{100.0, 0.0}, {1000.0, 10.0}, {2000.0, 4.0}});
  // Below the first point the curve keeps that point's gain; it does not continue the slope.
  EXPECT_DOUBLE_EQ(curve.DbAt(10.0), 0.0);
  EXPECT_DOUBLE_EQ(curve.DbAt(100.0), 0.0);
  // 100 times the root of 10 is about 316 Hz, halfway between 100 and 1000 Hz on a logarithmic
  // axis, so the gain is halfway between 0 and 10 dB. Interpolating over plain Hz would give about
  // 2.4.
  EXPECT_NEAR(curve.DbAt(std::sqrt(10.0) * 100.0), 5.0, 1e-12);
  // About 1414 Hz, the middle of the octave from 1000 to 2000 Hz: (10 + 4) / 2 = 7.
  EXPECT_NEAR(curve.DbAt(std::sqrt(2.0) * 1000.0), 7.0, 1e-12);
  EXPECT_DOUBLE_EQ(curve.DbAt(20000.0), 4.0);
}

TEST(TargetCurveTest, SmoothingAveragesPowerOverTheWindow) {
  // A 1/12-octave dip of -60 dB within a flat 0 dB: smoothed over an octave,
  // it keeps about a twelfth of the window's power missing.
  std::vector<Mavix::Fit::SCurvePoint> vPoints = {{100.0, 0.0}, {990.0, 0.0}, {995.0, -60.0}, {1055.0, -60.0},
                                                  {1060.0, 0.0}, {10000.0, 0.0}};
  const CTargetCurve smoothed = CTargetCurve(vPoints).Smoothed(1.0);
  // With a twelfth of the power gone the level is 10 log10(11/12), about -0.38 dB. Averaging
  // decibels would give -60 / 12 = -5 dB, far outside the tolerance, which leaves room for the
  // sloping edges of the dip.
  EXPECT_NEAR(smoothed.DbAt(1020.0), 10.0 * std::log10(11.0 / 12.0), 0.15);
  // An octave around 200 Hz, like the one around 5000 Hz below, does not reach the dip and must
  // stay flat.
  EXPECT_NEAR(smoothed.DbAt(200.0), 0.0, 1e-9);
  EXPECT_NEAR(smoothed.DbAt(5000.0), 0.0, 1e-9);
}

// The fitted response on a grid of the report's span, with and without the preamp.
std::vector<double> _Fitted(Mavix::Fit::SFitSetup const& a_rSetup, Mavix::Fit::SFitResult a_result,
                            std::vector<double> const& a_rvfHz, bool a_bPreamp) {
  // The result was passed by value, so this changes only the copy, and callers can ask for both
  // responses of one fit.
  if (!a_bPreamp) a_result.fInputGain = Mavix::ParamModel::UNITY;
  Mavix::CParameterStore store;
  // The store has to be filled before ResponseDb can compute from it.
  Mavix::Fit::FitStore(a_rSetup, a_result, store);
  return Mavix::Fit::ResponseDb(store, a_rSetup, a_rvfHz);
}

std::vector<double> _Grid(double a_fLowHz, double a_fHighHz, double a_fPerOctave) {
  std::vector<double> vfHz;
  // Equal steps in pitch: with 40 per octave, 20 Hz reaches 40 Hz after 40 steps. The start must
  // be above 0, or multiplying would never get past it and the loop would not end. The top
  // frequency itself is usually not hit exactly.
  for (double fHz = a_fLowHz; fHz <= a_fHighHz; fHz *= std::exp2(1.0 / a_fPerOctave)) vfHz.push_back(fHz);
  return vfHz;
}

struct SSetupCase {
  STargetCase target;
  double fRate;
  int nFactor;
  bool bHighQuality;
  friend std::ostream& operator<<(std::ostream& a_rOut, SSetupCase const& a_rCase) {
    return a_rOut << a_rCase.target.szName << " at " << a_rCase.fRate << " x" << a_rCase.nFactor
                  << (a_rCase.bHighQuality ? " HQ" : "");
  }
};

std::vector<SSetupCase> _QualityCases() {
  std::vector<SSetupCase> vCases;
  // Each reachable target once at the plain setup of 48 kHz, factor 1; the rows after the loop
  // vary rate, factor and quality for two of them.
  for (STargetCase const& rTarget : ReachableTargets()) vCases.push_back({rTarget, 48000.0, 1, false});
  // Indices into the shared list: inserting a target before one of them changes what these rows
  // test, and the list needs at least seven entries.
  vCases.push_back({ReachableTargets()[6], 44100.0, 1, false});
  vCases.push_back({ReachableTargets()[6], 96000.0, 2, false});
  vCases.push_back({ReachableTargets()[0], 48000.0, 8, true});
  return vCases;
}

class FitQualityTest : public testing::TestWithParam<SSetupCase> {};

// Within 0.1 dB RMS and 0.3 dB at most, a third of the fader-by-fader
// setting's largest error at most, rounded to three decimals, and with the
// preamp nowhere above 0 dB up to the Nyquist frequency.
TEST_P(FitQualityTest, MeetsTheTarget) {
  SSetupCase const& rCase = GetParam();
  const CTargetCurve target = Curve(rCase.target);
  Mavix::Fit::SFitSetup setup;
  setup.fRate = rCase.fRate;
  setup.nFactor = rCase.nFactor;
  setup.bHighQuality = rCase.bHighQuality;
  const Mavix::Fit::SFitResult result = Mavix::Fit::BandsFit(target, setup);
  // An error computed here, on a grid of its own.
  const std::vector<double> vfHz = _Grid(20.0, Mavix::Fit::FitHighHz(rCase.fRate), 40.0);
  // Taken without the preamp, which shifts the whole response and would count as error at each
  // frequency.
  const std::vector<double> vfDb = _Fitted(setup, result, vfHz, false);
  double fSum = 0.0, fMax = 0.0;
  for (size_t i = 0; i < vfHz.size(); ++i) {
    const double fError = std::fabs(vfDb[i] - target.DbAt(vfHz[i]));
    fSum += fError * fError;
    fMax = std::max(fMax, fError);
  }
  // The mean is taken over a grid even in octaves, so each octave weighs the same, low or high.
  EXPECT_LE(std::sqrt(fSum / vfHz.size()), 0.1);
  EXPECT_LE(fMax, 0.3);
  EXPECT_LE(result.error.fMaxDb, 0.3);
  // The fit is also held against the simple setting: if that one is off by 0.6 dB at worst, the
  // fit may be off by 0.2 at most, even though 0.3 would pass above.
  EXPECT_LE(result.error.fMaxDb, result.faderByFader.fMaxDb / 3.0)
      << "fader by fader: " << result.faderByFader.fMaxDb << " dB";
  EXPECT_TRUE(result.vOutOfReach.empty());
  // Exact comparison works here: 0.123 becomes 123, and 123 / 1000 rounds to the same float again.
  for (float fBand : result.afBand) EXPECT_EQ(std::round(fBand * 1000.0f) / 1000.0f, fBand);

  // Ten times as dense as the error grid and wider, from 5 Hz to just under half the rate (23995.2
  // Hz at 48000), so that a narrow peak between coarser points or outside the fitted span still
  // counts.
  const std::vector<double> vfAll = _Grid(5.0, 0.4999 * rCase.fRate, 400.0);
  const std::vector<double> vfWithPreamp = _Fitted(setup, result, vfAll, true);
  EXPECT_LE(*std::max_element(vfWithPreamp.begin(), vfWithPreamp.end()), 0.0);
  const std::vector<double> vfWithout = _Fitted(setup, result, vfAll, false);
  // If the bands alone never rise above 0 dB there is nothing to make room for, and the gain has
  // to stay at unity, 0.5 in the parameter's normalised form.
  if (*std::max_element(vfWithout.begin(), vfWithout.end()) <= 0.0) {
    EXPECT_EQ(result.fInputGain, 0.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FitQualityTest, testing::ValuesIn(_QualityCases()), GraviqTest::SCaseName());

// The narrow range when the fit stays inside it, the wide one when a band
// would go beyond it, and either when forced.
TEST(FitScaleTest, NarrowWhenItServes) {
  Mavix::Fit::SFitSetup setup;
  // Here the setup still has its default scale, which leaves the choice of range to the fit.
  EXPECT_FALSE(Mavix::Fit::BandsFit(Curve(ReachableTargets()[1]), setup).bWide);
  EXPECT_TRUE(Mavix::Fit::BandsFit(Curve(ReachableTargets()[2]), setup).bWide);
  setup.eScale = Mavix::Fit::eScaleChoice::Wide;
  EXPECT_TRUE(Mavix::Fit::BandsFit(Curve(ReachableTargets()[1]), setup).bWide);
  // The same setup object is reused, so each forced scale holds until the next assignment; the
  // default cases have to come first.
  setup.eScale = Mavix::Fit::eScaleChoice::Narrow;
  const Mavix::Fit::SFitResult narrow = Mavix::Fit::BandsFit(Curve(ReachableTargets()[2]), setup);
  EXPECT_FALSE(narrow.bWide);
  // 1.0 is the top of a band's normalised range, +6 dB in the narrow scale. A band sitting exactly
  // there shows that the limit held the fit back.
  EXPECT_NE(std::find(narrow.afBand.begin(), narrow.afBand.end(), 1.0f), narrow.afBand.end())
      << "no band at +6 dB, so the wide range was not needed";
}

TEST(FitPreampTest, NoneLeavesUnity) {
  Mavix::Fit::SFitSetup setup;
  setup.bPreamp = false;
  const Mavix::Fit::SFitResult result = Mavix::Fit::BandsFit(Curve(ReachableTargets()[5]), setup);
  // With the preamp off, the normalised gain and the figure in dB must both say that nothing was
  // changed.
  EXPECT_EQ(result.fInputGain, 0.5f);
  EXPECT_EQ(result.fPreampDb, 0.0);
}

class FitOutOfReachTest : public testing::TestWithParam<STargetCase> {};

// The report names the region and its error; the fit still beats the
// fader-by-fader setting in RMS.
TEST_P(FitOutOfReachTest, NamesTheRegion) {
  const CTargetCurve target = Curve(GetParam());
  const Mavix::Fit::SFitResult result = Mavix::Fit::BandsFit(target, {});
  EXPECT_LE(result.error.fRmsDb, result.faderByFader.fRmsDb);
  // Must end the test when empty, because the result of max_element is dereferenced below.
  ASSERT_FALSE(result.vOutOfReach.empty());
  for (Mavix::Fit::SReachRegion const& rRegion : result.vOutOfReach) {
    EXPECT_LE(rRegion.fLowHz, rRegion.fWorstHz);
    EXPECT_LE(rRegion.fWorstHz, rRegion.fHighHz);
    // The error has a sign, so its size is compared; a region is listed only when its worst point
    // exceeds the limit.
    EXPECT_GT(std::fabs(rRegion.fWorstDb), Mavix::Fit::FIT_REACH_DB);
  }
  // Also compared by size, or a large negative error would lose to a small positive one.
  auto const& rWorst = *std::max_element(result.vOutOfReach.begin(), result.vOutOfReach.end(),
                                         [](auto const& a, auto const& b) { return std::fabs(a.fWorstDb) < std::fabs(b.fWorstDb); });
  // The regions and the overall error must tell the same story: the worst region holds the fit's
  // largest error, at the same frequency.
  EXPECT_NEAR(std::fabs(rWorst.fWorstDb), result.error.fMaxDb, 1e-9);
  EXPECT_DOUBLE_EQ(rWorst.fWorstHz, result.error.fMaxHz);
}

INSTANTIATE_TEST_SUITE_P(Table, FitOutOfReachTest, testing::ValuesIn(OutOfReachTargets()), GraviqTest::SCaseName());

// The parameterised cases above run under the name Table/FitOutOfReachTest, so this plain test
// does not clash with their suite.
TEST(FitOutOfReachTest, TheNotchIsTooNarrowTheLiftBeyondTheRange) {
  const Mavix::Fit::SFitResult notch = Mavix::Fit::BandsFit(Curve(OutOfReachTargets()[0]), {});
  ASSERT_EQ(notch.vOutOfReach.size(), 1u);
  // The flag tells two causes apart: false for a shape too narrow for the bands, true for the lift
  // below, which asks for more gain than they have.
  EXPECT_FALSE(notch.vOutOfReach[0].bBeyondRange);
  EXPECT_LT(notch.vOutOfReach[0].fLowHz, 1000.0);
  EXPECT_GT(notch.vOutOfReach[0].fHighHz, 1000.0);
  const Mavix::Fit::SFitResult lift = Mavix::Fit::BandsFit(Curve(OutOfReachTargets()[1]), {});
  ASSERT_FALSE(lift.vOutOfReach.empty());
  EXPECT_TRUE(lift.vOutOfReach[0].bBeyondRange);
}

}  // namespace
}  // namespace FitTest
