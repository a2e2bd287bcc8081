// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/vst24/AEffect.h"

class AudioEffect;

// The editor object a plug-in registers with its effect. The host reaches it
// through the editor opcodes; every operation has a harmless default.
class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* a_pEffect = nullptr) : effect(a_pEffect) {}
  virtual ~AEffEditor() = default;
  AEffEditor(const AEffEditor&) = delete;
  AEffEditor& operator=(const AEffEditor&) = delete;

  virtual AudioEffect* getEffect() { return effect; }
  virtual bool getRect(ERect** a_ppRect) {
    if (a_ppRect) *a_ppRect = nullptr;
    return false;
  }
  virtual bool open(void* a_pParent) {
    systemWindow = a_pParent;
    return false;
  }
  virtual void close() { systemWindow = nullptr; }
  virtual bool isOpen() { return systemWindow != nullptr; }
  virtual void idle() {}
  virtual void draw(ERect*) {}
  virtual bool onKeyDown(VstInt32, VstInt32, VstInt32) { return false; }
  virtual bool onKeyUp(VstInt32, VstInt32, VstInt32) { return false; }
  virtual bool onWheel(float) { return false; }
  virtual bool setKnobMode(VstInt32) { return false; }

 protected:
  AudioEffect* effect = nullptr;
  void* systemWindow = nullptr;
};
