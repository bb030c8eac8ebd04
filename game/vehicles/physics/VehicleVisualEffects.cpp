/*
 * Every frame copies the controller's steering onto the wheel model's local z angle and switches
 * the brake light object when the braking state flips.
 */
#include "game/vehicles/physics/VehicleVisualEffects.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/vehicles/physics/VehicleController.h"

namespace Tandrel {

void VehicleVisualEffects::OnEnable() { m_vehicle = GetComponent<VehicleController>(); }

void VehicleVisualEffects::Update() {
  const VehicleController* vehicle = m_vehicle.get();
  if (!vehicle) return;
  if (engine::Transform* wheel = steeringWheel.get()) {
    const float share = vehicle->maxSteerAngle > 0.0f ? vehicle->steerAngle() / vehicle->maxSteerAngle : 0.0f;
    engine::Vector3 angles = wheel->localEulerAngles();
    // The range runs lock to lock, so each side gets half: full positive steer with 420 degrees
    // gives -210.
    angles.z = -0.5f * degreesOfRotation * share;
    wheel->SetLocalEulerAngles(angles);
  }
  const bool brakes = vehicle->brakeInput > 0.5f || vehicle->handbrakeInput > 0.5f;
  if (brakes == m_prevBrakes) return;
  if (engine::SceneObject* lights = brakeLightObject.get()) lights->SetActive(brakes);
  m_prevBrakes = brakes;
}

}  // namespace Tandrel
