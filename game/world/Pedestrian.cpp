/*
 * Plays a pedestrian's animator states by name and switches its colliders, body and materials to
 * match. The state methods run init first, so they also work before Awake. The animator's enabled
 * flag is shared between them: the freeze after sitting and the ragdoll turn it off, and the
 * standing states, cleanup and unRagdoll turn it on again.
 */
#include "game/world/Pedestrian.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/vehicles/VehicleData.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/physics/VehicleController.h"

namespace {
constexpr float kInstantFade = 0.1f;  // s
constexpr float kFade = 1;            // s
constexpr float kWalkFade = 0.01f;    // s
constexpr float kFreezeDelay = 0.5f;  // s after sitting down

// The player's vehicle is a motorbike.
bool RidingABike() {
  // No manager or no active vehicle counts as no bike, so sit uses the ordinary seat pose.
  VehicleManager* vehicles = VehicleManager::Instance.get();
  if (!vehicles || !vehicles->hasActiveVehicle()) return false;
  return vehicles->activeVehicle->isBike();
}
}  // namespace

// Ties names to methods for calls made by string; the first name must match the one sit passes to
// Invoke.
const engine::CallTable* Pedestrian::Calls() const {
  static const engine::CallTable table = engine::CallTable::Of<Pedestrian>({
      {"invokable_recordCurrentPose", &Pedestrian::invokable_recordCurrentPose},
      {"clearForcedPose", &Pedestrian::clearForcedPose},
  });
  return &table;
}

void Pedestrian::Awake() { init(); }

void Pedestrian::init() {
  if (initialised) return;
  // Set before the work is done, because Idle below comes back to init through PrepareState and
  // would otherwise recurse without end.
  initialised = true;
  engine::SceneObject* self = sceneObject();
  // The skin lives on the skinned body when there is one; a plain renderer serves otherwise.
  engine::Renderer* renderer = self->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
  if (!renderer) renderer = self->GetComponentInChildren<engine::Renderer>(true);
  myRenderer = renderer;
  myAnimator = self->GetComponentInChildren<engine::Animator>(true);
  myRigidBody = self->GetComponentInChildren<engine::Rigidbody>(true);
  // Needs the animator found above, since Idle fades through it.
  if (autoplayIdle) Idle(true);
  if (!availableSkins.empty()) RandomiseVisuals();
}

// --- States ------------------------------------------------------------------------------------
void Pedestrian::PrepareState() {
  // Undoes an earlier hide or freeze before a new state is faded in: the references must exist
  // first, then the animator is switched on and the object activated.
  init();
  clearForcedPose();
  SetActive(true);
}

void Pedestrian::CrossFade(const std::string& state, float seconds) {
  if (engine::Animator* animator = myAnimator.get()) animator->CrossFadeInFixedTime(state, seconds);
}

void Pedestrian::Idle(bool instant) {
  PrepareState();
  const bool first = engine::Random::value() > 0.5f;
  const char* state = isGangster ? (first ? "idle_gangster" : "idle_gangster_alt") : (first ? "idle1" : "idle2");
  CrossFade(state, instant ? kInstantFade : kFade);
}

// Gangsters have no clips of their own for this: they draw from the same two states as Idle, with
// the 1 s fade.
void Pedestrian::Emote() {
  PrepareState();
  const bool first = engine::Random::value() > 0.5f;
  const char* state = isGangster ? (first ? "idle_gangster" : "idle_gangster_alt") : (first ? "cheer" : "claphands");
  CrossFade(state, kFade);
}

void Pedestrian::Walk() {
  PrepareState();
  CrossFade("walk", kWalkFade);
  // Others keep the plain walk and leave doNotMoveWhileWalking as it was; gangsters replace the
  // walk just started with one of their own.
  if (!isGangster) return;
  // One of the two gangster walks moves on the spot.
  if (engine::Random::value() > 0.5f) {
    CrossFade("walk_gangster_alt", kWalkFade);
    doNotMoveWhileWalking = true;
  } else {
    CrossFade("walk_gangster", kWalkFade);
    doNotMoveWhileWalking = false;
  }
}

