// Makes the X11 editor the controller of every editor object in the module
// this is linked into. Runs when the module is loaded; it only installs a
// factory and touches no display.

#include "editor/x11/X11ViewController.h"

namespace {

[[maybe_unused]] const bool s_bInstalled = (Mavix::SetViewControllerFactory(&Mavix::X11ViewControllerCreate), true);

}  // namespace
