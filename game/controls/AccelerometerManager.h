#pragma once
// AccelerometerManager: tilt steering. Declared with the member the framework calls.

#include "engine/core/Behaviour.h"

class AccelerometerManager : public engine::Behaviour {
  ENGINE_COMPONENT(AccelerometerManager)

 public:
  AccelerometerManager() = default;

  /// Takes the current device tilt as level. Not built yet: does nothing.
  static void SetCalibrationAngle() {}
};
