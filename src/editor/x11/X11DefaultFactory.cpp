// Makes the X11 editor the controller of every editor object in the module
// this is linked into. Runs when the module is loaded; it only installs a
// factory and touches no display.

#include <dlfcn.h>

#include "editor/x11/X11ViewController.h"

namespace {

// pixman, which cairo draws with, builds tables when it is loaded and never
// frees them, so every unload of the module would lose them. Hosts load and
// unload plug-ins many times (scanning, reopening projects): keep pixman
// loaded for the life of the process instead. Our own module still unloads.
void _PixmanPin() {
  if (void* pPixman = dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
    dlclose(pPixman);
}

[[maybe_unused]] const bool s_bInstalled =
    (_PixmanPin(), Mavix::SetViewControllerFactory(&Mavix::X11ViewControllerCreate), true);

}  // namespace