void Pedestrian::WalkAway() {
  Walk();
  // Both values are relative to the parent: this removes the 0.1 m lift from setNewParent and
  // turns the character's back to the parent's forward direction.
  trans()->SetLocalPosition(engine::Vector3::zero);
  trans()->SetLocalEulerAngles({0, 180, 0});
}

void Pedestrian::sit() {
  init();
  clearForcedPose();
  if (isGangster) {
    // The seat pose comes from the recorded bones, not an animator state, so the kind of vehicle
    // makes no difference here.
    PastePose();
  } else {
    const char* state = RidingABike() ? "sittingbike" : "sitting";
    CrossFade(state, kInstantFade);
    // Play switches to the state directly, so the character is seated without waiting for the
    // fade.
    if (engine::Animator* animator = myAnimator.get()) animator->Play(state);
  }
  // The delay lets the animator reach the seat pose before it is stopped; the bones then hold
  // still until the animator is enabled again.
  Invoke("invokable_recordCurrentPose", kFreezeDelay);
  // Stays off until enableCollision; among the methods here only cleanup calls that.
  disableCollision();
}

void Pedestrian::hide() {
  init();
  SetActive(false);
}

void Pedestrian::cleanup() {
  init();
  // Lifts the freeze left by sit, so the character is not stuck in the seat pose at its next use.
  if (engine::Animator* animator = myAnimator.get()) animator->SetEnabled(true);
  SetActive(false);
  enableCollision();
}

void Pedestrian::setNewParent(engine::Transform* t) {
  // The parent comes first, because the local position and angles below are measured from it.
  trans()->SetParent(t);
  trans()->SetLocalPosition({0, 0.1f, 0});
  trans()->SetLocalEulerAngles(engine::Vector3::zero);
}

void Pedestrian::clearForcedPose() {
  if (engine::Animator* animator = myAnimator.get()) animator->SetEnabled(true);
}

// Stores nothing in the pose lists: stopping the animator simply leaves the bones where they are.
void Pedestrian::invokable_recordCurrentPose() {
  if (engine::Animator* animator = myAnimator.get()) animator->SetEnabled(false);
}

// --- Looks -------------------------------------------------------------------------------------
void Pedestrian::RandomiseVisuals() {
  engine::Renderer* renderer = myRenderer.get();
  if (availableSkins.empty() || !renderer) return;
  auto pick = [](const std::vector<engine::MaterialPtr>& list) {
    // The upper bound is exclusive: three entries give index 0, 1 or 2. The list must not be
    // empty, which the callers check.
    return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
  };
  // Order matters: the skin takes material slot 0 and the hair, if any, slot 1.
  std::vector<engine::MaterialPtr> materials{pick(availableSkins)};
  if (!availableHair.empty()) materials.push_back(pick(availableHair));
  renderer->SetMaterials(std::move(materials));
}

// --- Physics -----------------------------------------------------------------------------------
void Pedestrian::SetCollision(bool on) {
  // Applies to every collider found, so switching on also enables one that had been off by itself.
  for (engine::Collider* c : sceneObject()->GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(on);
}

void Pedestrian::disableCollision() { SetCollision(false); }
void Pedestrian::enableCollision() { SetCollision(true); }

void Pedestrian::doRagdoll() {
  // A running animator would keep writing the bones against the physics.
  if (engine::Animator* animator = myAnimator.get()) animator->SetEnabled(false);
  if (engine::Rigidbody* body = myRigidBody.get()) {
    body->SetUseGravity(true);
    body->SetIsKinematic(false);
  }
}

// Hands control back to the animator but does not move the character back to where it stood before
// the fall.
void Pedestrian::unRagdoll() {
  if (engine::Animator* animator = myAnimator.get()) animator->SetEnabled(true);
  if (engine::Rigidbody* body = myRigidBody.get()) {
    body->SetUseGravity(false);
    body->SetIsKinematic(true);
  }
}
