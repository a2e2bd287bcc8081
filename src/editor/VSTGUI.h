#pragma once

#include <memory>

#include "foundation/Str.h"
#include "platform/vst24/AEffEditor.h"

namespace Mavix {

class CPluginViewController;

// The editor object: created with the instance, it owns the view controller,
// attaches it to the host's window on request, relays textual patches to it
// and holds the host's program name.
class CVSTGUI : public AEffEditor {
 public:
  explicit CVSTGUI(AudioEffect* a_pEffect);
  ~CVSTGUI() override;

  void Init();

  bool getRect(ERect** a_ppRect) override;
  bool open(void* a_pParent) override;
  void close() override;
  void idle() override;

  const StrA& ProgramNameGet() const { return _szProgramName; }
  void ProgramNameSet(const StrA& a_rszName) { _szProgramName = a_rszName; }

  StrA OnTXPExport(const StrA& a_rszText, bool a_bIsPreset);
  void OnTXPApply(const StrA& a_rszText, bool a_bIsPreset);

 private:
  ERect _rect{};
  std::shared_ptr<CPluginViewController> _piViewController;
  StrA _szProgramName;
};

}  // namespace Mavix
