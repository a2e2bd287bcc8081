// SPDX-License-Identifier: GPL-3.0-or-later
// Every misuse ends with one line naming the problem, a non-zero exit status,
// and no file written: the folder the program ran in is left exactly as it was.

#include <sndfile.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>

#include "GraviqRun.h"

namespace GraviqTest {
namespace {

// Runs the command-line tool in a scratch folder on bad arguments or unusable files, then compares
// its exit status, both output streams and the folder with what each case expects. The cases are
// rows of two tables that share one test body, and the fixture writes the same input files before
// each case. A further test takes its data from the tool itself: it reads the option lists out of
// the help texts and tries each option on each command. The runs go through GraviqRun, which gets
// the arguments and the folder, and for some rows a file to feed to standard input.
struct SErrorCase {
  char const* szWhat;
  std::vector<std::string> vszArgs;
  char const* szMessage;  // a part of the one line
  int nStatus;
  // Rows may end after nStatus. Only the two rows that render from "-" name a file here, and both
  // name in.wav, which they also try to overwrite.
  char const* szStandardInput = "";  // a file of the folder on standard input
};

// GoogleTest prints a parameter through this operator when a case fails; without it a struct is
// shown as raw bytes. It has to stay in the struct's own namespace to be found.
std::ostream& operator<<(std::ostream& a_rStream, SErrorCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

// The exit statuses the tables expect: 1 where a file or plug-in cannot be used, 2 where the
// request itself is wrong. Some misuse shows only once a file is opened: three.wav has to be read
// before its 3 channels are known, and still gives 2.
constexpr int kFailure = 1, kMisuse = 2;

// Option and value in one argument, where the other --plugin rows pass two, so both spellings are
// exercised.
const std::string g_szOtherPlugin = std::string("--plugin=") + GRAVIQ_FAKE_MONO;

// GoogleTest builds a new fixture object for each case, so a run that does write something cannot
// change what the next case starts from.
class Misuse : public ::testing::TestWithParam<SErrorCase> {
 protected:
  // This is SetUp and not a constructor because ASSERT_EQ returns from the function on failure,
  // which a constructor does not allow. After such a failure GoogleTest skips the test body.
  void SetUp() override {
    // The Opus row relies on this file being at 44100, a rate absent from the list in the message
    // it expects; at a listed rate that row would have nothing to be refused for.
    AudioWrite(_folder / "in.wav", Sine(440.0, 0.1, 44100, 0.2, 2));
    AudioWrite(_folder / "three.wav", Sine(440.0, 0.1, 44100, 0.2, 3));
    FileWrite(_folder / "text.wav", "not audio at all\n");
    // The row that loads this patch expects a refusal, so the plugin_id must stay different from
    // that of the plug-in under test.
    FileWrite(_folder / "other.txp",
              "<patch_format>textual</patch_format>\r\n<plugin_id>1234</plugin_id>\r\n<param tag=\"20\" >0.750</param>\r\n");
    // An FXP whose header names another plug-in.
    std::string szFxp(68, '\0');
    // FXP puts its magic at byte 0, the kind of patch at 8 and the plug-in's id at 16. Fields not
    // set here stay zero.
    szFxp.replace(0, 4, "CcnK");
    szFxp.replace(8, 4, "FPCh");
    // The error message quotes these four characters, so the FXP row of the table has to change
    // with them.
    szFxp.replace(16, 4, "Xyz1");
    // Low byte of the big-endian chunk size held in bytes 56 to 59. It says 8, which is what
    // remains of the 68 bytes after a header of 60.
    szFxp[59] = 8;
    FileWrite(_folder / "other.fxp", szFxp);
    // Used as an input that is a folder, and as a step in sub/../in.wav, a path that resolves only
    // while sub exists.
    std::filesystem::create_directory(_folder / "sub");
    // A hard link is a second name for the same file, so comparing paths, even resolved ones,
    // cannot tell that link.wav is in.wav. The link can only be made once in.wav has been written.
    ASSERT_EQ(link((_folder / "in.wav").c_str(), (_folder / "link.wav").c_str()), 0);
    AudioWrite(_folder / "whole.wav", Sine(440.0, 0.1, 48000, 1.0, 2), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The cut leaves the header announcing 48000 frames. Of the 1000 bytes 44 are header, and a
    // stereo 16-bit frame takes 4, so (1000 - 44) / 4 = 239 whole frames remain, the number the
    // --strict row expects.
    FileWrite(_folder / "cut.wav", FileText(_folder / "whole.wav").substr(0, 1000));
  }
  CScratchFolder _folder;
};

TEST_P(Misuse, OneLineNonZeroStatusNothingWritten) {
  SErrorCase const& rCase = GetParam();
  const std::set<std::string> vszBefore = _folder.Listing();
  // Several rows name in.wav as the output, directly, through sub/.. or through link.wav. Writing
  // there adds no name to the folder, so the content has to be compared as well.
  const std::string szBefore = FileText(_folder / "in.wav");
  const SRun run = GraviqRun(rCase.vszArgs, _folder.Path(), rCase.szStandardInput);
  EXPECT_EQ(run.nStatus, rCase.nStatus) << run.szErr;
  // This also covers the row that renders to "-": no audio may reach standard output before the
  // error is found.
  EXPECT_EQ(run.szOut, "");
  // Searching backwards from position 0 can match only at 0, which makes this a test for a prefix.
  EXPECT_EQ(run.szErr.rfind("graviq: ", 0), 0u) << run.szErr;
  // The first newline must be the last character. With empty text both sides would be npos and
  // agree, so it is the prefix check above that catches a silent failure.
  EXPECT_EQ(run.szErr.find('\n'), run.szErr.size() - 1) << "not one line: " << run.szErr;
  EXPECT_NE(run.szErr.find(rCase.szMessage), std::string::npos) << run.szErr;
  EXPECT_EQ(_folder.Listing(), vszBefore);
  EXPECT_EQ(FileText(_folder / "in.wav"), szBefore);
}

// Many messages quote values set elsewhere: 239 and 48000 follow from SetUp, while the indices 0
// .. 37, the id 'Mg7x' and the parameter names belong to the plug-in. The accepted band range
// depends on Scale: +9 is already outside the default 6 dB, but after "Scale=+/-12 dB" it takes
// -13 to be refused, so that setting has to come first in its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, Misuse,
    ::testing::Values(
        SErrorCase{"missing input", {"render", "missing.wav", "out.wav"}, "cannot read missing.wav: No such file", kFailure},
        SErrorCase{"input is a folder", {"render", "sub", "out.wav"}, "cannot read sub: it is a folder", kFailure},
        SErrorCase{"not audio", {"render", "text.wav", "out.wav"}, "cannot read text.wav: not a supported audio file", kFailure},
        SErrorCase{"three channels", {"render", "three.wav", "out.wav"}, "three.wav has 3 channels", kMisuse},
        SErrorCase{"plug-in missing", {"render", "in.wav", "out.wav", "--plugin", "nothere.so"}, "cannot load plug-in nothere.so", kFailure},
        SErrorCase{"not a plug-in", {"render", "in.wav", "out.wav", "--plugin", "text.wav"}, "cannot load plug-in text.wav", kFailure},
        SErrorCase{"no entry point", {"render", "in.wav", "out.wav", "--plugin", GRAVIQ_FAKE_NOENTRY}, "not a VST 2.4 plug-in", kFailure},
        SErrorCase{"mono effect", {"render", "in.wav", "out.wav", g_szOtherPlugin}, "is not a stereo effect (1 inputs, 1 outputs)", kFailure},
        SErrorCase{"unknown parameter", {"render", "in.wav", "out.wav", "-s", "Treble=+3"}, "no parameter named \"Treble\"", kMisuse},
        SErrorCase{"index beyond", {"params", "-s", "38=0"}, "no parameter with index 38 (the indices are 0 .. 37)", kMisuse},
        SErrorCase{"band out of range", {"render", "in.wav", "out.wav", "-s", "1000 Hz=+9"},
                   "1000 Hz: +9 is out of range; it accepts -6.00 .. +6.00 dB", kMisuse},
        SErrorCase{"band out of the wide range", {"state", "s.txp", "-s", "Scale=+/-12 dB", "-s", "63 Hz=-13"},
                   "63 Hz: -13 is out of range; it accepts -12.00 .. +12.00 dB", kMisuse},
        SErrorCase{"gain not a number", {"render", "in.wav", "out.wav", "-s", "Input Ga=loud"},
                   "Input Ga: \"loud\" is not a number; it accepts 0.0 .. 2.0", kMisuse},
        SErrorCase{"unknown choice", {"render", "in.wav", "out.wav", "-s", "Oversamp=OS x16"},
                   "Oversamp: \"OS x16\" is not one of \"OS x1\", \"OS x2\", \"OS x4\", \"OS x8\"", kMisuse},
        SErrorCase{"unknown switch text", {"response", "r.png", "-s", "Low Cut=yes"}, "Low Cut: \"yes\" is not one of \"Out\", \"In\"", kMisuse},
        SErrorCase{"normalised beyond 1", {"render", "in.wav", "out.wav", "-n", "Scale=1.5"}, "Scale: normalised value 1.5 is outside 0 .. 1", kMisuse},
        SErrorCase{"setting without value", {"params", "-s", "Bypass"}, "\"Bypass\" is not a setting NAME=VALUE", kMisuse},
        SErrorCase{"output is the input", {"render", "in.wav", "in.wav"}, "the output in.wav is the input in.wav", kMisuse},
        SErrorCase{"output is the input by another path", {"render", "in.wav", "sub/../in.wav"}, "is the input in.wav", kMisuse},
        SErrorCase{"output is a hard link of the input", {"render", "in.wav", "link.wav"}, "is the input in.wav", kMisuse},
        SErrorCase{"output is the file on standard input", {"render", "-", "in.wav", "-s", "1000 Hz=+6"},
                   "the output in.wav is the input on standard input", kMisuse, "in.wav"},
        SErrorCase{"output is a link to the file on standard input", {"render", "-", "link.wav"},
                   "the output link.wav is the input on standard input", kMisuse, "in.wav"},
        SErrorCase{"input cut off, strict", {"render", "cut.wav", "out.wav", "--strict"},
                   "cut.wav ends after 239 of the 48000 frames its header announces (--strict)", kFailure},
        SErrorCase{"output folder missing", {"render", "in.wav", "nowhere/out.wav"}, "the folder nowhere does not exist", kFailure},
        SErrorCase{"patch of another plug-in", {"render", "in.wav", "out.wav", "--load", "other.txp"},
                   "the plug-in refused the patch file other.txp", kFailure},
        SErrorCase{"patch missing", {"state", "s.txp", "--load", "none.txp"}, "cannot read none.txp: No such file", kFailure},
        SErrorCase{"FXP of another plug-in", {"render", "in.wav", "out.wav", "-l", "other.fxp"},
                   "belongs to the plug-in 'Xyz1', not to 'Mg7x'", kFailure},
        SErrorCase{"picture type", {"response", "r.jpg"}, "the picture r.jpg must end in .png or .svg", kMisuse},
        SErrorCase{"unknown format", {"render", "in.wav", "out.wav", "--format", "mp4"}, "unknown format \"mp4\"", kMisuse},
        SErrorCase{"Opus into a stream at 44.1 kHz", {"render", "in.wav", "-", "--format", "opus"},
                   "cannot write -: Error : Opus only supports sample rates of 8000, 12000, 16000, 24000, and 48000",
                   kFailure},
        SErrorCase{"unknown command", {"mix", "in.wav"}, "unknown command \"mix\"", kMisuse},
        SErrorCase{"unknown option", {"render", "in.wav", "out.wav", "--fast"}, "unknown option --fast", kMisuse},
        SErrorCase{"option of another command", {"params", "--size", "800x400"}, "--size is not an option of params", kMisuse},
        SErrorCase{"missing argument", {"render", "in.wav"}, "wrong number of arguments", kMisuse},
        SErrorCase{"no command", {}, "no command given", kMisuse}),
    SCaseName());

// Each command takes its own options only; the error names an option by its
// short form where it has one, however it was typed.
INSTANTIATE_TEST_SUITE_P(
    OptionOfAnotherCommand, Misuse,
    ::testing::Values(
        SErrorCase{"size to render", {"render", "in.wav", "out.wav", "--size", "800x400"},
                   "--size is not an option of render", kMisuse},
        SErrorCase{"rate to render", {"render", "in.wav", "out.wav", "--rate=96000"}, "--rate is not an option of render", kMisuse},
        SErrorCase{"block to state", {"state", "s.txp", "--block", "64"}, "--block is not an option of state", kMisuse},
        SErrorCase{"output folder to state", {"state", "s.txp", "--output-folder", "sub"}, "-o is not an option of state", kMisuse},
        SErrorCase{"format to params", {"params", "--format", "wav"}, "--format is not an option of params", kMisuse},
        SErrorCase{"align to response", {"response", "r.png", "--align"}, "--align is not an option of response", kMisuse},
        SErrorCase{"dither to response", {"response", "r.png", "--dither", "none"}, "--dither is not an option of response",
                   kMisuse},
        SErrorCase{"rate to demo", {"demo", "sub", "--rate", "48000"}, "--rate is not an option of demo", kMisuse},
        SErrorCase{"jobs to demo", {"demo", "sub", "--jobs", "2"}, "-j is not an option of demo", kMisuse},
        SErrorCase{"strip metadata to demo", {"--strip-metadata", "demo", "sub"}, "--strip-metadata is not an option of demo",
                   kMisuse}),
    SCaseName());

// The options a command's help has a line for ("  -j, --jobs N     ..."):
// each form by the name of its value, empty for a flag.
std::vector<std::pair<std::string, std::string>> _HelpOptions(std::string const& a_rszHelp) {
  std::vector<std::pair<std::string, std::string>> vOptions;
  std::istringstream lines(a_rszHelp);
  for (std::string szLine; std::getline(lines, szLine);) {
    // Exactly two blanks and a dash start an option; continuation lines, indented further, fail
    // this test and are skipped.
    if (szLine.rfind("  -", 0) != 0) continue;
    std::istringstream words(szLine);
    std::string szFirst, szLong, szValue;
    words >> szFirst;
    // A comma after the first word means a long form follows. The line is known to hold a dash, so
    // szFirst is not empty and back() is valid.
    const bool bShort = szFirst.back() == ',';
    if (bShort)
      words >> szLong;
    else
      szLong = szFirst;
    words >> szValue;
    // For a flag this word is already the start of its description, told from a value name by its
    // lower-case first letter. A flag described with a capital would be taken to need a value. The
    // cast is needed because isupper is undefined for negative char values.
    if (szValue.empty() || !std::isupper(static_cast<unsigned char>(szValue[0]))) szValue.clear();
    vOptions.emplace_back(szLong, szValue);
    // "-j, --jobs N" thus gives two entries, {"--jobs", "N"} and {"-j", "N"}, the comma cut off
    // the second.
    if (bShort) vOptions.emplace_back(szFirst.substr(0, szFirst.size() - 1), szValue);
  }
  return vOptions;
}

// What each command's help names, it takes; what another's names and its own
// does not, it refuses.
TEST(CommandOptions, EachCommandTakesTheOptionsItsHelpNamesAndNoOthers) {
  CScratchFolder folder;
  // One sample value for each value name used in the help texts. A name not listed here stops the
  // test below, so a new kind of value needs an entry.
  const std::map<std::string, std::string> mapValues = {{"N", "64"},          {"F", "wav"},       {"E", "pcm16"},
                                                        {"D", "none"},        {"OUTDIR", "nowhere"},
                                                        {"WxH", "800x400"},   {"HZ", "48000"},
                                                        {"SETTING", "s.txp"}, {"NAME", "raw"},
                                                        {"M", "m.txt"},       {"T", "t.txt"},
                                                        {"OCTAVE", "1/3"},    {"DB", "6"},
                                                        {"MODE", "none"},     {"FILE", "fit.png"},
                                                        {"PERCENT", "50"}};
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> mapOptions;
  std::istringstream general(GraviqRun({"--help"}, folder.Path()).szOut);
  bool bCommands = false;
  for (std::string szLine; std::getline(general, szLine);) {
    // Commands are listed from this heading to the next empty line.
    if (szLine == "Commands:") {
      bCommands = true;
    } else if (szLine.empty()) {
      bCommands = false;
    } else if (bCommands) {
      // The name runs from column 2 to the next blank: in "  render  ..." that blank is at 8, so 6
      // characters are taken. Without a blank the length is huge and substr stops at the end of
      // the line.
      const std::string szCommand = szLine.substr(2, szLine.find(' ', 2) - 2);
      mapOptions[szCommand] = _HelpOptions(GraviqRun({szCommand, "--help"}, folder.Path()).szOut);
    }
  }
  // Without this check a changed help layout could leave the map empty, and the loops below would
  // pass without a single run. The number has to follow when a command is added.
  ASSERT_EQ(mapOptions.size(), 7u);
  for (auto const& [rszCommand, rvOwn] : mapOptions) {
    // The inner loop includes the command itself, so its own options are tried as well as those of
    // the others.
    for (auto const& [rszOther, rvOptions] : mapOptions) {
      for (auto const& [rszOption, rszValueName] : rvOptions) {
        SCOPED_TRACE(rszCommand + " " + rszOption + " (" + rszOther + "'s)");
        std::vector<std::string> vszArgs = {rszCommand, rszOption};
        if (!rszValueName.empty()) {
          ASSERT_TRUE(mapValues.count(rszValueName)) << "a value for " << rszValueName << ", please";
          vszArgs.push_back(mapValues.at(rszValueName));
        }
        // More files than any command takes but a batch: only the option is in question.
        vszArgs.insert(vszArgs.end(), {"a.wav", "b.wav", "c.wav"});
        const SRun run = GraviqRun(vszArgs, folder.Path());
        // By name: -o is render's output folder and fit's setting.
        const std::string szOption = rszOption;
        // The lambda uses the copy szOption because C++17 does not let it capture a structured
        // binding. An option that both commands list counts as the command's own.
        const bool bOwn = std::any_of(rvOwn.begin(), rvOwn.end(), [&](auto const& a_rOwn) { return a_rOwn.first == szOption; });
        // An accepted option must fail too, since none of the three files exists in the folder.
        EXPECT_NE(run.nStatus, 0);
        // Both sides are booleans: the refusal must be absent exactly when the option is the
        // command's own. Only the end of the message is compared, because the tool may name the
        // option by its short form.
        EXPECT_EQ(run.szErr.find(" is not an option of " + rszCommand) == std::string::npos, bOwn) << run.szErr;
      }
    }
  }
}

TEST(Help, IsShortAndExitsCleanly) {
  CScratchFolder folder;
  // The temporary list lives as long as the loop, since it is the range expression itself.
  for (std::vector<std::string> const& rvszArgs :
       std::vector<std::vector<std::string>>{{"--help"}, {"render", "--help"}, {"response", "-h"}}) {
    const SRun run = GraviqRun(rvszArgs, folder.Path());
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(run.szOut.rfind("graviq", 0) == 0 || run.szOut.rfind("Usage: graviq", 0) == 0, true) << run.szOut;
    // Counts line ends, so 31 lines are the most a help text may have.
    EXPECT_LT(std::count(run.szOut.begin(), run.szOut.end(), '\n'), 32);
  }
}

}  // namespace
}  // namespace GraviqTest
