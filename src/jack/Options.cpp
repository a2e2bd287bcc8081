// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack/Options.h"

namespace Mavix::Jack {

namespace {

// "A,B" as two non-empty names.
bool _PortPair(const std::string& a_rsz, std::vector<std::string>& a_rvsz) {
  // Exactly one comma is accepted: "a,b" gives "a" and "b", "a,b,c" is refused. For "a," the
  // second half is an empty string, which the last check turns down. The list may already be
  // overwritten when false is returned.
  const size_t nComma = a_rsz.find(',');
  if (nComma == std::string::npos || a_rsz.find(',', nComma + 1) != std::string::npos) return false;
  a_rvsz = {a_rsz.substr(0, nComma), a_rsz.substr(nComma + 1)};
  return !a_rvsz[0].empty() && !a_rvsz[1].empty();
}

}  // namespace

// The defaults named in this text are not taken from the options themselves, so a change there has
// to be repeated here.
const char* UsageText() {
  return "Usage: mavix-graviq [OPTION]...\n"
         "The Mavix Graviq equaliser as a JACK program.\n"
         "\n"
         "  --name NAME        JACK client name (default mavix-graviq)\n"
         "  --connect          connect to the first two capture and playback ports\n"
         "  --in PORT,PORT     connect the inputs to these ports\n"
         "  --out PORT,PORT    connect the outputs to these ports\n"
         "  --load FILE        start from a textual patch or an FXP preset\n"
         "  --state FILE       keep the state in FILE instead of\n"
         "                     $XDG_CONFIG_HOME/mavix-graviq/last.txp\n"
         "  --no-gui           run without a window\n"
         "  -v, --verbose      report rate, buffer size and xruns\n"
         "  -h, --help         show this help\n"
         "  --version          show the version\n"
         "\n"
         "Started by a session manager (NSM_URL set), the session keeps the state.\n";
}

// Stops at the first error, leaving the options partly filled, so the caller must look at szError
// first. When an option is repeated, the last value wins.
SOptionsParse OptionsParse(const std::vector<std::string>& a_rvszArgs) {
  SOptionsParse parse;
  SOptions& rOptions = parse.options;
  for (size_t i = 0; i < a_rvszArgs.size(); ++i) {
    std::string szArg = a_rvszArgs[i];
    std::string szValue;
    bool bInline = false;
    // Only long options are split, and only at the first equals sign: "--name=a=b" gives "--name"
    // and "a=b", while "-v=1" stays whole and ends as an unknown option.
    if (const size_t nEquals = szArg.find('='); szArg.rfind("--", 0) == 0 && nEquals != std::string::npos) {
      szValue = szArg.substr(nEquals + 1);
      szArg.resize(nEquals);
      bInline = true;
    }
    // Advancing i keeps the value from being parsed as an option in the next round. The next
    // argument is taken whatever it looks like, and an inline value may be empty, as in "--name=".
    auto value = [&]() -> bool {
      if (bInline) return true;
      if (i + 1 >= a_rvszArgs.size()) {
        parse.szError = szArg + " needs a value";
        return false;
      }
      szValue = a_rvszArgs[++i];
      return true;
    };
    // The value to store is a parameter because --no-gui clears its flag where the others set
    // theirs.
    auto flag = [&](bool& a_rbFlag, bool a_bValue) {
      if (bInline) {
        parse.szError = szArg + " takes no value";
        return false;
      }
      a_rbFlag = a_bValue;
      return true;
    };
    bool bOk = true;
    if (szArg == "--name") {
      bOk = value();
      if (bOk && szValue.empty()) {
        parse.szError = "--name needs a non-empty name";
        bOk = false;
      }
      rOptions.szName = szValue;
    } else if (szArg == "--in" || szArg == "--out") {
      bOk = value();
      if (bOk && !_PortPair(szValue, szArg == "--in" ? rOptions.vszIn : rOptions.vszOut)) {
        parse.szError = szArg + " needs two port names separated by a comma, such as system:capture_1,system:capture_2";
        bOk = false;
      }
    } else if (szArg == "--load") {
      bOk = value();
      // An empty value, as from "--load=", reads the same as the option not being given, since the
      // program tests the string for emptiness.
      rOptions.szLoad = szValue;
    } else if (szArg == "--state") {
      bOk = value();
      rOptions.szState = szValue;
    } else if (szArg == "--connect") {
      bOk = flag(rOptions.bConnect, true);
    } else if (szArg == "--no-gui") {
      bOk = flag(rOptions.bGui, false);
    } else if (szArg == "--verbose" || szArg == "-v") {
      bOk = flag(rOptions.bVerbose, true);
    } else if (szArg == "--help" || szArg == "-h") {
      bOk = flag(rOptions.bHelp, true);
    } else if (szArg == "--version") {
      bOk = flag(rOptions.bVersion, true);
    } else {
      // Quotes the argument as typed, because szArg has already lost any inline value.
      parse.szError = "unknown option " + a_rvszArgs[i];
      bOk = false;
    }
    if (!bOk) return parse;
  }
  // Checked after the loop so that the order of the options does not matter.
  if (rOptions.bConnect && (!rOptions.vszIn.empty() || !rOptions.vszOut.empty()))
    parse.szError = "--connect and --in/--out exclude each other";
  return parse;
}

}  // namespace Mavix::Jack
