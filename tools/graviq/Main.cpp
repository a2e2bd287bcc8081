// SPDX-License-Identifier: GPL-3.0-or-later
// graviq: an offline VST 2.4 host for the Mavix Graviq equaliser.

#include <cstdio>
#include <exception>

#include "CommandLine.h"
#include "CommandTable.h"
#include "Interrupt.h"
#include "Session.h"
#include "ToolError.h"
#include "Version.h"

// Settles help and version requests before any CSession exists, and otherwise runs the chosen
// command on a fresh session. Exceptions end here as one line on standard error: a CToolError
// supplies its own exit status, other standard exceptions give kExitFailure.
int main(int a_nArgs, char** a_pszArgs) {
  using namespace Graviq;
  try {
    const SCommandLine line = CommandLineParse(a_nArgs, a_pszArgs);
    if (line.bHelp) {
      std::fputs(HelpText(line.szCommand).c_str(), stdout);
      return 0;
    }
    InterruptWatch();
    if (line.bVersion) return CommandVersion(line);
    CSession session(line);
    return line.pCommand->fnRun(session);
  } catch (CToolError const& rError) {
    std::fprintf(stderr, "graviq: %s\n", rError.what());
    return rError.Status();
  } catch (std::exception const& rError) {
    std::fprintf(stderr, "graviq: %s\n", rError.what());
    return kExitFailure;
  }
}
