#pragma once
// WaterCollisionHandler: the water hazard on a player vehicle, beside its rigid body. Water is
// made of trigger volumes tagged "Water". Driving in slows the vehicle to a wading speed with a
// splash; staying in drags it, and after half a second of play the engine floods and the game
// puts the vehicle back on the nearest restore point. Volumes may overlap: the vehicle is dry
// again only once it has left the last one.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

class WaterCollisionHandler : public engine::Behaviour {
  ENGINE_COMPONENT(WaterCollisionHandler)

 public:
  /// m/s: entering faster than this leaves the vehicle at this speed.
  static constexpr float kWadingSpeed = 5;

  /// The vehicle's body, found on the same object when created.
  engine::Ref<engine::Rigidbody> SelfRigidbody;
  /// Flooding progress, 0 to 1.
  float EngineHydroLockPercent = 0;

  WaterCollisionHandler() = default;

  bool IsTouchingWater() const { return m_isTouchingWater; }
  /// The loss has been reported for this immersion.
  bool HasScriptTriggered() const { return m_hasScriptTriggered; }

  /// The entry reaction: the speed cap and the splash.
  void OnWaterCollisionEnter();
  /// Dry again: every value reset, drag and angular drag 0. Also ends an immersion that a
  /// teleport left behind.
  void VehicleResetWaterState();
  void OnWaterCollisionExit() { VehicleResetWaterState(); }

 protected:
  void Awake() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

 private:
  // Runtime state
  bool m_isTouchingWater = false;
  bool m_hasScriptTriggered = false;
  /// One entry per overlap the physics reported with a water volume (a vehicle of several
  /// colliders overlaps one volume several times).
  std::vector<engine::Ref<engine::Collider>> m_overlaps;
};
