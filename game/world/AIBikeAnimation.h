#pragma once
// AIBikeAnimation: the rider of a motorbike-shaped AINavAgent. It feeds the rider's animator
// (speed, steering, wheelie, grounded), places hands and feet with inverse kinematics, and on a
// crash throws the rider off as a ragdoll. It sits on the rider's object, beside the animator,
// so that the animator's IK pass reaches it.

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine

class AINavAgent;

class AIBikeAnimation : public engine::Behaviour, public engine::AnimatorIKReceiver {
  ENGINE_COMPONENT(AIBikeAnimation)

 public:
  struct IKPointsClass {
    engine::Ref<engine::Transform> RightHand, LeftHand, RightFoot, LeftFoot;
  };

  AIBikeAnimation() = default;

  engine::Ref<engine::Animator> SelfAnimator;      ///< the rider's animator
  bool IKActive = false;
  IKPointsClass IKPoints;
  engine::Ref<engine::Transform> SelfBike;         ///< carries the agent
  engine::Ref<engine::Transform> Rider;
  engine::Ref<engine::Transform> EventPoint;
  engine::Ref<engine::Transform> Pelvis;
  engine::Ref<engine::Rigidbody> PelvisRigidbody;  ///< not used
  engine::Ref<engine::SceneObject> CrashSound;     ///< has the crash audio source
  engine::Ref<engine::Rigidbody> BikeRigidbody;
  engine::Vector3 SelfPosition;                    ///< the rider's local pose when created
  engine::Quaternion SelfRotation;
  float Steer = 0;
  float Speed = 0;
  float GroundedTime = 0;  ///< s
  bool Grounded = false;

  AINavAgent* BikeScript() const { return m_agent.get(); }

  /// Rigid bodies under the rider kinematic unless `Active`; their colliders on exactly when it is.
  void DisableRagdoll(bool Active);
  void DoCrash();
  void OnAnimatorIK(int layerIndex) override;

 protected:
  void Awake() override;
  /// After all per-frame work.
  void LateUpdate() override;

 private:
  engine::Ref<AINavAgent> m_agent;
};
