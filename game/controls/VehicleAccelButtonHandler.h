#pragma once
// VehicleAccelButtonHandler: one on-screen pedal, steering, lean or handbrake button. A press
// writes its value to the touch axis of its kind (or the touch handbrake), a release writes 0.

#include "engine/core/Behaviour.h"
#include "engine/ui/UIEventReceiver.h"

class VehicleAccelButtonHandler : public engine::Behaviour, public engine::UIEventReceiver {
  ENGINE_COMPONENT(VehicleAccelButtonHandler)

 public:
  enum class Type { Accelerator = 0, Break = 1, LeftTurn = 2, RightTurn = 3, LeanForward = 4, LeanBackward = 5, Handbrake = 6 };

  // --- Scene data -----------------------------------------------------------------------------
  Type ButtonType = Type::Accelerator;

  VehicleAccelButtonHandler() = default;

  /// True when pressed, false when released. The release of either button of a pair zeroes the
  /// shared axis, even while the other is held.
  void OnPress(bool IsDown) override;
};
