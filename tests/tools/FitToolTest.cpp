// SPDX-License-Identifier: GPL-3.0-or-later
// graviq fit as a user runs it: the setting it writes, rendered through the
// module, meets the target on the audio (an impulse rendered and
// transformed), with the preamp keeping it at or below 0 dB; the setting
// loads back from every output kind; errors name the file and the line.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <regex>

#include "FitTargets.h"
#include "GraviqRun.h"

namespace GraviqTest {
namespace {

// Runs the built program's fit command in scratch folders and checks its results from outside:
// exit status, printed text, files written and rendered sound. A target curve is written as text,
// fitted into a setting file, and that file is then loaded by a second run that renders audio or
// lists parameters. The audio cases measure the response from an impulse, while the error cases
// look only at status, message and the absence of a setting. The tests share nothing but the
// constants and helpers here, since each makes its own folder.
constexpr int kRate = 48000;
// The impulse's height, which _DbAt divides out again, so a path of unity gain reads 0 dB whatever
// the height is.
constexpr float kImpulse = 0.5f;

// Samples the case's formula into "frequency dB" lines under a "#" line with its name. At six
// significant digits a number takes at most 13 characters, so a line stays well within the buffer
// of 64.
void _TargetWrite(std::string const& a_rszPath, FitTest::STargetCase const& a_rCase) {
  std::string szText = "# " + a_rCase.szName + "\n";
  char szLine[64];
  const Mavix::Fit::CTargetCurve curve = FitTest::Curve(a_rCase);
  for (Mavix::Fit::SCurvePoint const& rPoint : curve.Points()) {
    std::snprintf(szLine, sizeof szLine, "%.6g %.6g\n", rPoint.fHz, rPoint.fDb);
    szText += szLine;
  }
  FileWrite(a_rszPath, szText);
}

// The magnitude in dB of a signal's transform at a frequency.
double _DbAt(std::vector<float> const& a_rvfSignal, double a_fHz) {
  // One term of a Fourier sum, taken at exactly a_fHz, so the frequency need not fall on an FFT
  // bin. The angle per sample uses kRate, so the signal must be at that rate.
  const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * a_fHz / kRate);
  std::complex<double> rotor = 1.0, sum = 0.0;
  // The rotor is turned by multiplication instead of a sine and cosine per sample; double
  // precision keeps the error small over the 131072 samples.
  for (float fSample : a_rvfSignal) {
    sum += static_cast<double>(fSample) * rotor;
    rotor *= step;
  }
  return 20.0 * std::log10(std::abs(sum) / kImpulse);
}

// The input gain the report states, as dB.
double _PreampDb(std::string const& a_rszReport) {
  std::smatch match;
  // A report without the gain fails the test but still returns 0 dB, because a fatal assertion
  // cannot be used in a function that returns a value.
  if (!std::regex_search(a_rszReport, match, std::regex(R"(\(Input Gain ([0-9.]+)\))"))) {
    ADD_FAILURE() << "no input gain in the report:\n" << a_rszReport;
    return 0.0;
  }
  // The stated gain is normalised with 0.5 as unity, hence the factor 2: 0.5 gives 0 dB and 0.25
  // gives about -6 dB.
  return 20.0 * std::log10(2.0 * std::stod(match[1].str()));
}

struct SAudioCase {
  FitTest::STargetCase target;
  // Extra arguments for fit, in pairs of "-s" and "Name=Value".
  std::vector<std::string> vszSettings;
  friend std::ostream& operator<<(std::ostream& a_rOut, SAudioCase const& a_rCase) {
    a_rOut << a_rCase.target.szName;
    // Starts at 1 and steps by 2 to print the values without their "-s". The values keep the test
    // names unique, since two targets appear both with and without settings.
    for (size_t i = 1; i < a_rCase.vszSettings.size(); i += 2) a_rOut << " " << a_rCase.vszSettings[i];
    return a_rOut;
  }
};

std::vector<SAudioCase> _AudioCases() {
  std::vector<SAudioCase> vCases;
  for (FitTest::STargetCase const& rTarget : FitTest::ReachableTargets()) vCases.push_back({rTarget, {}});
  // The targets are picked by position: 6 is the headphone correction and 0 the +6 dB bass shelf,
  // so reordering ReachableTargets changes what these two cases test.
  vCases.push_back({FitTest::ReachableTargets()[6], {"-s", "Oversamp=OS x8", "-s", "High Qua=On"}});
  vCases.push_back({FitTest::ReachableTargets()[0], {"-s", "Oversamp=OS x2", "-s", "Low Cut=In"}});
  return vCases;
}

class FitAudioTest : public testing::TestWithParam<SAudioCase> {};

TEST_P(FitAudioTest, TheRenderedSettingMeetsTheTarget) {
  SAudioCase const& rCase = GetParam();
  CScratchFolder folder;
  _TargetWrite(folder / "target.txt", rCase.target);
  std::vector<std::string> vszArgs = {"fit", "target.txt", "-o", "fit.txp"};
  // The extra settings go to fit alone. The render below gets only fit.txp, so they take effect
  // there only if the file carries them.
  vszArgs.insert(vszArgs.end(), rCase.vszSettings.begin(), rCase.vszSettings.end());
  SRun run = GraviqRun(vszArgs, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const double fPreampDb = _PreampDb(run.szOut);

  // Two channels of 131072 frames, about 2.7 s, leaving room for the slow ringing of low bands; a
  // response cut off early would distort the measured levels.
  SAudio impulse{2, kRate, std::vector<float>(2 * (1u << 17), 0.0f)};
  impulse.vfSamples[0] = impulse.vfSamples[1] = kImpulse;
  AudioWrite(folder / "impulse.wav", impulse);
  run = GraviqRun({"render", "impulse.wav", "out.wav", "-q", "-l", "fit.txp"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const std::vector<float> vfOut = AudioRead(folder / "out.wav").Channel(0);

  // The low cut takes away the lowest octaves on purpose.
  const bool bLowCut = std::find(rCase.vszSettings.begin(), rCase.vszSettings.end(), "Low Cut=In") != rCase.vszSettings.end();
  double fSum = 0.0, fMax = 0.0, fPeak = -1e9;
  int nCount = 0;
  // Steps of 1/24 octave, so each octave weighs the same in the RMS: 240 points from 20 Hz, or 192
  // from 80 Hz.
  for (double fHz = bLowCut ? 80.0 : 20.0; fHz <= 20000.0; fHz *= std::exp2(1.0 / 24.0)) {
    const double fDb = _DbAt(vfOut, fHz);
    // The preamp shifts the whole response, so it is taken out before comparing: a +6 dB target
    // with a -6 dB preamp renders at 0 dB, and 0 + 6 - 6 leaves no error.
    const double fError = std::fabs(fDb - fPreampDb - rCase.target.fnDb(fHz));
    fSum += fError * fError;
    fMax = std::max(fMax, fError);
    // The peak keeps the preamp in, as it is the level actually rendered that must stay at or
    // below 0 dB.
    fPeak = std::max(fPeak, fDb);
    ++nCount;
  }
  EXPECT_LE(std::sqrt(fSum / nCount), 0.1);
  EXPECT_LE(fMax, 0.3);
  EXPECT_LE(fPeak, 0.005) << "the preamp lets the response exceed 0 dB";
}

INSTANTIATE_TEST_SUITE_P(Table, FitAudioTest, testing::ValuesIn(_AudioCases()), SCaseName());

// The same setting as a textual patch, on standard output, as an FXP preset
// and as an LV2 preset bundle; graviq loads the first three back alike.
TEST(FitTool, WritesEveryOutputKind) {
  CScratchFolder folder;
  _TargetWrite(folder / "target.txt", FitTest::ReachableTargets()[6]);
  SRun run = GraviqRun({"fit", "target.txt", "-o", "fit.txp", "--plot", "fit.svg"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_NE(run.szOut.find("wrote fit.txp\nwrote fit.svg\n"), std::string::npos) << run.szOut;
  EXPECT_NE(FileText(folder / "fit.svg").find("<svg"), std::string::npos);

  // With the setting on standard output the report has to move to standard error. The comparison
  // is byte for byte against an earlier run, so it also requires that the same fit gives the same
  // text twice.
  run = GraviqRun({"fit", "target.txt", "-o", "-"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_EQ(run.szOut, FileText(folder / "fit.txp"));
  EXPECT_NE(run.szErr.find("RMS"), std::string::npos) << "the report goes to standard error";

  ASSERT_EQ(GraviqRun({"fit", "target.txt", "-o", "fit.fxp", "-q"}, folder.Path()).nStatus, 0);
  // "CcnK" is the magic that opens a VST preset file.
  EXPECT_EQ(FileText(folder / "fit.fxp").substr(0, 4), "CcnK");
  const SRun fromPatch = GraviqRun({"params", "-l", "fit.txp"}, folder.Path());
  const SRun fromFxp = GraviqRun({"params", "-l", "fit.fxp"}, folder.Path());
  ASSERT_EQ(fromPatch.nStatus, 0) << fromPatch.szErr;
  ASSERT_EQ(fromFxp.nStatus, 0) << fromFxp.szErr;
  EXPECT_EQ(fromPatch.szOut, fromFxp.szOut);
  // Without this check the comparison above would also pass if both loads left the defaults in
  // place.
  EXPECT_NE(fromPatch.szOut, GraviqRun({"params"}, folder.Path()).szOut) << "the fit changed nothing";

  run = GraviqRun({"fit", "target.txt", "-o", "Fitted.lv2", "-q"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_TRUE(std::filesystem::exists(folder / "Fitted.lv2/manifest.ttl"));
  EXPECT_NE(FileText(folder / "Fitted.lv2/Fitted.ttl").find("pset:Preset"), std::string::npos);
}

// The correction between a measurement and a target: a measured dip of 4 dB
// around 2 kHz against a flat target asks for 4 dB there.
TEST(FitTool, MeasuredAgainstTarget) {
  CScratchFolder folder;
  // The correction is target minus measurement, here 0 - (-4) = +4 dB at 2 kHz. The two curves
  // also come in different formats, plain text and CSV with a header.
  _TargetWrite(folder / "measured.txt", {"dip", [](double f) { return FitTest::Bell(f, 2000.0, -4.0, 1.5); }});
  FileWrite(folder / "flat.csv", "frequency,target\n20,0\n20000,0\n");
  SRun run = GraviqRun({"fit", "--measured", "measured.txt", "--target", "flat.csv", "--smooth", "1/3", "-o", "c.txp",
                        "--preamp", "none"},
                       folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  run = GraviqRun({"params", "-l", "c.txp"}, folder.Path());
  const std::vector<SParamRow> vRows = ParamsTableParse(run.szOut);
  // Fatal, because the checks below index rows up to 32 and would read past the end of a shorter
  // table.
  ASSERT_GT(vRows.size(), 32u);
  EXPECT_GT(vRows[21].fValue, 0.6) << "the 2 kHz band lifts the dip";
  EXPECT_NEAR(vRows[10].fValue, 0.5, 0.02) << "160 Hz stays";
  EXPECT_EQ(vRows[32].fValue, 0.5) << "Input Gain stays at unity with --preamp none";
}

struct SToolErrorCase {
  std::string szName;
  std::vector<std::string> vszArgs;
  std::string szFile;  // written as target.txt when not empty
  // 2 where the command line is at fault, 1 where the curve's content or the plug-in is refused.
  int nStatus;
  std::string szMessage;
  friend std::ostream& operator<<(std::ostream& a_rOut, SToolErrorCase const& a_rCase) { return a_rOut << a_rCase.szName; }
};

class FitToolErrorTest : public testing::TestWithParam<SToolErrorCase> {};

TEST_P(FitToolErrorTest, RefusesAndWritesNothing) {
  SToolErrorCase const& rCase = GetParam();
  CScratchFolder folder;
  // Written before the run, so that a refusal comes from the fault under test and not from a
  // missing target.
  if (!rCase.szFile.empty()) FileWrite(folder / "target.txt", rCase.szFile);
  const SRun run = GraviqRun(rCase.vszArgs, folder.Path());
  EXPECT_EQ(run.nStatus, rCase.nStatus) << run.szErr;
  EXPECT_NE(run.szErr.find(rCase.szMessage), std::string::npos) << run.szErr;
  EXPECT_FALSE(std::filesystem::exists(folder / "s.txp"));
}

// The first case has the faulty curve, whose second line falls from 20 to 10 Hz; the others pair a
// valid curve with a wrong or missing argument. Messages are matched as parts of standard error,
// so rewording one in the program means changing it here.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitToolErrorTest,
    testing::Values(
        SToolErrorCase{"a line of the target", {"fit", "target.txt", "-o", "s.txp"}, "20 1\n10 2\n", 1,
                       "cannot read the curve target.txt: line 2: expected a frequency above the one before"},
        SToolErrorCase{"no setting named", {"fit", "target.txt"}, "20 1\n30 2\n", 2, "-o SETTING"},
        SToolErrorCase{"a setting of no known kind", {"fit", "target.txt", "-o", "s.wav"}, "20 1\n30 2\n", 2,
                       "must end in .txp, .fxp or .lv2"},
        SToolErrorCase{"measured without target", {"fit", "--measured", "target.txt", "-o", "s.txp"}, "20 1\n30 2\n", 2,
                       "--measured and --target go together"},
        SToolErrorCase{"smoothing a plain target", {"fit", "target.txt", "--smooth", "1/3", "-o", "s.txp"},
                       "20 1\n30 2\n", 2, "--smooth is for the measurement"},
        SToolErrorCase{"smoothing that is no fraction", {"fit", "target.txt", "--smooth", "3", "-o", "s.txp"},
                       "20 1\n30 2\n", 2, "is not 1/N"},
        SToolErrorCase{"a column of a text without a header", {"fit", "target.txt", "--column", "raw", "-o", "s.txp"},
                       "20 1\n30 2\n", 2, "--column is for a CSV with a header row, and target.txt has none"},
        SToolErrorCase{"another plug-in", {"fit", "target.txt", "-o", "s.txp", "--plugin", GRAVIQ_FAKE_COPY},
                       "20 1\n30 2\n", 1, "graviq fits the bands of 'Mg7x' alone"},
        SToolErrorCase{"a scale of no range", {"fit", "target.txt", "--scale", "9", "-o", "s.txp"}, "20 1\n30 2\n", 2,
                       "neither 6, 12 nor auto"}),
    SCaseName());

}  // namespace
}  // namespace GraviqTest
