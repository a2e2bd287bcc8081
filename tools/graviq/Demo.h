// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Graviq {

class CSession;

// graviq demo [FOLDER]: a synthetic stereo signal rendered through a built-in
// showcase setting (the command line's settings follow it), with the state
// and the response picture.
int CommandDemo(CSession& a_rSession);

}  // namespace Graviq
