#pragma once
// AccelerometerManager: tilt steering. Declared with the members the framework calls.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class AccelerometerManager : public engine::Behaviour {
  ENGINE_COMPONENT(AccelerometerManager)

 public:
  /// The last one created.
  static engine::Ref<AccelerometerManager> Instance;

  AccelerometerManager() = default;

  // Virtual so tests can record the call.
  /// Takes the current device tilt as level. Not built yet: does nothing.
  virtual void SetCalibrationAngle() {}

 protected:
  void Awake() override { Instance = this; }
};

inline engine::Ref<AccelerometerManager> AccelerometerManager::Instance;
