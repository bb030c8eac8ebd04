#pragma once
// AccelerometerManager: tilt steering. Smooths the device acceleration, turns it by the pose
// taken at calibration, and while tilt is the control method in play writes its x component
// to "Horizontal_TouchInput".

#include "engine/core/Ref.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "game/framework/MonoBase.h"

class AccelerometerManager : public MonoBase {
  ENGINE_COMPONENT(AccelerometerManager)

 public:
  /// The last one created.
  static engine::Ref<AccelerometerManager> Instance;

  // --- Scene data -----------------------------------------------------------------------------
  /// Share of the gap to the new reading closed per second of real time.
  float LerpSpeed = 20;

  // --- Runtime state --------------------------------------------------------------------------
  /// Inverse of the pose taken at calibration; zero (tilt reads 0) until the first one.
  engine::Matrix4x4 CalibrationMatrix = engine::Matrix4x4::zero;

  AccelerometerManager() = default;

  /// The smoothed acceleration, in g.
  engine::Vector3 RawSmoothedAngle() const { return m_rawSmoothedAngle; }

  // Virtual so tests can record the call.
  /// Takes the current device tilt as level.
  virtual void SetCalibrationAngle();
  /// The calibrated, smoothed tilt; DoInstant jumps straight to the current reading.
  engine::Vector3 GetAngle(bool DoInstant);

 protected:
  void Awake() override { Instance = this; }
  void Update() override;

 private:
  engine::Vector3 m_rawSmoothedAngle;
};

inline engine::Ref<AccelerometerManager> AccelerometerManager::Instance;
