#pragma once
// Plays an AnimatorController: per layer a current state whose normalized time runs with game
// time × speed, cross-fades to a next state, parameters that drive the transitions, and an IK
// pass with position and rotation goals for hands and feet.
//
// The Animator runs after every other behaviour's Update and before LateUpdate (it carries a
// high execution order), like an engine's animation step. Behaviours on the same object that
// also derive from AnimatorIKReceiver get OnAnimatorIK(layer) in the IK pass of every layer
// that asks for one; goals set there are applied to the bound bones right after.

#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

/// The bones an IK goal moves: the end bone and, when bound, the two above it.
enum class HumanBodyBones {
  LeftUpperLeg, LeftLowerLeg, LeftFoot,
  RightUpperLeg, RightLowerLeg, RightFoot,
  LeftUpperArm, LeftLowerArm, LeftHand,
  RightUpperArm, RightLowerArm, RightHand,
  Count,
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

/// Implemented by behaviours that set IK goals.
class AnimatorIKReceiver {
 public:
  virtual ~AnimatorIKReceiver() = default;
  /// Called in the Animator's IK pass of `layerIndex`; set goals and weights here.
  virtual void OnAnimatorIK(int layerIndex) = 0;
};

struct AnimatorStateInfo {
  std::string name;
  int shortNameHash = 0;
  float normalizedTime = 0;   // play-throughs so far (keeps growing while looping)
  float length = 0;           // s
  float speed = 1;
  bool loop = false;
  bool IsName(const std::string& state) const { return state == name; }
};

struct AnimatorTransitionInfo {
  float normalizedTime = 0;   // progress of the cross-fade, 0 to 1
  float duration = 0;         // s
};

class Animator : public Behaviour {
  ENGINE_COMPONENT(Animator)

 public:
  /// Update order of animators: after ordinary behaviours.
  static constexpr int kExecutionOrder = 30000;

  Animator();
  /// A copy gets the controller, speed and bones; its play state starts afresh.
  Animator(const Animator& other);

  AnimatorControllerPtr runtimeAnimatorController;
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  /// Hash of a state or parameter name, as state infos carry it.
  static int StringToHash(const std::string& name);

  // --- Parameters (an unknown name is reported once and ignored) -----------------------------
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);

  // --- States (layer -1 means layer 0) -------------------------------------------------------
  /// Jumps to a state now, ending any cross-fade. normalizedTime < 0 starts it from 0.
  void Play(const std::string& state, int layer = -1, float normalizedTime = -1);
  /// Cross-fades over a share of the current state's length.
  void CrossFade(const std::string& state, float normalizedTransitionDuration, int layer = -1,
                 float normalizedTimeOffset = 0);
  /// Cross-fades over `fixedTransitionDuration` seconds.
  void CrossFadeInFixedTime(const std::string& state, float fixedTransitionDuration, int layer = -1,
                            float fixedTimeOffset = 0);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  /// The state being faded to (empty name when none).
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
  int layerCount() const;
  bool HasState(int layer, int stateHash) const;

  /// Moves the animation on by `dt` seconds of its own time (Update does this every frame).
  void Advance(float dt);

  // --- IK -----------------------------------------------------------------------------------
  void SetIKPosition(AvatarIKGoal goal, Vector3 position);
  void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  Vector3 GetIKPosition(AvatarIKGoal goal) const;
  Quaternion GetIKRotation(AvatarIKGoal goal) const;
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  /// Binds a bone the IK pass may move.
  void SetBoneTransform(HumanBodyBones bone, Transform* transform);
  Transform* GetBoneTransform(HumanBodyBones bone) const;

  void Update() override;

 private:
  struct Playing {
    int state = -1;
    float normalizedTime = 0;
  };
  struct LayerState {
    Playing current;
    Playing next;              // state -1: no cross-fade
    float transitionTime = 0;  // s into the cross-fade
    float transitionDuration = 0;
  };
  struct Value {
    AnimatorControllerParameterType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct Goal {
    Vector3 position;
    Quaternion rotation = Quaternion::identity;
    float positionWeight = 0;
    float rotationWeight = 0;
  };

  void EnsureInitialised() const;
  Value* FindParameter(const std::string& name, AnimatorControllerParameterType type) const;
  const AnimatorControllerLayer* Layer(int layer) const;
  int FindState(const AnimatorControllerLayer& layer, const std::string& name) const;
  int ResolveLayer(int layer) const;
  void StartCrossFade(const std::string& state, float durationSeconds, int layer, float offset);
  void CheckTransitions(int layer);
  bool ConditionsHold(const AnimatorStateTransition& t);
  void AdvanceLayer(int layer, float dt);
  AnimatorStateInfo Info(int layer, const Playing& playing) const;
  void RunIKPass(int layer);
  void ApplyGoal(AvatarIKGoal goal);

  mutable const AnimatorController* m_initialisedFor = nullptr;
  mutable std::unordered_map<std::string, Value> m_values;
  mutable std::vector<LayerState> m_layers;
  mutable std::unordered_set<std::string> m_warned;
  std::array<Goal, 4> m_goals{};
  std::array<Ref<Transform>, static_cast<size_t>(HumanBodyBones::Count)> m_bones{};
};

}  // namespace engine
