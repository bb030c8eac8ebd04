/*
 * Handles what happens to one traffic car: contacts, damage with its effects, hazard lights, and
 * the change from following a lane to being moved by physics. Setup has to run first, since it
 * supplies the body, the lane record and the original materials. Hits lower VehicleHealth, and
 * UpdateVehicleStatus turns that one value into smoke, fire and finally destruction. A hit can
 * also clear the lane record's IsOnRoad flag, after which TrafficAIUpdate drives the car along a
 * path if the manager is set to rejoin. Once destroyed, the car ignores contacts and weapon hits
 * until ResetVehicle.
 */
#include "game/world/AICarHandler.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/vehicles/VehicleManager.h"
#include "game/world/TrafficLaneManager.h"
#include "game/world/VehicleTrafficData.h"

using engine::Mathf;
using engine::Vector3;

namespace {
constexpr const char* kTag = "world";
// Contacts closer together than this are one impact.
constexpr float kImpactInterval = 0.1f;
constexpr float kSparkSpeed = 10;    // m/s of relative speed for a spark
constexpr float kBigHitSpeed = 30;   // m/s for the big hit sound
constexpr float kBurnRate = 0.05f;   // health lost per second while burning
constexpr float kSmokeHealth = 0.75f;
// Lies below zero so that a car burns before it blows up: from 0, at 0.05 per second, that takes
// 10 s.
constexpr float kExplodeHealth = -0.5f;

engine::ParticleSystem* ParticlesOf(engine::SceneObject* o) {
  return o ? o->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
}
}  // namespace

engine::Rigidbody* AICarHandler::SelfRigidbody() const { return m_body.get(); }

void AICarHandler::Setup(engine::Rigidbody* NewRigidbody, std::shared_ptr<VehicleTrafficData> NewVehicleData,
                         engine::Transform* NewHazardsOffTransform, engine::Transform* NewHazardsOnTransform) {
  m_body = NewRigidbody;
  m_vehicleData = std::move(NewVehicleData);
  HazardsActiveTransform = NewHazardsOnTransform;
  HazardsDisabledTrasform = NewHazardsOffTransform;
  // The unlit model's own place is the visible spot for both models. Blinking swaps which one
  // stands there and which is parked at HazardsDisabledPos.
  HazardsActivePos = NewHazardsOffTransform ? NewHazardsOffTransform->localPosition() : Vector3::zero;
  // Counting from zero means contacts in the first 0.1 s after setup are ignored.
  TimeSinceLastImpact = 0;
  // Cleared so that a repeated setup does not append. Empty wheel slots still get an entry, which
  // keeps each list aligned with its wheels by index.
  Config.FrontWheelsInitalRotations.clear();
  Config.RearWheelsInitialRotations.clear();
  for (const auto& wheel : Config.FrontWheels)
    Config.FrontWheelsInitalRotations.push_back(wheel ? wheel->transform()->localEulerAngles() : Vector3::zero);
  for (const auto& wheel : Config.RearWheels)
    Config.RearWheelsInitialRotations.push_back(wheel ? wheel->transform()->localEulerAngles() : Vector3::zero);
  // The configured value is an offset added to the body's current centre of mass, not a
  // replacement for it.
  if (engine::Rigidbody* body = m_body.get()) body->SetCenterOfMass(body->centerOfMass() + Config.CenterOfMass);
  // Kept so that ResetVehicle can undo the burnt look.
  if (engine::Renderer* renderer = VehicleBodyRenderer.get()) m_bodyMaterials = renderer->sharedMaterials;
  UpdateVehicleStatus();
}

// --- Hazard lights ----------------------------------------------------------------------------
void AICarHandler::SetHazardsActive(bool WantActive) {
  // While the lights are hidden a request is dropped, not stored, so IsHazardsActive keeps its
  // earlier value.
  if (hazardsHidden) return;
  IsHazardsActive = WantActive;
  HazardsCurrentlyActive = WantActive;
  // Restarts the blink, so the new state holds for a full second before the first flip.
  TimeSinceHazardsChanged = 0;
  if (engine::Transform* lit = HazardsActiveTransform.get())
    lit->SetLocalPosition(WantActive ? HazardsActivePos : HazardsDisabledPos);
  if (engine::Transform* unlit = HazardsDisabledTrasform.get())
    unlit->SetLocalPosition(WantActive ? HazardsDisabledPos : HazardsActivePos);
}

void AICarHandler::HideHazards() {
  hazardsHidden = true;
  if (engine::Transform* lit = HazardsActiveTransform.get()) lit->sceneObject()->SetActive(false);
  if (engine::Transform* unlit = HazardsDisabledTrasform.get()) unlit->sceneObject()->SetActive(false);
}

