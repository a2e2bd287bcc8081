// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// graviq's commands and options, one row each: the parser, the dispatch and
// every help text are read from these rows. A new command or option is a
// row here plus the function that does its work.

#include <cstddef>
#include <string>
#include <vector>

namespace Graviq {

class CSession;
struct SCommandLine;

struct SOption {
  char const* szShort;  // "-o", or nullptr
  char const* szLong;   // "--output-folder"
  char const* szValue;  // the value's name in the help ("N"), nullptr for a flag
  // Reads the value (empty for a flag) into the line; a_rszName is the
  // option as typed, for the errors. A misuse error for a value it refuses.
  void (*fnRead)(SCommandLine& a_rLine, std::string const& a_rszName, std::string const& a_rszValue);
  char const* szHelp;  // lines after the first continue under it
  // The name errors give it: its short form where it has one.
  std::string Name() const { return szShort ? szShort : szLong; }
  bool Is(std::string const& a_rszName) const {
    return (szShort && a_rszName == szShort) || a_rszName == szLong;
  }
};

// One way to call a command: its arguments as the help shows them and how
// many files it takes. A usage with szOption is the one in force when that
// option is given, else the first.
struct SUsage {
  char const* szArgs;  // "IN OUT [options] [settings]"
  size_t nArgsMin, nArgsMax;
  char const* szOption = nullptr;
};

struct SCommand {
  char const* szName;
  char const* szListArgs;  // and the summary, for the general help's list
  char const* szSummary;
  std::vector<SUsage> vUsages;
  char const* szAbout;  // the help between the usage and the options
  std::vector<SOption> vOptions;
  char const* szMore;  // the help after the options
  // Rules between options that the rows cannot say, checked after parsing; may be null.
  void (*fnCheck)(SCommandLine const& a_rLine);
  int (*fnRun)(CSession& a_rSession);
  SOption const* OptionFind(std::string const& a_rszName) const;
};

// The commands, in the order the help lists them.
std::vector<SCommand> const& Commands();
SCommand const* CommandFind(std::string const& a_rszName);

// The options of every command: the settings, then the general ones.
struct SGlobalOptions {
  std::vector<SOption> vSettings;
  char const* szSettingsMore;  // the help after the settings
  std::vector<SOption> vGeneral;
};
SGlobalOptions const& GlobalOptions();

}  // namespace Graviq
