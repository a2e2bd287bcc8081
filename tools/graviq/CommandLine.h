// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "Settings.h"

namespace Graviq {

struct SCommand;

// Each command's own options (CommandTable.cpp fills them from its rows).
struct SRenderOptions {
  int nBlock = 512;
  std::string szFormat, szEncoding;  // empty: as the input
  bool bDither = true;               // TPDF at 16 bits and fewer
  bool bAlign = false;               // the output moved earlier by the path's delay
  bool bStripMetadata = false;
  std::string szOutputFolder;  // -o: a batch of inputs into this folder
  int nJobs = 0;               // batch workers, 0: one per core
};

struct SResponseOptions {
  int nBlock = 512;
  int nWidth = 1200, nHeight = 600;
  double fRate = 48000.0;  // of the measurement
};

struct SDemoOptions {
  int nBlock = 512;
  int nWidth = 1200, nHeight = 600;  // the response pictures
};

struct SFitOptions {
  std::string szOutput;             // -o: .txp, "-", .fxp or NAME.lv2
  std::string szColumn;             // a CSV's dB column; empty: the default
  std::string szMeasured, szTarget;  // the correction between two curves
  int nSmooth = 0;                  // 1/N octave smoothing (of the measurement; match: the spectra, 0 is 6)
  double fAmountPercent = 100.0;    // match: of the difference between the spectra
  double fRate = 48000.0;
  int nScale = 0;  // 6 or 12 forced, 0 the fit's choice
  bool bPreamp = true;
  std::string szPlot;
};

struct SCommandLine {
  std::string szCommand;             // render, params, state, response, demo, fit, match
  SCommand const* pCommand = nullptr;  // its row; null with --help or --version alone
  std::vector<std::string> vszArgs;  // the command's file arguments
  std::string szPlugin;              // empty: the default module
  bool bQuiet = false;
  bool bHelp = false;
  bool bVersion = false;
  bool bStrict = false;  // a patch file that leaves parameters unset is an error
  SSettings settings;
  SRenderOptions render;
  SResponseOptions response;
  SDemoOptions demo;
  SFitOptions fit;
};

// A misuse error for anything it does not understand, naming it.
SCommandLine CommandLineParse(int a_nArgs, char const* const* a_pszArgs);

// The general help, or one command's when a_rszCommand names one.
std::string HelpText(std::string const& a_rszCommand);

}  // namespace Graviq
