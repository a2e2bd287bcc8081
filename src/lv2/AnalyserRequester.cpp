// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/AnalyserRequester.h"

#include "lv2/PortModel.h"

namespace Mavix::LV2 {

void CAnalyserRequester::Renew(std::chrono::steady_clock::time_point a_now) {
  // The first call finds no earlier send and goes through; later, a call 499 ms after a send
  // returns, one at 500 ms sends.
  if (_lastSent && a_now - *_lastSent < RENEW_PERIOD) return;
  _lastSent = a_now;
  const LV2_Atom_Object request = AnalyserRequest(_rUrids);
  _fnWrite(_pController, PORT_ANALYSER_REQUEST, sizeof request, _rUrids.atomEventTransfer, &request);
}

}  // namespace Mavix::LV2