void AICarHandler::UnHideHazards() { hazardsHidden = false; }

void AICarHandler::BlinkHazards(float dt) {
  if (!IsHazardsActive) return;
  TimeSinceHazardsChanged += dt;
  // One flip per second makes a full on and off cycle of about two seconds.
  if (TimeSinceHazardsChanged < 1) return;
  TimeSinceHazardsChanged = 0;
  HazardsCurrentlyActive = !HazardsCurrentlyActive;
  if (engine::Transform* lit = HazardsActiveTransform.get())
    lit->SetLocalPosition(HazardsCurrentlyActive ? HazardsActivePos : HazardsDisabledPos);
  if (engine::Transform* unlit = HazardsDisabledTrasform.get())
    unlit->SetLocalPosition(HazardsCurrentlyActive ? HazardsDisabledPos : HazardsActivePos);
}

// --- Damage -----------------------------------------------------------------------------------
engine::SceneObject* AICarHandler::MakeEffect(engine::SceneObject* effectTemplate, Vector3 localPosition,
                                              Vector3 localEuler, bool asChild) {
  // A child effect gets a local place on the car. A free one takes the car's current pose and
  // ignores both local arguments.
  engine::SceneObject* effect = asChild ? scene().Instantiate(effectTemplate, transform())
                                        : scene().Instantiate(effectTemplate, transform()->position(),
                                                              transform()->rotation());
  if (effect && asChild) {
    effect->transform()->SetLocalPosition(localPosition);
    effect->transform()->SetLocalEulerAngles(localEuler);
    effect->transform()->SetLocalScale(Vector3::one);
  }
  if (engine::ParticleSystem* particles = ParticlesOf(effect)) particles->Play(true);
  return effect;
}

// Each effect is created once and later calls only refresh its strength, so this can run every
// frame while the car burns.
void AICarHandler::UpdateVehicleStatus() {
  if (IsDestroyed) return;
  TrafficLaneManager* manager = TrafficLaneManager::Instance.get();
  if (VehicleHealth <= kSmokeHealth && manager && manager->SmokeParticlesTemplate) {
    if (!SmokeParticles) SmokeParticles = MakeEffect(manager->SmokeParticlesTemplate.get(), {0, 0, 2.75f}, {0, 180, 0}, true);
    if (engine::ParticleSystem* smoke = ParticlesOf(SmokeParticles.get())) {
      // At health 0.5 this gives one particle per second and a grey of 1 - 0.5 * 0.5 = 0.75. The
      // grey stops at 0.5 once health reaches zero, while the rate keeps rising.
      smoke->emission.rateOverTime = (1 - VehicleHealth) * 2;
      const float g = 1 - 0.5f * Mathf::Clamp01(1 - VehicleHealth);
      smoke->main.startColor = engine::Color(g, g, g, 1);
    }
  }
  if (VehicleHealth <= 0 && manager && manager->FireParticlesTemplate) {
    if (!FireParticles) FireParticles = MakeEffect(manager->FireParticlesTemplate.get(), {0, 1.5f, 2.75f}, {-90, 180, 0}, true);
    if (engine::AudioSource* burning = BurningAudioSource.get()) {
      if (!burning->isPlaying()) burning->Play();
      burning->volume = 1 - VehicleHealth;
    }
    // The rate is 5 at zero health and 7.5 at the explosion limit of -0.5.
    if (engine::ParticleSystem* fire = ParticlesOf(FireParticles.get())) fire->emission.rateOverTime = (1 - VehicleHealth) * 5;
  }
  // Destruction goes ahead even without a manager or an explosion template; only the blast is left
  // out then.
  if (VehicleHealth <= kExplodeHealth) {
    if (manager && manager->ExplosionParticlesTemplate && !Explosion)
      Explosion = MakeEffect(manager->ExplosionParticlesTemplate.get(), Vector3::zero, Vector3::zero, false);
    OnVehicleDestroyed();
  }
}

void AICarHandler::OnVehicleDestroyed() {
  // Makes later status updates return at once, so a car is destroyed once until it is reset.
  IsDestroyed = true;
  TrafficLaneManager* manager = TrafficLaneManager::Instance.get();
  engine::Renderer* renderer = VehicleBodyRenderer.get();
  // Every material slot gets the burnt material. This is skipped when no originals were stored,
  // since ResetVehicle could not put them back.
  if (renderer && !m_bodyMaterials.empty() && manager && manager->BurntMaterial)
    renderer->SetMaterials(std::vector<std::shared_ptr<engine::Material>>(renderer->sharedMaterials.size(),
                                                                          manager->BurntMaterial));
  // A burnt-out car stands where it burnt, whatever mode put it off its lane.
  BrakeAllWheels(Config.ForceAmount);
}

