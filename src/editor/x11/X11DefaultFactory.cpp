// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the X11 editor the controller of every editor object in the module
// this is linked into. Runs when the module is loaded; it only installs a
// factory and touches no display.

#include <dlfcn.h>

#include "editor/x11/X11ViewController.h"

namespace {

// cairo and the libraries it draws with (pixman, fontconfig) build tables and
// caches that they never free, so every unload of the module would lose them.
// Hosts load and unload plug-ins many times (scanning, reopening projects):
// keep cairo, and with it its dependencies, loaded for the life of the
// process instead. Our own module still unloads.
void _CairoPin() {
  if (void* pCairo = dlopen("libcairo.so.2", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
    dlclose(pCairo);
}

[[maybe_unused]] const bool s_bInstalled =
    (_CairoPin(), Mavix::SetViewControllerFactory(&Mavix::X11ViewControllerCreate), true);

}  // namespace
