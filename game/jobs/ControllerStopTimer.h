#pragma once
// ControllerStopTimer: the boarding hold. While time remains the player's vehicle is held still
// (the vehicle input and the navigation agent read DoStopController); the job manager sets the
// hold when a passenger boards or leaves.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class ControllerStopTimer : public engine::Behaviour {
  ENGINE_COMPONENT(ControllerStopTimer)

 public:
  /// Set on this timer's first frame, so the hold is known only from then on.
  static engine::Ref<ControllerStopTimer> self;

  float stopTimer = 0;  // s of hold left

  ControllerStopTimer() = default;

  /// Sets the hold when the timer exists.
  static void SetStopTime(float seconds);
  /// True while the timer exists and time remains.
  static bool DoStopController();

 protected:
  void Update() override;
};

inline engine::Ref<ControllerStopTimer> ControllerStopTimer::self;
