#pragma once
// ControllerStopTimer: the boarding hold. While time remains the player's vehicle is held
// still. Declared with the members the vehicles read; the countdown comes with the job
// manager's own work.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class ControllerStopTimer : public engine::Behaviour {
  ENGINE_COMPONENT(ControllerStopTimer)

 public:
  static engine::Ref<ControllerStopTimer> self;

  float stopTimer = 0;  // s

  ControllerStopTimer() = default;

  /// Sets the hold when the timer exists.
  static void SetStopTime(float seconds);
  /// True while the timer exists and time remains.
  static bool DoStopController();
};

inline engine::Ref<ControllerStopTimer> ControllerStopTimer::self;
