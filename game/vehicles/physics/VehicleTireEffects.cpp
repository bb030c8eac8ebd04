/*
 * Each frame every wheel gets a mark pass and then a particle pass, both reading the controller's
 * wheel data and sharing one per-wheel record matched by index. The mark pass chains each mark to
 * the index returned for the previous one. The particle pass builds up slip time, which scales the
 * particles and also answers whether the tyres are skidding. Enabling has to come first, since it
 * finds the controller and switches on its extended tyre data.
 */
#include "game/vehicles/physics/VehicleTireEffects.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicles/physics/GroundMaterial.h"
#include "game/vehicles/physics/TireMarksRenderer.h"
#include "game/vehicles/physics/TireParticleEmitter.h"
#include "game/vehicles/physics/VehicleController.h"

using engine::Mathf;
using engine::Vector3;

namespace Tandrel {

void VehicleTireEffects::OnEnable() {
  m_vehicle = GetComponent<VehicleController>();
  if (VehicleController* vehicle = m_vehicle.get())
    vehicle->computeExtendedTireData = true;
  else
    engine::Log::Warning("vehicles", name() + ": no VehicleController beside the tyre effects");
}

bool VehicleTireEffects::IsTiresSkidding() const {
  return std::any_of(m_fxData.begin(), m_fxData.end(), [](const TireFxData& fx) { return fx.slipTime > 0.0f; });
}

float VehicleTireEffects::SlipRatio(float combinedTireSlip) const {
  // Equal limits would divide by zero, so they count as no skid. With limits of 1 and 5, a
  // combined slip of 3 gives (3 - 1) / (5 - 1) = 0.5.
  if (maxSlip == minSlip) return 0.0f;
  return Mathf::Clamp01((combinedTireSlip - minSlip) / (maxSlip - minSlip));
}

void VehicleTireEffects::Update() {
  const VehicleController* vehicle = m_vehicle.get();
  if (!vehicle) return;
  const std::size_t wheels = vehicle->wheelData().size();
  // A new wheel set restarts every strip and particle timer.
  if (wheels != m_fxData.size()) m_fxData.assign(wheels, TireFxData());
  for (std::size_t i = 0; i < wheels; ++i) {
    UpdateMarks(i, m_fxData[i]);
    UpdateParticles(i, m_fxData[i]);
  }
}

void VehicleTireEffects::UpdateMarks(std::size_t wheel, TireFxData& fx) {
  const VehicleController::WheelData& wd = m_vehicle->wheelData()[wheel];
  const float dt = engine::Time::deltaTime();
  // Only a running strip on the ground waits for the interval. At 0.02 s and frames of 0.008 s,
  // three frames add up to 0.024 and the fourth lays the mark.
  if (fx.lastMarksIndex != -1 && wd.grounded && fx.marksDelta < updateInterval) {
    fx.marksDelta += dt;
    return;
  }
  // With nothing built up, as at the start of a strip, the frame time stands in.
  const float delta = fx.marksDelta != 0.0f ? fx.marksDelta : dt;
  fx.marksDelta = 0.0f;

  // Marks on a moving body would stay behind in the air when it moved.
  if (!wd.grounded || !wd.collider || (wd.hit.collider && wd.hit.collider->attachedRigidbody())) {
    fx.lastMarksIndex = -1;
    return;
  }
  TireMarksRenderer* renderer = wd.groundMaterial ? wd.groundMaterial->marksRenderer.get() : nullptr;
  // A mark index belongs to the renderer that returned it, so a change of renderer starts a new
  // strip.
  if (renderer != fx.lastRenderer.get()) {
    fx.lastRenderer = renderer;
    fx.lastMarksIndex = -1;
  }
  if (!renderer) return;

  const float pressure = Mathf::Clamp01(intensity * wd.downforceRatio * 0.5f);
  const float skid = SlipRatio(wd.combinedTireSlip);
  const engine::Transform* frame = wd.collider->transform();
  // The contact point is corrected sideways by the collider's centre offset, then moved along the
  // wheel's velocity by the time since the last mark.
  const Vector3 position = wd.hit.point - frame->right() * wd.collider->center.x + wd.velocity * delta;
  fx.lastMarksIndex = renderer->AddMark(position, wd.hit.normal, pressure, skid, tireWidth, fx.lastMarksIndex);
}

void VehicleTireEffects::UpdateParticles(std::size_t wheel, TireFxData& fx) {
  const VehicleController::WheelData& wd = m_vehicle->wheelData()[wheel];
  const float dt = engine::Time::deltaTime();
  // Used where no particles can be raised, so slip time still runs out in the air or on ground
  // without an emitter.
  auto decay = [&] { fx.slipTime = std::max(0.0f, fx.slipTime - dt); };
  if (!wd.grounded || !wd.collider) {
    fx.lastParticleTime = -1.0f;
    decay();
    return;
  }
  TireParticleEmitter* emitter = wd.groundMaterial ? wd.groundMaterial->particleEmitter.get() : nullptr;
  if (emitter != fx.lastEmitter.get()) {
    fx.lastEmitter = emitter;
    fx.lastParticleTime = -1.0f;
  }
  if (!emitter) {
    decay();
    return;
  }

  const float pressure = Mathf::Clamp01(wd.downforceRatio);
  const float slipRatio = SlipRatio(wd.combinedTireSlip);
  // Slip time grows by slip and load in this one mode and otherwise falls in real time: a slip
  // ratio of 0.5 at full pressure adds half a second per second.
  if (slipRatio > 0.0f && emitter->mode == TireParticleEmitter::Mode::PressureAndSkid)
    fx.slipTime += slipRatio * pressure * dt;
  else
    fx.slipTime -= dt;
  fx.slipTime = Mathf::Clamp(fx.slipTime, 0.0f, limitIntensityTime);

  const float range = maxIntensityTime - minIntensityTime;
  // With times of 0.5 and 6, a slip time of 3.25 s gives 2.75 / 5.5 = 0.5.
  const float intensityRatio = range != 0.0f ? Mathf::Clamp01((fx.slipTime - minIntensityTime) / range) : 0.0f;
  const engine::Transform* frame = wd.collider->transform();
  const Vector3 position =
      wd.hit.point + frame->up() * (tireWidth * 0.5f) + engine::Random::insideUnitSphere() * tireWidth;
  fx.lastParticleTime = emitter->EmitParticle(position, wd.velocity, frame->forward() * wd.tireSlip.y, pressure,
                                              slipRatio * intensityRatio, fx.lastParticleTime);
}

}  // namespace Tandrel
