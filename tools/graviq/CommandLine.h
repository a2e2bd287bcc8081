// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "Settings.h"

namespace Graviq {

struct SCommandLine {
  std::string szCommand;             // render, params, state, response, demo
  std::vector<std::string> vszArgs;  // the command's file arguments
  std::string szPlugin;              // empty: the default module
  bool bQuiet = false;
  bool bHelp = false;
  bool bVersion = false;
  SSettings settings;
  int nBlock = 512;
  std::string szFormat, szEncoding;  // render's output, empty: as the input
  bool bDither = true;               // TPDF at 16 bits and fewer
  bool bAlign = false;               // render: the output moved earlier by the path's delay
  bool bStripMetadata = false;
  bool bStrict = false;              // a patch file that leaves parameters unset is an error
  std::string szOutputFolder;        // render -o: a batch of inputs into this folder
  int nJobs = 0;                     // batch workers, 0: one per core
  int nWidth = 1200, nHeight = 600;  // response picture
  double fRate = 48000.0;            // response measurement
};

// A misuse error for anything it does not understand, naming it.
SCommandLine CommandLineParse(int a_nArgs, char const* const* a_pszArgs);

// The general help, or one command's when a_rszCommand names one.
std::string HelpText(std::string const& a_rszCommand);

}  // namespace Graviq
