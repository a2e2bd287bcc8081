// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Graviq {

class CSession;

// graviq params: the table a host shows after the settings.
int CommandParams(CSession& a_rSession);
// graviq state OUT: the state after the settings as a textual patch.
int CommandState(CSession& a_rSession);

}  // namespace Graviq
