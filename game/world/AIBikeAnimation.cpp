/*
 * Finds the agent and animator when created, then each late update checks the agent's damage and
 * copies its motion into the animator. A crash detaches the rider, hands its bodies to physics and
 * switches the animator off, which also makes later late updates return early. The IK pass runs
 * separately and relies on the Speed stored by the late update.
 */
#include "game/world/AIBikeAnimation.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/world/AINavAgent.h"

namespace {
constexpr float kCrashDamage = 1000;
// The left foot leaves its peg above this speed (mph).
constexpr float kFootDownSpeed = 30;
}  // namespace

void AIBikeAnimation::Awake() {
  if (engine::Transform* bike = SelfBike.get()) {
    m_agent = bike->sceneObject()->GetComponent<AINavAgent>();
    if (!BikeRigidbody) BikeRigidbody = bike->sceneObject()->GetComponent<engine::Rigidbody>();
  }
  if (engine::Transform* rider = Rider.get()) {
    if (!SelfAnimator) SelfAnimator = rider->sceneObject()->GetComponent<engine::Animator>();
    SelfPosition = rider->localPosition();
    SelfRotation = rider->localRotation();
  }
  DisableRagdoll(false);
}

// The argument says whether the ragdoll is on: true hands the bodies to physics, false holds them
// for the animator.
void AIBikeAnimation::DisableRagdoll(bool Active) {
  engine::Transform* rider = Rider.get();
  if (!rider) return;
  for (engine::Rigidbody* body : rider->sceneObject()->GetComponentsInChildren<engine::Rigidbody>(true)) {
    // Limits how fast overlapping bodies are pushed apart, so limbs that start out intersecting do
    // not fly off.
    body->SetMaxDepenetrationVelocity(1);
    body->SetIsKinematic(!Active);
  }
  for (engine::Collider* collider : rider->sceneObject()->GetComponentsInChildren<engine::Collider>(true))
    collider->SetEnabled(Active);
}

void AIBikeAnimation::DoCrash() {
  engine::Transform* rider = Rider.get();
  // The parent test keeps the sound and the detaching to one time, since a second call finds the
  // rider already loose.
  if (rider && rider->parent()) {
    if (engine::SceneObject* sound = CrashSound.get())
      if (auto* source = sound->GetComponent<engine::AudioSource>()) source->Play();
    rider->SetParent(nullptr, true);
  }
  DisableRagdoll(true);
  // A running animator would overwrite the pose that physics gives the limbs.
  if (engine::Animator* animator = SelfAnimator.get()) animator->SetEnabled(false);
  if (AINavAgent* agent = m_agent.get()) agent->SetCrashed(true);
}

void AIBikeAnimation::LateUpdate() {
  engine::Animator* animator = SelfAnimator.get();
  AINavAgent* agent = m_agent.get();
  if (!animator || !animator->enabled() || !agent) return;
  const float dt = engine::Time::deltaTime();
  // In the air the steering eases to zero at 10 units per second. Grounded still holds the
  // previous frame's value here.
  Steer = Grounded ? agent->InputHorizontal : engine::Mathf::MoveTowards(Steer, 0, 10 * dt);
  if (agent->DamageAmount() >= kCrashDamage) {
    DoCrash();
    return;
  }
  if (agent->Grounded()) {
    Grounded = true;
    // The airborne branch drains this at ten times real time, so 2 lasts about 0.2 s and short
    // hops still count as grounded.
    GroundedTime = 2;
  } else {
    GroundedTime -= 10 * dt;
    if (GroundedTime <= 0) Grounded = false;
  }
  Speed = std::fabs(agent->Speed);
  animator->SetFloat("speed", Speed);
  animator->SetFloat("right", Steer);
  animator->SetFloat("wheelie", agent->InputVertical);
  animator->SetBool("grounded", Grounded);
}

void AIBikeAnimation::OnAnimatorIK(int /*layerIndex*/) {
  engine::Animator* animator = SelfAnimator.get();
  if (!animator) return;
  using engine::AvatarIKGoal;
  const AvatarIKGoal goals[4] = {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand, AvatarIKGoal::RightFoot,
                                 AvatarIKGoal::LeftFoot};
  // Off means every limb lets go, not only the right hand.
  const float weight = IKActive ? 1.0f : 0.0f;
  for (AvatarIKGoal goal : goals) {
    animator->SetIKPositionWeight(goal, weight);
    animator->SetIKRotationWeight(goal, weight);
  }
  if (!IKActive) return;
  // Must keep the order of goals, since the loop pairs both arrays by index.
  const engine::Transform* points[4] = {IKPoints.LeftHand.get(), IKPoints.RightHand.get(), IKPoints.RightFoot.get(),
                                        IKPoints.LeftFoot.get()};
  for (int i = 0; i < 4; ++i) {
    if (!points[i]) continue;
    if (goals[i] == AvatarIKGoal::LeftFoot && Speed <= kFootDownSpeed) continue;
    animator->SetIKPosition(goals[i], points[i]->position());
    animator->SetIKRotation(goals[i], points[i]->rotation());
  }
}
