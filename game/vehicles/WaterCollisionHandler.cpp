/*
 * Turns trigger events from water volumes into one wet or dry state and acts on it each frame.
 * Enter events add entries to an overlap list and exit events remove them; when the list empties,
 * the reset runs. While wet and in play, Update applies drag and raises the flooding progress, and
 * at 1 it reports the loss once. No second loss is reported until VehicleResetWaterState has run,
 * through leaving the water, a disable or a direct call.
 */
#include "game/vehicles/WaterCollisionHandler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/framework/screens/ScreenManager.h"

namespace {
constexpr const char* kTag = "vehicles";
constexpr const char* kWaterTag = "Water";
constexpr float kDrag = 2;
constexpr float kAngularDrag = 1.5f;
constexpr float kFloodRate = 2;  // per s of game time: flooded after 0.5 s
}  // namespace

void WaterCollisionHandler::Awake() { SelfRigidbody = GetComponent<engine::Rigidbody>(); }

void WaterCollisionHandler::OnDisable() {
  m_overlaps.clear();
  VehicleResetWaterState();
}

void WaterCollisionHandler::OnTriggerEnter(engine::Collider* other) {
  if (!other || !other->CompareTag(kWaterTag)) return;
  // Tested before the new entry is added. Two colliders entering volume A store A twice but splash
  // once; entering volume B while still in A is a first entry for B and applies the speed cap
  // again.
  const bool first = std::find(m_overlaps.begin(), m_overlaps.end(), engine::Ref<engine::Collider>(other)) ==
                     m_overlaps.end();
  m_overlaps.emplace_back(other);
  // A second collider of the vehicle in the same volume is the same entry.
  if (first) OnWaterCollisionEnter();
}

void WaterCollisionHandler::OnTriggerExit(engine::Collider* other) {
  if (!other || !other->CompareTag(kWaterTag)) return;
  // Removes one entry per exit, so a volume stored twice needs two exits before it lets go.
  auto at = std::find(m_overlaps.begin(), m_overlaps.end(), engine::Ref<engine::Collider>(other));
  if (at == m_overlaps.end()) return;  // already ended, by a teleport
  m_overlaps.erase(at);
  // Volumes gone from the scene no longer hold the vehicle.
  std::erase_if(m_overlaps, [](const engine::Ref<engine::Collider>& c) { return !c; });
  if (m_overlaps.empty()) OnWaterCollisionExit();
}

void WaterCollisionHandler::OnWaterCollisionEnter() {
  m_isTouchingWater = true;
  if (engine::Rigidbody* body = SelfRigidbody.get()) {
    const engine::Vector3 v = body->velocity();
    const float speed = v.magnitude();
    // Keeps the direction: 12 m/s becomes 5 m/s the same way. Being above the limit also rules out
    // dividing by a zero speed.
    if (speed > kWadingSpeed) body->SetVelocity(v / speed * kWadingSpeed);
  } else {
    engine::Log::Warning(kTag, sceneObject()->name() + ": no rigid body, the water cannot slow it");
  }
  if (SoundManager* sound = SoundManager::Instance.get()) sound->PlaySound(SoundManager::SoundList::WaterSplash, 1, 1, false);
}

void WaterCollisionHandler::VehicleResetWaterState() {
  // With the list emptied, a late exit event from an old volume finds no entry and changes
  // nothing.
  m_overlaps.clear();
  m_isTouchingWater = false;
  m_hasScriptTriggered = false;
  EngineHydroLockPercent = 0;
  if (engine::Rigidbody* body = SelfRigidbody.get()) {
    body->SetDrag(0);
    body->SetAngularDrag(0);
  }
}

void WaterCollisionHandler::Update() {
  const ScreenManager* screens = ScreenManager::self.get();
  if (!screens || !screens->IsIngame() || m_hasScriptTriggered || !m_isTouchingWater) return;
  if (engine::Rigidbody* body = SelfRigidbody.get()) {
    body->SetDrag(kDrag);
    body->SetAngularDrag(kAngularDrag);
  }
  // At 0.1 s a frame the progress rises by 0.2, so about five frames flood the engine. It stands
  // still outside play.
  EngineHydroLockPercent += kFloodRate * engine::Time::deltaTime();
  if (EngineHydroLockPercent < 1) return;
  // Set before the call, so a reset made inside CarDestroyed would not be overwritten afterwards.
  m_hasScriptTriggered = true;
  if (GameManager* game = GameManager::Instance.get()) game->CarDestroyed();
  else engine::Log::Warning(kTag, "no game manager; the flooded vehicle stays in the water");
}