// The amount is in percent of full health, so 25 takes off 0.25. Unlike a weapon hit, this leaves
// the car on its lane.
void AICarHandler::DamageVehicle(float DamageAmount) {
  VehicleHealth -= DamageAmount / 100;
  UpdateVehicleStatus();
}

void AICarHandler::OnWeaponAttack(float Damage) {
  if (IsDestroyed) return;
  // Weapon damage counts five times: 4 costs 4 * 5 / 100 = 0.2 of health.
  VehicleHealth -= Damage * 5 / 100;
  UpdateVehicleStatus();
  // Does nothing if the status update just destroyed the car.
  DetachVehicleFromRails();
}

void AICarHandler::ResetVehicle() {
  // Has to come before IsDestroyed is cleared below, since only a burnt car needs its materials
  // back.
  if (IsDestroyed && !m_bodyMaterials.empty())
    if (engine::Renderer* renderer = VehicleBodyRenderer.get()) renderer->SetMaterials(m_bodyMaterials);
  VehicleHealth = 1;
  IsDestroyed = false;
  SetHazardsActive(false);
  for (engine::Ref<engine::SceneObject>* effect : {&SmokeParticles, &FireParticles, &Explosion}) {
    // The reference is emptied along with the object, so the next damage can create the effect
    // afresh.
    if (engine::SceneObject* o = effect->get()) scene().Destroy(o);
    *effect = nullptr;
  }
  if (engine::AudioSource* burning = BurningAudioSource.get()) burning->Stop();
  // Releases the brakes that destruction applied.
  BrakeAllWheels(0);
  // A repaired car may drive back again after its next hit.
  PathData.HasReachedDestination = false;
}

void AICarHandler::BrakeAllWheels(float torque) {
  for (auto* wheels : {&Config.FrontWheels, &Config.RearWheels})
    for (const auto& wheel : *wheels)
      if (engine::WheelCollider* w = wheel.get()) {
        // Drive is cut in either case, so a wheel neither pulls against the brake nor sets off
        // when it is released.
        w->SetMotorTorque(0);
        w->SetBrakeTorque(torque);
      }
}

// --- Contacts ---------------------------------------------------------------------------------
void AICarHandler::OnCollisionEnter(const engine::Collision& collision) { HandleContact(&collision); }

void AICarHandler::DebugBringOffRoad() { HandleContact(nullptr); }

// A null collision is the debug path: it skips spark, sound and damage and goes straight to the
// detaching, but still obeys the impact interval.
void AICarHandler::HandleContact(const engine::Collision* collision) {
  if (IsDestroyed || TimeSinceLastImpact < kImpactInterval) return;
  TimeSinceLastImpact = 0;
  TrafficLaneManager* manager = TrafficLaneManager::Instance.get();
  bool playerHit = false;
  if (collision) {
    const float v = collision->relativeVelocity.magnitude();
    // A collision may list no contact points; the car's own position then places the spark and the
    // sound.
    const Vector3 point = collision->contacts.empty() ? transform()->position() : collision->contacts[0].point;
    if (v >= kSparkSpeed && manager) manager->ActivateSparkAt(point);
    if (engine::AudioSource* source = manager ? manager->HitSource.get() : nullptr) {
      const bool big = v >= kBigHitSpeed;
      const auto& clip = big ? manager->BigHitSound : manager->SmallHitSound;
      // At 20 m/s the small clip plays at full volume, since 20 / 15 is cut to 1. At 32 m/s the
      // big clip plays at 32 / 40 = 0.8.
      const float volume = big ? Mathf::Clamp(v / 40, 0.3f, 2.0f) : Mathf::Clamp(v / 15, 0.3f, 1.0f);
      source->pitch = engine::Random::Range(0.9f, 1.1f);
      source->transform()->SetPosition(point);
      if (clip) source->PlayOneShot(clip, volume);
    }
    const int playerLayer = engine::Layers::NameToLayer("Player");
    engine::SceneObject* other = collision->sceneObject;
    engine::SceneObject* otherBody = collision->rigidbody ? collision->rigidbody->sceneObject() : nullptr;
    // The layer may be set on the object that was hit or only on the one carrying its rigid body,
    // so both are tried. A negative number means the layer name is unknown.
    if (playerLayer >= 0 && ((other && other->layer() == playerLayer) || (otherBody && otherBody->layer() == playerLayer))) {
      // A player hit at 20 m/s costs 0.2 of health. Other collisions spark and sound but cost
      // none.
      VehicleHealth -= v / 100;
      UpdateVehicleStatus();
      playerHit = true;
    }
  }
  // A car that is already off its lane is not detached again.
  if (m_vehicleData && m_vehicleData->IsOnRoad) DetachVehicleFromRails();
  if (playerHit) {
    if (VehicleManager* vehicles = VehicleManager::Instance.get()) vehicles->PlayerCollisionRegistered(sceneObject());
    RestorePlayerVelocity();
  }
}

