/*
 * Each physics step measures how far both suspensions are extended, shapes the difference into one
 * force and applies it with opposite signs to the two sides of the shared body. A missing wheel or
 * body skips the step, leaving the read-outs at their last values.
 */
#include "game/vehicles/CarAntiRollBar.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

using engine::Vector3;

float CarAntiRollBar::Extension(const engine::WheelCollider& wheel) const {
  engine::WheelHit hit;
  if (!wheel.GetGroundHit(hit) || !(wheel.suspensionDistance > 0.0f)) return 1.0f;
  // For a contact 0.4 m below the wheel centre, a 0.3 m radius and 0.2 m of travel, this gives
  // (0.4 - 0.3) / 0.2 = 0.5.
  const Vector3 local = wheel.transform()->InverseTransformPoint(hit.point) - wheel.center;
  return (-local.y - wheel.radius) / wheel.suspensionDistance;
}

void CarAntiRollBar::ApplySide(engine::Rigidbody& body, const engine::WheelCollider& wheel, float force) const {
  const Vector3 push = wheel.transform()->up() * force;
  if (!std::isfinite(force) || force == 0.0f) return;
  if (wheel.isGrounded()) body.AddForceAtPosition(push, wheel.transform()->position());
  else if (StrictMode == 1) body.AddForceAtPosition(push, body.worldCenterOfMass());
  else if (StrictMode == 2) body.AddForceAtPosition(push, wheel.transform()->position());
}

void CarAntiRollBar::FixedUpdate() {
  const engine::WheelCollider* left = WheelL.get();
  const engine::WheelCollider* right = WheelR.get();
  if (!left || !right) return;
  engine::Rigidbody* body = left->attachedRigidbody();
  if (!body) return;

  m_extensionL = Extension(*left);
  m_extensionR = Extension(*right);
  // Odd in the difference: the sign says which side is the more extended.
  m_antiRollRatio = Tandrel::CommonTools::BiasedLerp(m_extensionL - m_extensionR, AntiRollBias, m_bias);
  m_antiRollForce = m_antiRollRatio * AntiRoll * AntiRollFactor;

  // With the left side more extended the force is positive, so the minus sign pushes that side
  // down.
  ApplySide(*body, *left, -m_antiRollForce);
  ApplySide(*body, *right, m_antiRollForce);
}
