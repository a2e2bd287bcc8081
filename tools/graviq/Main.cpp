// graviq: an offline VST 2.4 host for the Mavix Graviq equaliser.

#include <cstdio>
#include <exception>

#include "Batch.h"
#include "CommandLine.h"
#include "Demo.h"
#include "Interrupt.h"
#include "Params.h"
#include "Render.h"
#include "Response.h"
#include "Session.h"
#include "ToolError.h"
#include "Version.h"

int main(int a_nArgs, char** a_pszArgs) {
  using namespace Graviq;
  try {
    const SCommandLine sLine = CommandLineParse(a_nArgs, a_pszArgs);
    if (sLine.bHelp) {
      std::fputs(HelpText(sLine.szCommand).c_str(), stdout);
      return 0;
    }
    InterruptWatch();
    CSession cSession(sLine);
    if (sLine.bVersion) return CommandVersion(cSession);
    if (sLine.szCommand == "render") return sLine.szOutputFolder.empty() ? CommandRender(cSession) : CommandBatch(cSession);
    if (sLine.szCommand == "params") return CommandParams(cSession);
    if (sLine.szCommand == "state") return CommandState(cSession);
    if (sLine.szCommand == "response") return CommandResponse(cSession);
    return CommandDemo(cSession);
  } catch (CToolError const& rError) {
    std::fprintf(stderr, "graviq: %s\n", rError.what());
    return rError.Status();
  } catch (std::exception const& rError) {
    std::fprintf(stderr, "graviq: %s\n", rError.what());
    return kExitFailure;
  }
}
