#pragma once
// Pedestrian: a character of the streets, the job passenger and every ambient walker alike. It
// plays its animator's states by name (idle, emote, walk, sit), draws a skin and hair at random,
// falls as a ragdoll and stands up again, and records a pose of its bones that it can paste back
// as it was or mirrored left to right. Pedestrian.cpp holds the states and looks,
// PedestrianPose.cpp the pose tools.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "game/framework/MonoBase.h"

namespace engine {
class Animator;
class Renderer;
class Rigidbody;
class Transform;
}  // namespace engine

class Pedestrian : public MonoBase {
  ENGINE_COMPONENT(Pedestrian)

 public:
  // --- Scene data -----------------------------------------------------------------------------
  /// Skin materials, one drawn at random.
  std::vector<engine::MaterialPtr> availableSkins;
  /// Hair materials, one drawn at random when there are any.
  std::vector<engine::MaterialPtr> availableHair;
  /// Selects titles and voices. A template that does not say so is male.
  bool isFemale = false;
  /// Start idling when initialised.
  bool autoplayIdle = false;
  /// The alternative idle and walk set, and the recorded sitting pose.
  bool isGangster = false;
  /// Paste a pose by bone name (else entry 0 for every bone).
  bool useNames = true;

  // --- Runtime state --------------------------------------------------------------------------
  /// Found among the character's children when initialised: the renderer that holds the
  /// skin (and hair) materials, the animator and the rigid body.
  engine::Ref<engine::Renderer> myRenderer;
  engine::Ref<engine::Animator> myAnimator;
  engine::Ref<engine::Rigidbody> myRigidBody;
  bool initialised = false;
  /// The walk now playing moves on the spot; the transporter does not move the passenger.
  bool doNotMoveWhileWalking = false;
  /// A recorded pose, one entry per bone in walk order, names in lower case.
  std::vector<engine::Vector3> positionList;
  std::vector<engine::Quaternion> rotationList;
  std::vector<engine::Vector3> scaleList;
  std::vector<std::string> nameList;

  Pedestrian() = default;

  // --- States -------------------------------------------------------------------------------
  /// Finds the renderer, animator and body once; idles when asked and draws the look.
  void init();
  void Idle(bool instant);
  void Emote();
  void Walk();
  /// Walks facing away from the transporter, which faces the vehicle.
  void WalkAway();
  /// Sits in the vehicle; the pose is frozen 0.5 s later.
  void sit();
  void hide();
  /// Put away: inactive, animating, colliding.
  void cleanup();
  /// Stands on `t`, 0.1 m up, facing its way.
  void setNewParent(engine::Transform* t);
  void RandomiseVisuals();
  void disableCollision();
  void enableCollision();
  void doRagdoll();
  void unRagdoll();
  /// The animator runs again after a frozen pose.
  void clearForcedPose();
  /// Freezes the pose: the animator stops.
  void invokable_recordCurrentPose();

  // --- Pose tools (PedestrianPose.cpp) --------------------------------------------------------
  /// Records every bone's local pose, depth first.
  void CopyPose();
  void PastePose();
  /// Pastes the recorded pose (`poseName` only names it in the log).
  void forcePose(const std::string& poseName);
  /// Pastes mirrored: with `l2r` the left bones take their right twins' poses, with `r2l` the
  /// right bones their left twins'; each mirrored across the character's x axis. Bones without a
  /// side prefix ("l_", "r_", "left", "right"...) are pasted as recorded.
  void PastePoseX(bool l2r, bool r2l);
  /// The twin of a side-prefixed lower-case bone name ("l_arm" and "r_arm", "leftfoot" and
  /// "rightfoot"); empty for a name without a side.
  static std::string MirrorName(const std::string& lowerName);

  const engine::CallTable* Calls() const override;

 protected:
  void Awake() override;

 private:
  void PrepareState();
  void CrossFade(const std::string& state, float seconds);
  void SetCollision(bool on);
  void Paste(bool mirrored, bool l2r, bool r2l);
};
