// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandTable.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "Batch.h"
#include "CommandLine.h"
#include "Demo.h"
#include "Fit.h"
#include "Match.h"
#include "Params.h"
#include "Render.h"
#include "Response.h"
#include "Session.h"
#include "ToolError.h"

namespace Graviq {

namespace {

// The whole text has to be one decimal number within a_nMin .. a_nMax, both ends included. strtol
// itself skips leading blanks and takes a sign, so " 12" and "+12" read as 12, while "12 " and
// "12k" are refused for what follows the digits. a_rszOption serves only the error text; callers
// pass the option as typed or a label of their own.
int _Integer(std::string const& a_rszOption, std::string const& a_rszText, int a_nMin, int a_nMax) {
  char* pEnd = nullptr;
  // strtol sets errno when a number overflows but never resets it on success, so an error left by
  // an earlier call would make a good number look out of range.
  errno = 0;
  // Base 10 is fixed, so "010" is 10 rather than octal 8, and "0x10" stops at the x and is
  // refused.
  const long nValue = std::strtol(a_rszText.c_str(), &pEnd, 10);
  // The test for an empty text is needed on its own: strtol returns 0 for "" and leaves pEnd on
  // the terminating null, which would pass as a valid 0 wherever the range includes it, as that of
  // --amount (0 .. 200) does. The range is compared as long, before anything is narrowed.
  if (a_rszText.empty() || *pEnd != '\0' || errno != 0 || nValue < a_nMin || nValue > a_nMax)
    throw MisuseError(a_rszOption + ": \"" + a_rszText + "\" is not a whole number " + std::to_string(a_nMin) +
                      " .. " + std::to_string(a_nMax));
  // The value now lies between two ints, so the cast cannot change it.
  return static_cast<int>(nValue);
}

// One range for the --block of render, response and demo, so that a block size one of them takes
// is taken by the others too.
int _Block(std::string const& a_rszName, std::string const& a_rszValue) {
  return _Integer(a_rszName, a_rszValue, 1, 65536);
}

// Splits at the first lower-case x: "1200x600" has it at index 4, which gives "1200" and "600". A
// second x stays in the height, so "1200x600x2" fails there as "600x2", and "x600" fails on its
// empty width.
void _Size(std::string const& a_rszText, int& a_rnWidth, int& a_rnHeight) {
  const size_t nCross = a_rszText.find('x');
  if (nCross == std::string::npos) throw MisuseError("--size: \"" + a_rszText + "\" is not WIDTHxHEIGHT");
  // The labels name the half that is wrong, since the error quotes only that half of the text and
  // not the whole size.
  a_rnWidth = _Integer("--size width", a_rszText.substr(0, nCross), 320, 8000);
  a_rnHeight = _Integer("--size height", a_rszText.substr(nCross + 1), 200, 8000);
}

// Matches the two words exactly, in lower case; any other text is an error rather than a silent
// "none".
bool _Dither(std::string const& a_rszValue) {
  if (a_rszValue != "none" && a_rszValue != "tpdf")
    throw MisuseError("--dither: \"" + a_rszValue + "\" is neither none nor tpdf");
  return a_rszValue == "tpdf";
}

// Short names keep each option's parser on a line or two of its row.
using SLine = SCommandLine;
using SText = std::string;

// Runs once the whole line is parsed, because -j may stand before the -o that allows it. The row
// of -j takes 1 .. 256, so a job count other than 0 means that the option was given, and 0 keeps
// its meaning of one worker per core.
void _RenderCheck(SCommandLine const& a_rLine) {
  if (a_rLine.render.nJobs && a_rLine.render.szOutputFolder.empty())
    throw MisuseError("-j is for batches: render -o OUTDIR IN...");
}

// Turns the word into what SFitOptions::nScale holds, where 0 leaves the range to the fit.
int _Scale(std::string const& a_rszValue) {
  if (a_rszValue == "auto") return 0;
  // The text is compared before it is converted, so stoi cannot throw here, and other spellings of
  // the same number, such as "06" or "+6", are refused.
  if (a_rszValue == "6" || a_rszValue == "12") return std::stoi(a_rszValue);
  throw MisuseError("--scale: \"" + a_rszValue + "\" is neither 6, 12 nor auto");
}

// Returns the N of 1/N: "1/6" gives 6. N starts at 1, which keeps 0 free to mean that --smooth was
// not given; _FitCheck relies on that.
int _Smooth(std::string const& a_rszValue) {
  // rfind with position 0 looks for "1/" at the very start only, so it is a test of the prefix and
  // not a search through the text.
  if (a_rszValue.rfind("1/", 0) != 0) throw MisuseError("--smooth: \"" + a_rszValue + "\" is not 1/N");
  // Only the part after "1/" is read and quoted in an error: "1/0" is reported as "0" being
  // outside 1 .. 96.
  return _Integer("--smooth", a_rszValue.substr(2), 1, 96);
}

bool _Preamp(std::string const& a_rszValue) {
  if (a_rszValue != "none" && a_rszValue != "auto")
    throw MisuseError("--preamp: \"" + a_rszValue + "\" is neither none nor auto");
  return a_rszValue == "auto";
}

// These rules span several options, so they wait until all of them are read, whatever their order.
// An empty string stands for an option that was not given.
void _FitCheck(SCommandLine const& a_rLine) {
  SFitOptions const& rOptions = a_rLine.fit;
  if (rOptions.szOutput.empty()) throw MisuseError("fit needs the setting to write: -o SETTING");
  // Comparing the two empty() results is an exclusive or: both curves or neither pass, and one
  // alone is refused.
  if (rOptions.szMeasured.empty() != rOptions.szTarget.empty())
    throw MisuseError("--measured and --target go together: fit --measured M --target T -o SETTING");
  // After the test above, a present --measured implies a present --target, so looking at one of
  // them is enough.
  if (rOptions.nSmooth && rOptions.szMeasured.empty()) throw MisuseError("--smooth is for the measurement of --measured");
}

// Unlike fit, match takes --smooth without a condition: it has no --measured row, and there the
// option smooths the spectra.
void _MatchCheck(SCommandLine const& a_rLine) {
  if (a_rLine.fit.szOutput.empty()) throw MisuseError("match needs the setting to write: -o SETTING");
}

// The options of fit and match: the setting, a_vOwn, then how the fit runs.
std::vector<SOption> _FitOptions(std::vector<SOption> a_vOwn) {
  // Both commands store into the same SCommandLine::fit, which is why these rows can serve either.
  // fit adds four rows of its own and gets nine in all; match adds two and gets seven.
  std::vector<SOption> vOptions = {
      {"-o", "--output", "SETTING",
       [](SLine& l, SText const&, SText const& v) {
         // Refused here because _FitCheck and _MatchCheck take an empty szOutput for a missing -o
         // and would report the wrong mistake.
         if (v.empty()) throw MisuseError("-o: the setting's name is empty");
         l.fit.szOutput = v;
       },
       "where the setting goes (.txp, -, .fxp, NAME.lv2)"}};
  vOptions.insert(vOptions.end(), a_vOwn.begin(), a_vOwn.end());
  // The rate goes through _Integer although fRate is a double: 44100 is taken, 44100.5 is not.
  // Like every fnRead, these lambdas must capture nothing, since only then do they convert to the
  // plain function pointer that SOption holds.
  vOptions.insert(
      vOptions.end(),
      {{nullptr, "--rate", "HZ", [](SLine& l, SText const& n, SText const& v) { l.fit.fRate = _Integer(n, v, 8000, 384000); },
        "sample rate of the fit (default 48000)"},
       {nullptr, "--scale", "DB", [](SLine& l, SText const&, SText const& v) { l.fit.nScale = _Scale(v); },
        "6 or 12: the band range (default auto: 6 when the fit stays within it)"},
       {nullptr, "--preamp", "MODE", [](SLine& l, SText const&, SText const& v) { l.fit.bPreamp = _Preamp(v); },
        "none: leave Input Gain at unity (default auto: the response stays\n"
        "at or below 0 dB)"},
       {nullptr, "--plot", "FILE", [](SLine& l, SText const&, SText const& v) { l.fit.szPlot = v; },
        "draw the target, the fit and the fader-by-fader setting (.png, .svg)"}});
  return vOptions;
}

// A command has a single fnRun, so render's two forms part here. The folder alone decides, not the
// number of inputs: "render -o OUTDIR a.wav" is a batch of one.
int _RenderOrBatch(CSession& a_rSession) {
  return a_rSession.Line().render.szOutputFolder.empty() ? CommandRender(a_rSession) : CommandBatch(a_rSession);
}

}  // namespace

// Looks through this command's own rows only, not those of GlobalOptions, and compares whole
// names: "--out" does not find "--output". The first match wins, and null means that the command
// has no such option. The pointer leads into vOptions and lives as long as the command does.
SOption const* SCommand::OptionFind(std::string const& a_rszName) const {
  for (SOption const& rOption : vOptions)
    if (rOption.Is(a_rszName)) return &rOption;
  return nullptr;
}

// The table is built on the first call and stays unchanged until the program ends, so pointers to
// its rows, such as SCommandLine::pCommand, can be kept.
std::vector<SCommand> const& Commands() {
  // Rows are filled by position in the order of SCommand's fields, so each one needs its
  // placeholders: params ends with {}, "", nullptr for no options, no further help and no check,
  // before its function. In a usage the two numbers are the fewest and the most files, SIZE_MAX
  // setting no limit. The second usage of fit takes 0 files, as --measured and --target name the
  // curves instead.
  static const std::vector<SCommand> s_vCommands = {
      {"render", "IN OUT", "process an audio file or stream (\"-\")",
       {{"IN OUT [options] [settings]", 2, 2},
        {"-o OUTDIR IN... [options] [settings]", 1, SIZE_MAX, "-o"}},
       "Processes the audio file IN through the plug-in at IN's sample rate and writes OUT in\n"
       "the format of OUT's extension (any libsndfile writes), else IN's. A mono file is processed\n"
       "on both channels and written mono. Half a second of silence runs first, so the file starts\n"
       "at the final settings. OUT appears only when the render completes. \"-\" is standard\n"
       "input or output; devices, FIFOs and sockets are written into, in a format that streams.\n",
       {{nullptr, "--block", "N", [](SLine& l, SText const& n, SText const& v) { l.render.nBlock = _Block(n, v); },
         "frames per block (default 512)"},
        {nullptr, "--format", "F", [](SLine& l, SText const&, SText const& v) { l.render.szFormat = v; },
         "by its extension: wav, aiff, flac, ogg, opus, mp3, au, caf, w64, rf64, ..."},
        {nullptr, "--encoding", "E", [](SLine& l, SText const&, SText const& v) { l.render.szEncoding = v; },
         "pcm16, pcm24, pcm32, float, double, vorbis, opus, mp3, ... (default: IN's;\n"
         "where OUT's format has no such encoding, pcm24, else float)"},
        {nullptr, "--dither", "D", [](SLine& l, SText const&, SText const& v) { l.render.bDither = _Dither(v); },
         "tpdf (default; 16 bits and fewer, only samples between two steps) or\n"
         "none: how floats become integers"},
        {nullptr, "--align", nullptr, [](SLine& l, SText const&, SText const&) { l.render.bAlign = true; },
         "move the output earlier by the path's delay (see below) and render\n"
         "the tail, so that it lines up with IN"},
        {nullptr, "--strip-metadata", nullptr,
         [](SLine& l, SText const&, SText const&) { l.render.bStripMetadata = true; },
         "leave out IN's tags, broadcast chunk, cues and loops"},
        {"-o", "--output-folder", "OUTDIR",
         [](SLine& l, SText const&, SText const& v) {
           // An empty szOutputFolder is how _RenderCheck and _RenderOrBatch recognise a plain
           // render, so an empty name let through here would turn the batch into one.
           if (v.empty()) throw MisuseError("-o: the output folder name is empty");
           l.render.szOutputFolder = v;
         },
         "render every IN into OUTDIR under its own name"},
        {"-j", "--jobs", "N", [](SLine& l, SText const& n, SText const& v) { l.render.nJobs = _Integer(n, v, 1, 256); },
         "workers of a batch (default: one per core)"}},
       "Prints the output peak in dBFS, whether it went above -3 dBFS (0.707, the level at\n"
       "which the plug-in's overload indicator lights), the samples clipped at full scale,\n"
       "NaN and infinite samples in IN and in the output (written as 0), the path's delay\n"
       "(the group delay at 1 kHz, measured through a second instance with the bands flat;\n"
       "oversampling delays the output by it) and the speed as a realtime factor.\n",
       _RenderCheck, _RenderOrBatch},
      {"params", "", "print the parameter table a host shows",
       {{"[settings]", 0, 0}},
       "Prints the parameter table a host shows after the settings: index, name,\n"
       "normalised value, display text and unit.\n",
       {}, "", nullptr, CommandParams},
      {"state", "OUT", "save the state as a textual patch, or as an LV2 preset (NAME.lv2)",
       {{"OUT [settings]", 1, 1}},
       "Saves the plug-in's whole state after the settings as a textual patch (the text of its\n"
       "state chunk), which a workstation session or \"graviq --load\" takes back. An OUT named\n"
       "NAME.lv2 is a folder with an LV2 preset for the equaliser's LV2 edition instead: every\n"
       "port's value and the patch, which LV2 hosts list as NAME when the folder is in their\n"
       "LV2 path (~/.lv2, LV2_PATH).\n",
       {}, "", nullptr, CommandState},
      {"response", "OUT.png", "measure and draw the magnitude response (.png or .svg)",
       {{"OUT.png|OUT.svg [options] [settings]", 1, 1}},
       "Measures the magnitude response through the plug-in's processing (an impulse, FFT)\n"
       "and draws it from 10 Hz to the Nyquist frequency with the band positions marked.\n",
       {{nullptr, "--size", "WxH",
         [](SLine& l, SText const&, SText const& v) { _Size(v, l.response.nWidth, l.response.nHeight); },
         "picture size in pixels (default 1200x600)"},
        {nullptr, "--rate", "HZ",
         [](SLine& l, SText const& n, SText const& v) { l.response.fRate = _Integer(n, v, 8000, 384000); },
         "sample rate of the measurement (default 48000)"},
        {nullptr, "--block", "N", [](SLine& l, SText const& n, SText const& v) { l.response.nBlock = _Block(n, v); },
         "frames per block (default 512)"}},
       "", nullptr, CommandResponse},
      {"demo", "[FOLDER]", "render a synthetic signal with a showcase setting",
       {{"[FOLDER] [settings]", 0, 1}},
       "Synthesises a stereo test signal (pink noise and tones), renders it through a built-in\n"
       "setting (your settings follow it), and writes input.wav, output.wav, setting.txp,\n"
       "response.png and response.svg into FOLDER (default graviq-demo).\n",
       {{nullptr, "--size", "WxH", [](SLine& l, SText const&, SText const& v) { _Size(v, l.demo.nWidth, l.demo.nHeight); },
         "picture size in pixels (default 1200x600)"},
        {nullptr, "--block", "N", [](SLine& l, SText const& n, SText const& v) { l.demo.nBlock = _Block(n, v); },
         "frames per block (default 512)"}},
       "", nullptr, CommandDemo},
      {"fit", "TARGET", "fit the bands to a target curve and save the setting",
       {{"TARGET -o SETTING [options] [settings]", 1, 1},
        {"--measured M --target T -o SETTING [options] [settings]", 0, 0, "--measured"}},
       "Computes the 32 band gains whose response through the whole processing path best\n"
       "matches TARGET, a curve of frequency and dB: two columns (blanks, commas or\n"
       "semicolons between them, \"#\" comments), a CSV with a header row, or a\n"
       "\"GraphicEQ: 20 -1.5; 21 -1.4; ...\" line (its \"Preamp:\" line is added). Between its\n"
       "points the curve runs straight on a logarithmic frequency axis, outside them flat.\n"
       "The fit starts from every fader at the target at its centre, iterates on the true\n"
       "response with the Oversampling, Low Cut and High Quality of the settings, takes\n"
       "+/-6 dB when the result fits inside it, else +/-12, and rounds to the patch's three\n"
       "decimals. Input Gain is set so that the response nowhere exceeds 0 dB.\n"
       "SETTING by its extension: a textual patch (.txp, or \"-\" for standard output), an\n"
       "FXP preset (.fxp), or an LV2 preset bundle (NAME.lv2).\n",
       _FitOptions({{nullptr, "--column", "NAME", [](SLine& l, SText const&, SText const& v) { l.fit.szColumn = v; },
                     "a CSV's column of dB (default: one named like \"equalization\",\n"
                     "else the only one besides the frequency)"},
                    {nullptr, "--measured", "M", [](SLine& l, SText const&, SText const& v) { l.fit.szMeasured = v; },
                     "a measured response: the correction is --target minus M"},
                    {nullptr, "--target", "T", [](SLine& l, SText const&, SText const& v) { l.fit.szTarget = v; },
                     "the response wanted, with --measured"},
                    {nullptr, "--smooth", "OCTAVE",
                     [](SLine& l, SText const&, SText const& v) { l.fit.nSmooth = _Smooth(v); },
                     "1/N: smooth the measurement over 1/N octave"}}),
       "Prints the RMS and the largest error over 20 Hz to 20 kHz (at most 0.45 of the rate),\n"
       "the same for the fader-by-fader setting, the preamp, the regions out of the bands'\n"
       "reach (beyond their range, or narrower than a band) and the time the fit took.\n",
       _FitCheck, CommandFit},
      {"match", "REF INPUT", "fit the bands so that INPUT sounds like REF",
       {{"REF INPUT -o SETTING [options] [settings]", 2, 2}},
       "Fits the bands, as fit does, to the difference between the long-term average spectra\n"
       "of two recordings: their mid channels, averaged over Hann windows of 8192 frames\n"
       "(Welch) and smoothed, REF minus INPUT, its mean level taken away. Applied to INPUT,\n"
       "the setting gives it the tonal balance of the reference REF. A recording shorter than a\n"
       "second, or silent, is an error.\n",
       _FitOptions({{nullptr, "--amount", "PERCENT",
                     [](SLine& l, SText const& n, SText const& v) { l.fit.fAmountPercent = _Integer(n, v, 0, 200); },
                     "how much of the difference to apply (default 100)"},
                    {nullptr, "--smooth", "OCTAVE",
                     [](SLine& l, SText const&, SText const& v) { l.fit.nSmooth = _Smooth(v); },
                     "1/N: smooth the spectra over 1/N octave (default 1/6)"}}),
       "Prints what fit prints.\n",
       _MatchCheck, CommandMatch},
  };
  return s_vCommands;
}

// The name must match in full and in case. An unknown one gives null rather than an error, so the
// caller has to test for it.
SCommand const* CommandFind(std::string const& a_rszName) {
  for (SCommand const& rCommand : Commands())
    if (a_rszName == rCommand.szName) return &rCommand;
  return nullptr;
}

// No name here also occurs in a command's own rows. A new row on either side should keep it so, or
// its meaning would depend on which table is searched first.
SGlobalOptions const& GlobalOptions() {
  // --set and --norm append to the same vParams in the order typed, the flag telling a normalised
  // value from one in units: "-s A=1 -n B=0.5" leaves two entries. --load collects its files
  // likewise, so these three can be repeated and add up, while --plugin replaces the path stored
  // before. The help text after the settings states the order in which they are applied; these
  // rows only collect them.
  static const SGlobalOptions s_options = {
      {{"-s", "--set", "NAME=VALUE",
        [](SLine& l, SText const&, SText const& v) { l.settings.vParams.push_back(ParamSettingParse(v, false)); },
        "a parameter by its name or index, in its own units:\n"
        "\"1000 Hz=+4.5\" (dB within the Scale), \"Input Ga=1.4\" (factor),\n"
        "\"Scale=+/-12 dB\", \"Oversamp=OS x4\", \"Low Cut=In\", \"Bypass=Off\""},
       {"-n", "--norm", "NAME=VALUE",
        [](SLine& l, SText const&, SText const& v) { l.settings.vParams.push_back(ParamSettingParse(v, true)); },
        "a parameter by its normalised value 0..1"},
       {"-l", "--load", "FILE", [](SLine& l, SText const&, SText const& v) { l.settings.vszPatchFiles.push_back(v); },
        "a textual patch or an FXP preset"},
       {nullptr, "--strict", nullptr, [](SLine& l, SText const&, SText const&) { l.bStrict = true; },
        "a patch that leaves parameters unset, or an input cut short,\n"
        "is an error, not a warning"}},
      "  Patch files are applied first, then choices and normalised values, then values\n"
      "  in units, so a band's dB is read within the Scale set on the same command line.\n",
      {{nullptr, "--plugin", "PATH", [](SLine& l, SText const&, SText const& v) { l.szPlugin = v; },
        "host this plug-in (default: MavixGraviq.so beside graviq, the built\n"
        "one, then in VST_PATH, LXVST_PATH, ~/.vst, ~/.lxvst, /usr/local/lib/vst,\n"
        "/usr/lib/vst)"},
       {"-q", "--quiet", nullptr, [](SLine& l, SText const&, SText const&) { l.bQuiet = true; },
        "print nothing but errors and warnings"},
       {nullptr, "--version", nullptr, [](SLine& l, SText const&, SText const&) { l.bVersion = true; },
        "graviq's version and the plug-in's name, vendor, ID and version"},
       {"-h", "--help", nullptr, [](SLine& l, SText const&, SText const&) { l.bHelp = true; },
        "this text; \"graviq COMMAND --help\" for one command"}},
  };
  return s_options;
}

}  // namespace Graviq
