// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Graviq {

class CSession;

// graviq render -o OUTDIR IN...: every input rendered with the same settings
// into OUTDIR under its own name, by as many workers as cores (or -j), each
// with its own plug-in instance. A file that fails is reported and the others
// go on; the status is non-zero when any failed.
int CommandBatch(CSession& a_rSession);

}  // namespace Graviq
