// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lv2/ui/ui.h>

#include <chrono>
#include <optional>

#include "lv2/AnalyserProtocol.h"

namespace Mavix::LV2 {

// The UI's request for frames, sent through the host's write function to
// the request port and renewed every half second while the UI lives. A host
// that drops the last message, or shows several UIs, therefore leaves the
// DSP sending no longer than a request holds after the last UI went.
class CAnalyserRequester {
 public:
  static constexpr std::chrono::milliseconds RENEW_PERIOD{500};

  CAnalyserRequester(const SAnalyserUrids& a_rUrids, LV2UI_Write_Function a_fnWrite, LV2UI_Controller a_pController)
      : _rUrids(a_rUrids), _fnWrite(a_fnWrite), _pController(a_pController) {}

  // Sends a request when none went yet or the last is a period old.
  void Renew(std::chrono::steady_clock::time_point a_now);

 private:
  const SAnalyserUrids& _rUrids;
  LV2UI_Write_Function _fnWrite;
  LV2UI_Controller _pController;
  std::optional<std::chrono::steady_clock::time_point> _lastSent;
};

}  // namespace Mavix::LV2
