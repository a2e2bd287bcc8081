// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <algorithm>

#include "CommandTable.h"
#include "ToolError.h"

namespace Graviq {

namespace {

// Where the help texts of the options begin.
constexpr size_t kCommandHelpColumn = 19;
constexpr size_t kSettingsHelpColumn = 26;
constexpr size_t kGeneralHelpColumn = 18;
constexpr size_t kCommandListColumn = 21;

// "  --block N        frames per block ...": the text under a_nColumn, on the
// next line when the flags reach it, and its further lines under it too.
std::string _OptionHelp(SOption const& a_rOption, size_t a_nColumn) {
  std::string szLine = "  ";
  if (a_rOption.szShort) szLine += std::string(a_rOption.szShort) + ", ";
  szLine += a_rOption.szLong;
  if (a_rOption.szValue) szLine += std::string(" ") + a_rOption.szValue;
  // With column 19, "  --block N" has 11 characters and gets 8 spaces, while "  -o,
  // --output-folder OUTDIR" has 28 and sends its text to the next line. Flags that exactly reach
  // the column wrap too, so the two never touch.
  szLine += szLine.size() < a_nColumn ? std::string(a_nColumn - szLine.size(), ' ')
                                      : "\n" + std::string(a_nColumn, ' ');
  // The text should not end in a newline: the loop would indent an empty line after it, and the
  // return adds the final newline itself.
  for (char const* p = a_rOption.szHelp; *p; ++p) {
    szLine += *p;
    if (*p == '\n') szLine += std::string(a_nColumn, ' ');
  }
  return szLine + "\n";
}

std::string _OptionsHelp(std::vector<SOption> const& a_rvOptions, size_t a_nColumn) {
  std::string szHelp;
  for (SOption const& rOption : a_rvOptions) szHelp += _OptionHelp(rOption, a_nColumn);
  return szHelp;
}

std::string _CommandNames() {
  std::vector<SCommand> const& rvCommands = Commands();
  std::string szNames;
  // Gives "render, params, state, response or demo"; the first name takes no separator, even if it
  // is also the last.
  for (size_t i = 0; i < rvCommands.size(); ++i)
    szNames += (i == 0 ? "" : i + 1 == rvCommands.size() ? " or " : ", ") + std::string(rvCommands[i].szName);
  return szNames;
}

std::string _GeneralHelp() {
  std::string szHelp =
      "graviq: an offline VST 2.4 host for the Mavix Graviq equaliser (or any stereo effect).\n"
      "\n"
      "Usage: graviq COMMAND [arguments] [options] [settings]\n"
      "\n"
      "Commands:\n";
  for (SCommand const& rCommand : Commands()) {
    std::string szEntry = "  " + std::string(rCommand.szName);
    if (*rCommand.szListArgs) szEntry += std::string(" ") + rCommand.szListArgs;
    // "  render IN OUT" has 15 characters and is padded to 21. The size() + 1 keeps one space
    // before the summary when an entry is longer than the column.
    szEntry.resize(std::max(kCommandListColumn, szEntry.size() + 1), ' ');
    szHelp += szEntry + rCommand.szSummary + "\n";
  }
  SGlobalOptions const& rGlobal = GlobalOptions();
  szHelp += "\nSettings (any command):\n" + _OptionsHelp(rGlobal.vSettings, kSettingsHelpColumn) +
            rGlobal.szSettingsMore + "\nOptions:\n" + _OptionsHelp(rGlobal.vGeneral, kGeneralHelpColumn);
  return szHelp;
}

// szAbout and szMore are appended as C strings, so a command without such text needs "" in its
// row, not a null pointer.
std::string _CommandHelp(SCommand const& a_rCommand) {
  std::string szHelp;
  for (SUsage const& rUsage : a_rCommand.vUsages)
    szHelp += (szHelp.empty() ? "Usage: graviq " : "       graviq ") + std::string(a_rCommand.szName) + " " +
              rUsage.szArgs + "\n";
  return szHelp + a_rCommand.szAbout + _OptionsHelp(a_rCommand.vOptions, kCommandHelpColumn) + a_rCommand.szMore;
}

// The parser asks here before it looks at the commands, so a global option hides a command's
// option of the same name.
SOption const* _GlobalOptionFind(std::string const& a_rszName) {
  SGlobalOptions const& rGlobal = GlobalOptions();
  for (std::vector<SOption> const* pvOptions : {&rGlobal.vSettings, &rGlobal.vGeneral})
    for (SOption const& rOption : *pvOptions)
      if (rOption.Is(a_rszName)) return &rOption;
  return nullptr;
}

// The first command's option of that name: they all take a value or none alike.
SOption const* _CommandOptionFind(std::string const& a_rszName) {
  for (SCommand const& rCommand : Commands())
    if (SOption const* pOption = rCommand.OptionFind(a_rszName)) return pOption;
  return nullptr;
}

// A command's option as given, read into the line once the command is known.
struct SGivenOption {
  std::string szName, szValue;
  SOption const* pAny;  // some command's row of it
};

}  // namespace

// Works in two passes, because a command's options may stand before its name, as in "graviq
// --block 256 render a.wav b.wav". The first pass applies global options at once and collects the
// rest in vGiven; the second matches those against the command found.
SCommandLine CommandLineParse(int a_nArgs, char const* const* a_pszArgs) {
  SCommandLine line;
  std::vector<SGivenOption> vGiven;
  bool bOptionsEnded = false;
  for (int i = 1; i < a_nArgs; ++i) {
    const std::string szArg = a_pszArgs[i];
    // A lone "-" is a file argument, and after "--" so is anything that starts with a dash. The
    // first such argument names the command.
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
    std::string szName = szArg, szValue;
    bool bInlineValue = false;
    // Splits at the first '=', so --set=Scale=OFF gives the name --set and the value Scale=OFF.
    // Short options are not split.
    if (const size_t nEquals = szArg.find('='); szArg.rfind("--", 0) == 0 && nEquals != std::string::npos) {
      szName = szArg.substr(0, nEquals);
      szValue = szArg.substr(nEquals + 1);
      bInlineValue = true;
    }
    SOption const* pGlobal = _GlobalOptionFind(szName);
    SOption const* pOption = pGlobal ? pGlobal : _CommandOptionFind(szName);
    if (!pOption) throw MisuseError("unknown option " + szName + " (see graviq --help)");
    if (pOption->szValue && !bInlineValue) {
      if (i + 1 >= a_nArgs) throw MisuseError(szName + " needs a value");
      // Taken as it stands, even when it begins with a dash: "--load --strict" loads a file named
      // --strict.
      szValue = a_pszArgs[++i];
    }
    if (pGlobal) {
      pGlobal->fnRead(line, szName, szValue);
    } else {
      // Checked now, so that errors come in the order of the command line.
      SCommandLine scratch;
      // A refused value throws here; an accepted one is dropped with scratch and read again into
      // the real line below.
      pOption->fnRead(scratch, szName, szValue);
      vGiven.push_back({szName, szValue, pOption});
    }
  }

  if (line.szCommand.empty()) {
    if (line.bHelp || line.bVersion) return line;
    throw MisuseError("no command given (" + _CommandNames() + "; see graviq --help)");
  }
  line.pCommand = CommandFind(line.szCommand);
  if (!line.pCommand) throw MisuseError("unknown command \"" + line.szCommand + "\" (see graviq --help)");
  // Returns before the options are matched and the files counted, so "graviq render --help" needs
  // no files. An unknown option or a refused value has already thrown by now.
  if (line.bHelp || line.bVersion) return line;
  SCommand const& rCommand = *line.pCommand;
  // The first usage is the default, so a command's row needs at least one.
  SUsage const* pUsage = &rCommand.vUsages.front();
  for (SGivenOption const& rGiven : vGiven) {
    SOption const* pOption = rCommand.OptionFind(rGiven.szName);
    if (!pOption) throw MisuseError(rGiven.pAny->Name() + " is not an option of " + line.szCommand);
    // Read in the order given, so a repeated --block keeps its last value.
    pOption->fnRead(line, rGiven.szName, rGiven.szValue);
    for (SUsage const& rUsage : rCommand.vUsages)
      if (rUsage.szOption && pOption->Is(rUsage.szOption)) pUsage = &rUsage;
  }
  // Runs before the files are counted, so "render -j 4 a.wav" is told that -j is for batches, not
  // that an argument is missing.
  if (rCommand.fnCheck) rCommand.fnCheck(line);
  if (line.vszArgs.size() < pUsage->nArgsMin || line.vszArgs.size() > pUsage->nArgsMax)
    throw MisuseError("wrong number of arguments; Usage: graviq " + line.szCommand + " " + pUsage->szArgs);
  return line;
}

// An empty or unknown name finds no command and gets the general help instead of an error.
std::string HelpText(std::string const& a_rszCommand) {
  SCommand const* pCommand = CommandFind(a_rszCommand);
  if (!pCommand) return _GeneralHelp();
  return _CommandHelp(*pCommand) + "Settings (-s, -n, -l) and --plugin, --quiet: see graviq --help.\n";
}

}  // namespace Graviq
