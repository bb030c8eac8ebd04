/*
 * Steps the vehicle controller by hand and rewrites the wheel springs from the wheel data each
 * step leaves behind. Awake records the springs before anything changes them. The first
 * FixedUpdate takes the controller over, and hasDisabledVehicleController then lets Update and
 * OnEnable forward to it. New springs are written after the controller's step, so they act on what
 * follows, not on the step just run.
 */
#include "game/vehicles/SuspensionLeech.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WheelCollider.h"
#include "game/framework/quality/QualityThingie.h"
#include "game/vehicles/physics/VehicleController.h"

using engine::Mathf;

// Looks the controller up on first use and keeps it; callers still have to handle null.
Tandrel::VehicleController* SuspensionLeech::Controller() {
  if (!m_controller) m_controller = GetComponent<Tandrel::VehicleController>();
  return m_controller.get();
}

void SuspensionLeech::Awake() { RecordInitialValues(); }

void SuspensionLeech::RecordInitialValues() {
  Tandrel::VehicleController* controller = Controller();
  // Recording only once keeps reshaped springs from replacing the originals. A wheel without a
  // collider gets default values, so the indices still match the wheels.
  if (gotInitialArrayValues || !controller) return;
  gotInitialArrayValues = true;
  originalSpringValues.clear();
  originalDampingValues.clear();
  originalTargetPositions.clear();
  for (const Tandrel::VehicleController::Wheel& wheel : controller->wheels) {
    const engine::WheelCollider* collider = wheel.wheelCollider.get();
    const engine::JointSpring spring = collider ? collider->suspensionSpring : engine::JointSpring();
    originalSpringValues.push_back(spring.spring);
    originalDampingValues.push_back(spring.damper);
    originalTargetPositions.push_back(spring.targetPosition);
  }
}

void SuspensionLeech::OnEnable() {
  // The controller stays off once this drives it, so the engine would never rebuild its wheel
  // records on a re-enable: run its enabling step here.
  if (!hasDisabledVehicleController) return;
  if (Tandrel::VehicleController* controller = Controller()) controller->OnEnable();
}

void SuspensionLeech::FixedUpdate() {
  Tandrel::VehicleController* controller = Controller();
  if (!controller) return;
  if (!hasDisabledVehicleController) {
    controller->SetEnabled(false);
    hasDisabledVehicleController = true;
  }
  controller->PublicFixedUpdate();
  if (QualityThingie::lowQuality) {
    // Starts false, so the first low-quality step shapes the springs and the next one skips.
    pie = !pie;
    if (!pie) return;
  }
  ShapeSprings();
}

void SuspensionLeech::Update() {
  // Until the first physics step the controller still runs its own Update; forwarding earlier
  // would run it twice in a frame.
  if (!hasDisabledVehicleController) return;
  if (Tandrel::VehicleController* controller = Controller()) controller->PublicUpdate();
}

void SuspensionLeech::ShapeSprings() {
  Tandrel::VehicleController* controller = Controller();
  const float g = -engine::Physics::gravity().y;
  for (Tandrel::VehicleController::WheelData& wd : controller->wheelData()) {
    engine::WheelCollider* collider = wd.collider;
    if (!collider) continue;
    const float travel = collider->suspensionDistance;
    // Travel is a divisor below; written this way the test also rejects NaN.
    if (!(travel > 0.0f)) continue;
    engine::JointSpring spring = collider->suspensionSpring;
    const float load = g * collider->sprungMass();  // N
    // The rest point from the load on the current spring; no spring, no rest point to move.
    float target = spring.targetPosition;
    const bool hasSpring = spring.spring > 0.0f && std::isfinite(spring.spring);
    if (useOriginalSuspensionFormula) {
      // A load of 4000 N on a 40000 N/m spring sinks 0.1 m, which is 0.5 of a 0.2 m travel.
      if (hasSpring) target = Mathf::Clamp01(load / spring.spring / travel);
      // With those numbers load / travel is 20000, so the stiffer 40000 stays.
      spring.spring = Mathf::Max(spring.spring, load / travel);
    } else {
      const float delta = wd.suspensionCompression - spring.targetPosition;
      // With both multipliers at 0.5, a curve value of 1 gives factor 1 and a value of 0 gives
      // 0.5.
      const float factor = springCurve.Evaluate(delta) * springPostMul + springPreMul;
      // Must come before the next assignment, since the rest point is worked out from the spring
      // still in force.
      if (hasSpring) target = Mathf::Clamp01(load / spring.spring / travel - targetPositionAdjust);
      spring.spring = load / travel * factor;
      if (debugValues) {
        const float damp = dampCurvel.Evaluate(delta) * dampingPostMul;
        const std::size_t i = static_cast<std::size_t>(&wd - controller->wheelData().data());
        const float recorded = i < originalDampingValues.size() ? originalDampingValues[i] : spring.damper;
        engine::Log::Info("vehicles", "Compressiondelta " + std::to_string(delta));
        engine::Log::Info("vehicles", "Spring " + std::to_string(springCurve.Evaluate(delta) * springPostMul) + " | " +
                                          std::to_string(factor));
        engine::Log::Info("vehicles", " Damp " + std::to_string(damp) + " | " +
                                          std::to_string(recorded * (damp + dampingPreMul)));
      }
    }
    // A spring that is not finite is dropped: the collider keeps its old stiffness and rest point.
    if (std::isfinite(spring.spring)) spring.targetPosition = target;
    else spring.spring = collider->suspensionSpring.spring;
    collider->suspensionSpring = spring;
  }
}
