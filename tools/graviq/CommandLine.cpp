// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <set>

#include "ToolError.h"

namespace Graviq {

namespace {

struct SCommandInfo {
  char const* szName;
  size_t nArgsMin, nArgsMax;
  std::set<std::string> vszOptions;  // options beyond the settings and the global ones
  char const* szHelp;
};

SCommandInfo const g_aCommands[] = {
    {"render", 2, 2, {"--block", "--format", "--encoding", "--dither", "--align", "--strip-metadata", "-o", "-j"},
     "Usage: graviq render IN OUT [options] [settings]\n"
     "       graviq render -o OUTDIR IN... [options] [settings]\n"
     "Processes the audio file IN through the plug-in at IN's sample rate and writes OUT in\n"
     "the format of OUT's extension (any libsndfile writes), else IN's. A mono file is processed\n"
     "on both channels and written mono. Half a second of silence runs first, so the file starts\n"
     "at the final settings. OUT appears only when the render completes. \"-\" is standard\n"
     "input or output; devices, FIFOs and sockets are written into, in a format that streams.\n"
     "  --block N        frames per block (default 512)\n"
     "  --format F       by its extension: wav, aiff, flac, ogg, opus, mp3, au, caf, w64, rf64, ...\n"
     "  --encoding E     pcm16, pcm24, pcm32, float, double, vorbis, opus, mp3, ... (default: IN's;\n"
     "                   where OUT's format has no such encoding, pcm24, else float)\n"
     "  --dither D       tpdf (default; 16 bits and fewer, only samples between two steps) or\n"
     "                   none: how floats become integers\n"
     "  --align          move the output earlier by the path's delay (see below) and render\n"
     "                   the tail, so that it lines up with IN\n"
     "  --strip-metadata leave out IN's tags, broadcast chunk, cues and loops\n"
     "  -o, --output-folder OUTDIR\n"
     "                   render every IN into OUTDIR under its own name\n"
     "  -j, --jobs N     workers of a batch (default: one per core)\n"
     "Prints the output peak in dBFS, whether it went above -3 dBFS (0.707, the level at\n"
     "which the plug-in's overload indicator lights), the samples clipped at full scale,\n"
     "NaN and infinite samples in IN and in the output (written as 0), the path's delay\n"
     "(the group delay at 1 kHz, measured through a second instance with the bands flat;\n"
     "oversampling delays the output by it) and the speed as a realtime factor.\n"},
    {"params", 0, 0, {},
     "Usage: graviq params [settings]\n"
     "Prints the parameter table a host shows after the settings: index, name,\n"
     "normalised value, display text and unit.\n"},
    {"state", 1, 1, {},
     "Usage: graviq state OUT [settings]\n"
     "Saves the plug-in's whole state after the settings as a textual patch (the text of its\n"
     "state chunk), which a workstation session or \"graviq --load\" takes back. An OUT named\n"
     "NAME.lv2 is a folder with an LV2 preset for the equaliser's LV2 edition instead: every\n"
     "port's value and the patch, which LV2 hosts list as NAME when the folder is in their\n"
     "LV2 path (~/.lv2, LV2_PATH).\n"},
    {"response", 1, 1, {"--size", "--rate", "--block"},
     "Usage: graviq response OUT.png|OUT.svg [options] [settings]\n"
     "Measures the magnitude response through the plug-in's processing (an impulse, FFT)\n"
     "and draws it from 10 Hz to the Nyquist frequency with the band positions marked.\n"
     "  --size WxH       picture size in pixels (default 1200x600)\n"
     "  --rate HZ        sample rate of the measurement (default 48000)\n"
     "  --block N        frames per block (default 512)\n"},
    {"demo", 0, 1, {"--block", "--size"},
     "Usage: graviq demo [FOLDER] [settings]\n"
     "Synthesises a stereo test signal (pink noise and tones), renders it through a built-in\n"
     "setting (your settings follow it), and writes input.wav, output.wav, setting.txp,\n"
     "response.png and response.svg into FOLDER (default graviq-demo).\n"
     "  --size WxH       picture size in pixels (default 1200x600)\n"
     "  --block N        frames per block (default 512)\n"},
};

char const g_szGeneralHelp[] =
    "graviq: an offline VST 2.4 host for the Mavix Graviq equaliser (or any stereo effect).\n"
    "\n"
    "Usage: graviq COMMAND [arguments] [options] [settings]\n"
    "\n"
    "Commands:\n"
    "  render IN OUT      process an audio file or stream (\"-\")\n"
    "  params             print the parameter table a host shows\n"
    "  state OUT          save the state as a textual patch, or as an LV2 preset (NAME.lv2)\n"
    "  response OUT.png   measure and draw the magnitude response (.png or .svg)\n"
    "  demo [FOLDER]      render a synthetic signal with a showcase setting\n"
    "\n"
    "Settings (any command):\n"
    "  -s, --set NAME=VALUE    a parameter by its name or index, in its own units:\n"
    "                          \"1000 Hz=+4.5\" (dB within the Scale), \"Input Ga=1.4\" (factor),\n"
    "                          \"Scale=+/-12 dB\", \"Oversamp=OS x4\", \"Low Cut=In\", \"Bypass=Off\"\n"
    "  -n, --norm NAME=VALUE   a parameter by its normalised value 0..1\n"
    "  -l, --load FILE         a textual patch or an FXP preset\n"
    "  --strict                a patch that leaves parameters unset, or an input cut short,\n"
    "                          is an error, not a warning\n"
    "  Patch files are applied first, then choices and normalised values, then values\n"
    "  in units, so a band's dB is read within the Scale set on the same command line.\n"
    "\n"
    "Options:\n"
    "  --plugin PATH   host this plug-in (default: MavixGraviq.so beside graviq, the built\n"
    "                  one, then in VST_PATH, LXVST_PATH, ~/.vst, ~/.lxvst, /usr/local/lib/vst,\n"
    "                  /usr/lib/vst)\n"
    "  -q, --quiet     print nothing but errors and warnings\n"
    "  --version       graviq's version and the plug-in's name, vendor, ID and version\n"
    "  -h, --help      this text; \"graviq COMMAND --help\" for one command\n";

SCommandInfo const* _CommandFind(std::string const& a_rszName) {
  for (SCommandInfo const& rInfo : g_aCommands)
    if (a_rszName == rInfo.szName) return &rInfo;
  return nullptr;
}

int _Integer(std::string const& a_rszOption, std::string const& a_rszText, int a_nMin, int a_nMax) {
  char* pEnd = nullptr;
  errno = 0;
  const long nValue = std::strtol(a_rszText.c_str(), &pEnd, 10);
  if (a_rszText.empty() || *pEnd != '\0' || errno != 0 || nValue < a_nMin || nValue > a_nMax)
    throw MisuseError(a_rszOption + ": \"" + a_rszText + "\" is not a whole number " + std::to_string(a_nMin) +
                      " .. " + std::to_string(a_nMax));
  return static_cast<int>(nValue);
}

void _Size(std::string const& a_rszText, int& a_rnWidth, int& a_rnHeight) {
  const size_t nCross = a_rszText.find('x');
  if (nCross == std::string::npos) throw MisuseError("--size: \"" + a_rszText + "\" is not WIDTHxHEIGHT");
  a_rnWidth = _Integer("--size width", a_rszText.substr(0, nCross), 320, 8000);
  a_rnHeight = _Integer("--size height", a_rszText.substr(nCross + 1), 200, 8000);
}

}  // namespace

SCommandLine CommandLineParse(int a_nArgs, char const* const* a_pszArgs) {
  SCommandLine line;
  std::vector<std::string> vszOptionsSeen;
  bool bOptionsEnded = false;
  for (int i = 1; i < a_nArgs; ++i) {
    const std::string szArg = a_pszArgs[i];
    if (bOptionsEnded || szArg.empty() || szArg[0] != '-' || szArg == "-") {
      if (line.szCommand.empty())
        line.szCommand = szArg;
      else
        line.vszArgs.push_back(szArg);
      continue;
    }
    if (szArg == "--") {
      bOptionsEnded = true;
      continue;
    }
    // --name=value is the same as --name value.
    std::string szName = szArg, szInlineValue;
    bool bInlineValue = false;
    if (const size_t nEquals = szArg.find('='); szArg.rfind("--", 0) == 0 && nEquals != std::string::npos) {
      szName = szArg.substr(0, nEquals);
      szInlineValue = szArg.substr(nEquals + 1);
      bInlineValue = true;
    }
    auto fnValue = [&]() -> std::string {
      if (bInlineValue) return szInlineValue;
      if (i + 1 >= a_nArgs) throw MisuseError(szName + " needs a value");
      return a_pszArgs[++i];
    };
    if (szName == "-h" || szName == "--help") {
      line.bHelp = true;
    } else if (szName == "--version") {
      line.bVersion = true;
    } else if (szName == "-q" || szName == "--quiet") {
      line.bQuiet = true;
    } else if (szName == "--plugin") {
      line.szPlugin = fnValue();
    } else if (szName == "-s" || szName == "--set") {
      line.settings.vParams.push_back(ParamSettingParse(fnValue(), false));
    } else if (szName == "-n" || szName == "--norm") {
      line.settings.vParams.push_back(ParamSettingParse(fnValue(), true));
    } else if (szName == "-l" || szName == "--load") {
      line.settings.vszPatchFiles.push_back(fnValue());
    } else if (szName == "--strict") {
      line.bStrict = true;
    } else if (szName == "--dither") {
      const std::string szDither = fnValue();
      if (szDither != "none" && szDither != "tpdf")
        throw MisuseError("--dither: \"" + szDither + "\" is neither none nor tpdf");
      line.bDither = szDither == "tpdf";
      vszOptionsSeen.push_back(szName);
    } else if (szName == "--align") {
      line.bAlign = true;
      vszOptionsSeen.push_back(szName);
    } else if (szName == "--strip-metadata") {
      line.bStripMetadata = true;
      vszOptionsSeen.push_back(szName);
    } else if (szName == "-o" || szName == "--output-folder") {
      line.szOutputFolder = fnValue();
      if (line.szOutputFolder.empty()) throw MisuseError("-o: the output folder name is empty");
      vszOptionsSeen.push_back("-o");
    } else if (szName == "-j" || szName == "--jobs") {
      line.nJobs = _Integer(szName, fnValue(), 1, 256);
      vszOptionsSeen.push_back("-j");
    } else if (szName == "--block") {
      line.nBlock = _Integer(szName, fnValue(), 1, 65536);
      vszOptionsSeen.push_back(szName);
    } else if (szName == "--format") {
      line.szFormat = fnValue();
      vszOptionsSeen.push_back(szName);
    } else if (szName == "--encoding") {
      line.szEncoding = fnValue();
      vszOptionsSeen.push_back(szName);
    } else if (szName == "--size") {
      _Size(fnValue(), line.nWidth, line.nHeight);
      vszOptionsSeen.push_back(szName);
    } else if (szName == "--rate") {
      line.fRate = _Integer(szName, fnValue(), 8000, 384000);
      vszOptionsSeen.push_back(szName);
    } else {
      throw MisuseError("unknown option " + szName + " (see graviq --help)");
    }
  }

  if (line.szCommand.empty()) {
    if (line.bHelp || line.bVersion) return line;
    throw MisuseError("no command given (render, params, state, response or demo; see graviq --help)");
  }
  SCommandInfo const* pInfo = _CommandFind(line.szCommand);
  if (!pInfo) throw MisuseError("unknown command \"" + line.szCommand + "\" (see graviq --help)");
  if (line.bHelp || line.bVersion) return line;
  for (std::string const& rszOption : vszOptionsSeen)
    if (!pInfo->vszOptions.count(rszOption))
      throw MisuseError(rszOption + " is not an option of " + line.szCommand);
  if (line.nJobs && line.szOutputFolder.empty()) throw MisuseError("-j is for batches: render -o OUTDIR IN...");
  if (!line.szOutputFolder.empty()) {
    if (line.vszArgs.empty()) throw MisuseError("wrong number of arguments; Usage: graviq render -o OUTDIR IN...");
  } else if (line.vszArgs.size() < pInfo->nArgsMin || line.vszArgs.size() > pInfo->nArgsMax) {
    const size_t nNewline = std::string(pInfo->szHelp).find('\n');
    throw MisuseError("wrong number of arguments; " + std::string(pInfo->szHelp).substr(0, nNewline));
  }
  return line;
}

std::string HelpText(std::string const& a_rszCommand) {
  SCommandInfo const* pInfo = _CommandFind(a_rszCommand);
  if (!pInfo) return g_szGeneralHelp;
  return std::string(pInfo->szHelp) + "Settings (-s, -n, -l) and --plugin, --quiet: see graviq --help.\n";
}

}  // namespace Graviq
