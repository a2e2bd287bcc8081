// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The program's command line.
namespace Mavix::Jack {

struct SOptions {
  std::string szName = "mavix-graviq";
  bool bConnect = false;
  std::vector<std::string> vszIn;   // two port names, or none
  std::vector<std::string> vszOut;  // two port names, or none
  bool bGui = true;
  bool bVerbose = false;
  std::string szLoad;
  std::string szState;  // empty: the default place
  bool bHelp = false;
  bool bVersion = false;
};

// The options, or an error text saying what is wrong.
struct SOptionsParse {
  SOptions options;
  std::string szError;
};

SOptionsParse OptionsParse(const std::vector<std::string>& a_rvszArgs);
const char* UsageText();

}  // namespace Mavix::Jack