void AICarHandler::DetachVehicleFromRails() {
  if (IsDestroyed) return;
  TrafficLaneManager* manager = TrafficLaneManager::Instance.get();
  if (!manager || !m_vehicleData) {
    engine::Log::Warning(kTag, name() + ": no traffic manager or lane record; the car stays on its lane");
    return;
  }
  engine::Rigidbody* body = m_body.get();
  // Both modes that leave the lane enable the wheel colliders and clear IsOnRoad before the body
  // goes dynamic. They part ways after that: one switches the hazard lights on, the other begins
  // the delay before rejoining.
  switch (manager->TrafficActionWhenHit) {
    case TrafficLaneManager::ActionWhenHit::NothingIgnoreCollisions:
      return;
    case TrafficLaneManager::ActionWhenHit::StopBecomePhysical:
      SetWheelCollidersActive(true);
      m_vehicleData->IsOnRoad = false;
      SetHazardsActive(true);
      if (body) {
        // A kinematic body ignores forces and gravity, so this has to change before physics can
        // move the car.
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
        body->SetInterpolation(engine::RigidbodyInterpolation::None);
      }
      return;
    case TrafficLaneManager::ActionWhenHit::SmartAIDynamicallyRejoin:
      SetWheelCollidersActive(true);
      m_vehicleData->IsOnRoad = false;
      if (body) {
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
      }
      InitialRejoinPathDelay();
      return;
  }
  // Every case above returns, so this is reached only by a value that none of them handles.
  engine::Log::Error(kTag, "This TrafficLaneManager action when hit does is not setup on how to handle a collision!");
}

void AICarHandler::RestorePlayerVelocity() {
  if (VehicleManager* vehicles = VehicleManager::Instance.get()) vehicles->RestoreLastPlayerVelocities();
}

void AICarHandler::RestoreAIVelocity() {
  if (engine::Rigidbody* body = m_body.get()) {
    body->SetVelocity(LastVelocity);
    body->SetAngularVelocity(LastAngularVelocity);
  }
}

void AICarHandler::SetWheelCollidersActive(bool WantActive) {
  // The cached flag spares the wheel loop when nothing changes. It stays right only while the
  // wheel colliders are switched through this method.
  if (WantActive == CacheIsWheelColliderActive) return;
  CacheIsWheelColliderActive = WantActive;
  for (auto* wheels : {&Config.FrontWheels, &Config.RearWheels})
    for (const auto& wheel : *wheels)
      if (engine::WheelCollider* w = wheel.get()) w->SetEnabled(WantActive);
}

// Turns an angle by half a circle and wraps it to the range from -180 up to, but not including,
// 180: 90 gives -90, 270 gives 90 and 180 gives 0.
float AICarHandler::FixDegrees(float Input) {
  float angle = Mathf::Repeat(Input, 360);
  if (angle > 180) angle -= 360;
  return angle < 0 ? angle + 180 : angle - 180;
}

// --- Per pass ---------------------------------------------------------------------------------
void AICarHandler::TrafficAIUpdate() {
  // A wreck reports zeroed controls with both brakes on and skips the rest, so its timers stand
  // still and it burns no further.
  if (IsDestroyed) {
    Inputs.InputNitro = 0;
    Inputs.WantedRPM = 0;
    Inputs.InputAcceleration = 0;
    Inputs.InputHorizontal = 0;
    Inputs.InputVertical = 0;
    Inputs.Speed = 0;
    Inputs.SpeedPercent = 0;
    Inputs.IsHandbrakeActive = true;
    Inputs.InputBrake = 1;
    return;
  }
  const float dt = engine::Time::deltaTime();
  // The impact interval is counted here, so it passes only while this update runs.
  TimeSinceLastImpact += dt;
  BlinkHazards(dt);
  // At zero health the car keeps losing more without further hits, until the status update
  // destroys it.
  if (VehicleHealth <= 0) {
    VehicleHealth -= kBurnRate * dt;
    UpdateVehicleStatus();
  }
  TrafficLaneManager* manager = TrafficLaneManager::Instance.get();
  // Only the rejoin mode drives a car that is off its lane; in the stop mode it is left to
  // physics.
  if (manager && manager->TrafficActionWhenHit == TrafficLaneManager::ActionWhenHit::SmartAIDynamicallyRejoin &&
      m_vehicleData && !m_vehicleData->IsOnRoad) {
    FollowPath();
    UpdateVehicle(dt);
    CastProbe();
  }
}
