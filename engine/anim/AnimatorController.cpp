/*
 * Builds a controller through chained calls: states and transitions go into layer 0, created when
 * first needed, and parameters into the controller itself. Entries are appended in call order
 * without any lookup, so a transition may name states added later.
 */
#include "engine/anim/AnimatorController.h"

namespace engine {

AnimatorController& AnimatorController::AddState(const std::string& state, float length, bool loop) {
  if (layers.empty()) layers.emplace_back();
  layers[0].states.push_back({state, length, loop, 1});
  return *this;
}

AnimatorController& AnimatorController::AddParameter(const std::string& parameter,
                                                     AnimatorControllerParameterType type) {
  AnimatorControllerParameter p;
  p.name = parameter;
  p.type = type;
  parameters.push_back(p);
  return *this;
}

AnimatorController& AnimatorController::AddTransition(AnimatorStateTransition transition) {
  if (layers.empty()) layers.emplace_back();
  layers[0].transitions.push_back(std::move(transition));
  return *this;
}

}  // namespace engine
