#pragma once
// Joystick_NGUI: the on-screen joystick. Declared with the member the framework calls.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class Joystick_NGUI : public engine::Behaviour {
  ENGINE_COMPONENT(Joystick_NGUI)

 public:
  /// The enabled joystick: set when enabled and none is set, cleared when disabled.
  static engine::Ref<Joystick_NGUI> Instance;

  Joystick_NGUI() = default;

  /// Re-centres the stick. Not built yet: does nothing.
  virtual void ResetPosition() {}

 protected:
  void OnEnable() override {
    if (!Instance) Instance = this;
  }
  void OnDisable() override {
    if (Instance.get() == this) Instance = nullptr;
  }
};

inline engine::Ref<Joystick_NGUI> Joystick_NGUI::Instance;
