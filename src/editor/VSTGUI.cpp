// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/VSTGUI.h"

#include <cstdint>

#include "editor/Plugin.h"
#include "editor/PluginViewController.h"
#include "editor/StringObject.h"
#include "shell/VSTDSP.h"

namespace Mavix {

namespace {

// The rectangle's edges are 16-bit: only the low 16 bits of a size count.
VstInt16 _Low16(int32_t a_n) { return static_cast<VstInt16>(static_cast<uint16_t>(a_n)); }

}  // namespace

CVSTGUI::CVSTGUI(AudioEffect* a_pEffect) : AEffEditor(a_pEffect) {}

// The controller hears DeInit before anything of the editor object goes, and
// from then on leaves the bridge alone: the instance is already being torn down.
CVSTGUI::~CVSTGUI() {
  if (_piViewController) _piViewController->DeInit();
  _szProgramName.clear();
  _piViewController.reset();
}

void CVSTGUI::Init() {
  auto piPlugin = std::make_shared<CPlugin>();
  piPlugin->setDSP(static_cast<CVSTDSP*>(effect));
  _wpPlugin = piPlugin;
  _piViewController = ViewControllerCreate();
  if (_piViewController) _piViewController->Init(piPlugin);
  // The size is left until the host asks: finding it may mean asking the X
  // server for the screen's resolution, and a host scanning plug-ins may have none.
  _rect.top = 0;
  _rect.left = 0;
  // From here on the controller alone keeps the bridge alive.
  piPlugin.reset();
}

void CVSTGUI::_RectRefresh() {
  if (!_piViewController) return;
  _rect.right = _Low16(_piViewController->Width());
  _rect.bottom = _Low16(_piViewController->Height());
}

// The size is asked anew every time: the controller may change it whenever it likes.
bool CVSTGUI::getRect(ERect** a_ppRect) {
  if (!a_ppRect) return false;
  _RectRefresh();
  *a_ppRect = &_rect;
  return true;
}

bool CVSTGUI::open(void* a_pParent) {
  systemWindow = a_pParent;
  if (_piViewController) _piViewController->ParentAttach(a_pParent);
  return true;
}

// The controller stays alive: the next open attaches the same one again.
void CVSTGUI::close() {
  if (_piViewController) _piViewController->ParentDetach();
  systemWindow = nullptr;
}

void CVSTGUI::idle() {
  if (_piViewController) _piViewController->Idle();
}

// A controller that answers with no text leaves the header as it was.
StrA CVSTGUI::OnTXPExport(const StrA& a_rszText, bool a_bIsPreset) {
  if (!_piViewController) return a_rszText;
  std::optional<StrA> szAnswer = _piViewController->OnTXPExport(ToStringObject(a_rszText), a_bIsPreset);
  return szAnswer ? std::move(*szAnswer) : a_rszText;
}

void CVSTGUI::OnTXPApply(const StrA& a_rszText, bool a_bIsPreset) {
  if (_piViewController) _piViewController->OnTXPApply(ToStringObject(a_rszText), a_bIsPreset);
}

}  // namespace Mavix
