#pragma once
// The state machine an Animator plays: parameters with their defaults and, per layer, named
// states (length, loop, speed) with the transitions between them. A shared asset (held by
// shared_ptr): each Animator keeps its own parameter values and play state.

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
};

struct AnimatorState {
  std::string name;
  float length = 1;   // s of one play-through at speed 1
  bool loop = true;
  float speed = 1;
};

struct AnimatorStateTransition {
  std::string from;   // empty: from any state
  std::string to;
  std::vector<AnimatorCondition> conditions;  // all must hold
  float duration = 0.25f;      // s with fixedDuration, else in lengths of the source state
  bool fixedDuration = true;
  bool hasExitTime = false;    // wait until the source state reaches exitTime
  float exitTime = 1;          // normalized time of the source state
  float offset = 0;            // normalized start time of the destination
};

struct AnimatorControllerLayer {
  std::string name = "Base Layer";
  std::vector<AnimatorState> states;
  std::string defaultState;    // empty: the first state
  std::vector<AnimatorStateTransition> transitions;
  bool iKPass = false;         // run OnAnimatorIK for this layer
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;

  /// Adds a state to layer 0 (made if needed); returns the controller for chaining.
  AnimatorController& AddState(const std::string& state, float length = 1, bool loop = true);
  AnimatorController& AddParameter(const std::string& parameter, AnimatorControllerParameterType type);
  AnimatorController& AddTransition(AnimatorStateTransition transition);
};

using AnimatorControllerPtr = std::shared_ptr<AnimatorController>;

}  // namespace engine
