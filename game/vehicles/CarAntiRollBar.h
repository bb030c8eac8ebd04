#pragma once
// CarAntiRollBar: an anti-roll bar between two wheel colliders of one axle. Every physics step
// it pushes the more extended side down and the more compressed side up, in proportion to the
// difference of their extensions shaped by AntiRollBias.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/vehicles/physics/CommonTools.h"

namespace engine {
class Rigidbody;
class WheelCollider;
}  // namespace engine

class CarAntiRollBar : public engine::Behaviour {
  ENGINE_COMPONENT(CarAntiRollBar)

 public:
  engine::Ref<engine::WheelCollider> WheelL;
  engine::Ref<engine::WheelCollider> WheelR;
  float AntiRoll = 5000;  // N at a full difference
  float AntiRollFactor = 1;
  float AntiRollBias = 0.5f;  // 0..1; 0.5 is linear
  /// Where an airborne side's force goes: 0 nowhere, 1 the centre of mass, 2 the wheel.
  int StrictMode = 0;

  // Read-outs of the last step.
  float m_extensionL = 0;  // 0 compressed .. 1 extended or airborne
  float m_extensionR = 0;
  float m_antiRollForce = 0;  // N
  float m_antiRollRatio = 0;

  CarAntiRollBar() = default;

 protected:
  void FixedUpdate() override;

 private:
  float Extension(const engine::WheelCollider& wheel) const;
  void ApplySide(engine::Rigidbody& body, const engine::WheelCollider& wheel, float force) const;

  // Runtime state
  Tandrel::CommonTools::BiasLerpContext m_bias;
};
