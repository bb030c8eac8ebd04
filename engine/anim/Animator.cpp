/*
 * Plays the states of a controller's layers over time, fades between them and bends limbs towards
 * IK goals. Parameters and per-layer playback are built lazily from the controller, on first use
 * and again whenever a different controller is assigned. Each frame, Update picks a time step and
 * Advance tests every layer's transitions, moves its state times on and then runs the IK passes.
 * Script calls such as Play and CrossFade change the same layer records that the transitions use,
 * so both follow the same fade rules. State times are normalised: 1 is one full length of the
 * state.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace {

struct Chain {
  HumanBodyBones upper, lower, end;
};

// The right hand leaves the switch and shares the final return, so every path yields a chain.
Chain ChainOf(AvatarIKGoal goal) {
  switch (goal) {
    case AvatarIKGoal::LeftFoot:
      return {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot};
    case AvatarIKGoal::RightFoot:
      return {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot};
    case AvatarIKGoal::LeftHand:
      return {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand};
    case AvatarIKGoal::RightHand:
      break;
  }
  return {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand};
}

// Result in degrees, from 0 to 180. The clamp matters because rounding can push the dot product of
// unit vectors just past 1, where acos gives NaN.
float AngleBetween(Vector3 a, Vector3 b) {
  float d = Vector3::Dot(a.normalized(), b.normalized());
  return std::acos(std::clamp(d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

}  // namespace

Animator::Animator() { executionOrder = kExecutionOrder; }

// Copies the set-up but not the playback: parameter values, layer states and IK goals are left
// out, so the copy builds its own from the controller.
Animator::Animator(const Animator& other)
    : Behaviour(other),
      runtimeAnimatorController(other.runtimeAnimatorController),
      speed(other.speed),
      updateMode(other.updateMode),
      m_bones(other.m_bones) {}

// The bytes are read as unsigned so that characters above 127 are not sign-extended before the
// xor. The multiplication relies on unsigned wrap-around.
int Animator::StringToHash(const std::string& name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// ---------------------------------------------------------------------------------------------
// Set-up

void Animator::EnsureInitialised() const {
  // Controllers are compared by address, so parameters or layers added to the same controller
  // after this point are not picked up. Assigning another controller, or null, discards all
  // current values and states.
  const AnimatorController* controller = runtimeAnimatorController.get();
  if (controller == m_initialisedFor) return;
  // A new controller starts every layer in its default state with default parameters.
  m_initialisedFor = controller;
  m_values.clear();
  m_layers.clear();
  if (!controller) return;
  for (const auto& p : controller->parameters) {
    Value v{p.type};
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    // A trigger starts lowered whatever its default says, so no transition fires from it at
    // start-up.
    v.b = p.type == AnimatorControllerParameterType::Trigger ? false : p.defaultBool;
    m_values[p.name] = v;
  }
  for (const auto& layer : controller->layers) {
    LayerState state;
    // A layer without states gets -1, meaning nothing plays. A default name that matches no state
    // gives -1 from FindState, which max turns into 0, the first state.
    state.current.state = layer.states.empty() ? -1 : std::max(FindState(layer, layer.defaultState), 0);
    m_layers.push_back(state);
  }
}

// Initialises first, so a non-null result also means that m_layers has an entry at this index. The
// methods below rely on that when they index m_layers after this check.
const AnimatorControllerLayer* Animator::Layer(int layer) const {
  EnsureInitialised();
  if (!runtimeAnimatorController || layer < 0 ||
      layer >= static_cast<int>(runtimeAnimatorController->layers.size()))
    return nullptr;
  return &runtimeAnimatorController->layers[static_cast<size_t>(layer)];
}

int Animator::FindState(const AnimatorControllerLayer& layer, const std::string& name) const {
  for (size_t i = 0; i < layer.states.size(); ++i)
    if (layer.states[i].name == name) return static_cast<int>(i);
  return -1;
}

// A negative layer number, as in a call that names no layer, means layer 0.
int Animator::ResolveLayer(int layer) const { return layer < 0 ? 0 : layer; }

int Animator::layerCount() const {
  EnsureInitialised();
  return static_cast<int>(m_layers.size());
}

// Compares hashes, not names, and hashes each state name on every call, so the cost grows with the
// number of states.
bool Animator::HasState(int layer, int stateHash) const {
  const auto* l = Layer(layer);
  if (!l) return false;
  for (const auto& s : l->states)
    if (StringToHash(s.name) == stateHash) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Parameters

Animator::Value* Animator::FindParameter(const std::string& name, AnimatorControllerParameterType type) const {
  // The type must match as well as the name: asking for an Int parameter as a Float gives null and
  // the same warning as a missing one. Setters then do nothing and getters return zero or false.
  EnsureInitialised();
  auto it = m_values.find(name);
  if (it != m_values.end() && it->second.type == type) return &it->second;
  // The insert succeeds only the first time, so a wrong name used every frame logs one warning.
  if (m_warned.insert(name).second)
    Log::Warning("anim", this->name() + ": parameter '" + name + "' does not exist");
  return nullptr;
}

void Animator::SetFloat(const std::string& n, float v) {
  if (auto* p = FindParameter(n, AnimatorControllerParameterType::Float)) p->f = v;
}
float Animator::GetFloat(const std::string& n) const {
  auto* p = FindParameter(n, AnimatorControllerParameterType::Float);
  return p ? p->f : 0.0f;
}
void Animator::SetInteger(const std::string& n, int v) {
  if (auto* p = FindParameter(n, AnimatorControllerParameterType::Int)) p->i = v;
}
int Animator::GetInteger(const std::string& n) const {
  auto* p = FindParameter(n, AnimatorControllerParameterType::Int);
  return p ? p->i : 0;
}
void Animator::SetBool(const std::string& n, bool v) {
  if (auto* p = FindParameter(n, AnimatorControllerParameterType::Bool)) p->b = v;
}
bool Animator::GetBool(const std::string& n) const {
  auto* p = FindParameter(n, AnimatorControllerParameterType::Bool);
  return p && p->b;
}
// A trigger is a stored flag that stays raised until a transition uses it up or ResetTrigger
// lowers it.
void Animator::SetTrigger(const std::string& n) {
  if (auto* p = FindParameter(n, AnimatorControllerParameterType::Trigger)) p->b = true;
}
void Animator::ResetTrigger(const std::string& n) {
  if (auto* p = FindParameter(n, AnimatorControllerParameterType::Trigger)) p->b = false;
}

// ---------------------------------------------------------------------------------------------
// States

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
  layer = ResolveLayer(layer);
  const auto* l = Layer(layer);
  int index = l ? FindState(*l, state) : -1;
  if (index < 0) {
    Log::Warning("anim", name() + ": Play: state '" + state + "' could not be found");
    return;
  }
  LayerState& ls = m_layers[static_cast<size_t>(layer)];
  // Replaces the playing state at once, even when it is the same one, which restarts it. A
  // negative time starts it from 0.
  ls.current = {index, normalizedTime >= 0 ? normalizedTime : 0.0f};
  ls.next = {};
  ls.transitionTime = ls.transitionDuration = 0;
}

// The duration is a fraction of the current state's length, not the target's: 0.25 while a 2 s
// state plays makes a 0.5 s fade. With no current state the length stays 0 and the switch is
// immediate.
void Animator::CrossFade(const std::string& state, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
  layer = ResolveLayer(layer);
  const auto* l = Layer(layer);
  float length = 0;
  if (l) {
    int current = m_layers[static_cast<size_t>(layer)].current.state;
    if (current >= 0) length = l->states[static_cast<size_t>(current)].length;
  }
  StartCrossFade(state, normalizedTransitionDuration * length, layer, normalizedTimeOffset);
}

void Animator::CrossFadeInFixedTime(const std::string& state, float fixedTransitionDuration, int layer,
                                    float fixedTimeOffset) {
  layer = ResolveLayer(layer);
  const auto* l = Layer(layer);
  float offset = 0;
  if (l) {
    int index = FindState(*l, state);
    if (index >= 0) {
      float length = l->states[static_cast<size_t>(index)].length;
      // Start offsets are kept as normalised time, so seconds are divided by the target's length:
      // 0.5 s into a 2 s state is 0.25. A state of zero length starts at 0.
      offset = length > 0 ? fixedTimeOffset / length : 0.0f;
    }
  }
  StartCrossFade(state, fixedTransitionDuration, layer, offset);
}

// Expects a layer number already resolved and a duration in seconds.
void Animator::StartCrossFade(const std::string& state, float durationSeconds, int layer, float offset) {
  const auto* l = Layer(layer);
  int index = l ? FindState(*l, state) : -1;
  if (index < 0) {
    Log::Warning("anim", name() + ": CrossFade: state '" + state + "' could not be found");
    return;
  }
  LayerState& ls = m_layers[static_cast<size_t>(layer)];
  // Asking again for the state already being faded to lets that fade run on.
  if (ls.next.state == index) return;
  // Written as a negation so that NaN also takes the immediate switch. A running fade therefore
  // has a duration above zero, which GetAnimatorTransitionInfo needs for its division.
  if (!(durationSeconds > 0)) {
    ls.current = {index, std::max(offset, 0.0f)};
    ls.next = {};
    ls.transitionTime = ls.transitionDuration = 0;
    return;
  }
  // A fade that interrupts another starts from the current state again.
  ls.next = {index, std::max(offset, 0.0f)};
  ls.transitionTime = 0;
  ls.transitionDuration = durationSeconds;
}

AnimatorStateInfo Animator::Info(int layer, const Playing& playing) const {
  AnimatorStateInfo info;
  const auto* l = Layer(layer);
  if (!l || playing.state < 0) return info;
  const AnimatorState& s = l->states[static_cast<size_t>(playing.state)];
  info.name = s.name;
  info.shortNameHash = StringToHash(s.name);
  info.normalizedTime = playing.normalizedTime;
  info.length = s.length;
  info.speed = s.speed;
  info.loop = s.loop;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (!Layer(layer)) return {};
  return Info(layer, m_layers[static_cast<size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (!Layer(layer)) return {};
  return Info(layer, m_layers[static_cast<size_t>(layer)].next);
}

// A valid next state is the one sign that a fade is running, so code that ends a fade must clear
// next.
bool Animator::IsInTransition(int layer) const {
  return Layer(layer) && m_layers[static_cast<size_t>(layer)].next.state >= 0;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
  if (!IsInTransition(layer)) return {};
  const LayerState& ls = m_layers[static_cast<size_t>(layer)];
  return {std::clamp(ls.transitionTime / ls.transitionDuration, 0.0f, 1.0f), ls.transitionDuration};
}

// ---------------------------------------------------------------------------------------------
// Per frame

void Animator::Update() {
  // Unscaled time lets an animator keep moving when the game's time scale is zero.
  const float dt = updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                                  : Time::deltaTime();
  Advance(dt);
}

// All conditions must hold, and an empty list counts as true, which leaves the decision to the
// exit time. A condition on an unknown parameter fails, even with IfNot.
bool Animator::ConditionsHold(const AnimatorStateTransition& t) {
  for (const auto& c : t.conditions) {
    auto it = m_values.find(c.parameter);
    if (it == m_values.end()) return false;
    const Value& v = it->second;
    const float number = v.type == AnimatorControllerParameterType::Int ? static_cast<float>(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v.b; break;
      case AnimatorConditionMode::IfNot: ok = !v.b; break;
      case AnimatorConditionMode::Greater: ok = number > c.threshold; break;
      case AnimatorConditionMode::Less: ok = number < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = number == c.threshold; break;
      case AnimatorConditionMode::NotEqual: ok = number != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// The first transition in list order that qualifies wins, so order is priority. Nothing is tested
// during a fade, so only script calls can interrupt one.
void Animator::CheckTransitions(int layer) {
  const auto* l = Layer(layer);
  LayerState& ls = m_layers[static_cast<size_t>(layer)];
  if (!l || ls.current.state < 0 || ls.next.state >= 0) return;
  const AnimatorState& current = l->states[static_cast<size_t>(ls.current.state)];
  for (const auto& t : l->transitions) {
    if (!t.from.empty() && t.from != current.name) continue;
    if (t.from.empty() && t.to == current.name) continue;  // any-state: not back into itself
    if (t.conditions.empty() && !t.hasExitTime) continue;  // would fire every frame
    if (t.hasExitTime) {
      float time = ls.current.normalizedTime;
      // On a looping state an exit time below 1 is tested against the current loop: 2.8 becomes
      // 0.8 and passes an exit time of 0.75. An exit time of 1 or more is compared with the total,
      // so it can ask for several loops.
      if (current.loop && t.exitTime < 1) time -= std::floor(time);
      if (time < t.exitTime) continue;
    }
    if (!ConditionsHold(t)) continue;
    // Reached only once every condition holds, so a trigger stays raised while another condition
    // of its transition still blocks.
    for (const auto& c : t.conditions) {
      auto it = m_values.find(c.parameter);
      if (it != m_values.end() && it->second.type == AnimatorControllerParameterType::Trigger)
        it->second.b = false;  // a trigger is used up by the transition it fires
    }
    // A duration that is not fixed is a fraction of the current state's length, as in CrossFade.
    float duration = t.fixedDuration ? t.duration : t.duration * current.length;
    StartCrossFade(t.to, duration, layer, t.offset);
    return;
  }
}

void Animator::AdvanceLayer(int layer, float dt) {
  const auto* l = Layer(layer);
  LayerState& ls = m_layers[static_cast<size_t>(layer)];
  if (!l) return;
  auto advance = [&](Playing& p) {
    if (p.state < 0) return;
    const AnimatorState& s = l->states[static_cast<size_t>(p.state)];
    // For a 2 s state at speed 1, 0.5 s adds 0.25. Time is not wrapped at 1, so the whole part
    // counts finished loops. A state of zero length stands still instead of dividing by zero.
    if (s.length > 0) p.normalizedTime += dt * s.speed / s.length;
    // Playing backwards stops at the start.
    if (p.normalizedTime < 0) p.normalizedTime = 0;
  };
  advance(ls.current);
  if (ls.next.state < 0) return;
  advance(ls.next);
  // The absolute value lets a fade finish even when the speed is negative and the states run
  // backwards.
  ls.transitionTime += std::fabs(dt);
  if (ls.transitionTime >= ls.transitionDuration) {
    // The target keeps the time it reached during the fade, so its motion continues without a
    // jump.
    ls.current = ls.next;
    ls.next = {};
    ls.transitionTime = ls.transitionDuration = 0;
  }
}

void Animator::Advance(float dt) {
  EnsureInitialised();
  // A NaN or infinite step is dropped here because it would stay in the normalised times of every
  // later frame.
  if (!runtimeAnimatorController || !std::isfinite(dt)) return;
  dt *= speed;
  for (int i = 0; i < static_cast<int>(m_layers.size()); ++i) {
    // Transitions come before the advance, so a fade that starts in this frame already receives
    // this frame's step.
    CheckTransitions(i);
    AdvanceLayer(i, dt);
  }
  // A second loop, so that IK receivers see every layer at its new time.
  for (int i = 0; i < static_cast<int>(m_layers.size()); ++i)
    if (runtimeAnimatorController->layers[static_cast<size_t>(i)].iKPass) RunIKPass(i);
}

// ---------------------------------------------------------------------------------------------
// IK

void Animator::SetIKPosition(AvatarIKGoal g, Vector3 p) { m_goals[static_cast<size_t>(g)].position = p; }
void Animator::SetIKRotation(AvatarIKGoal g, Quaternion r) { m_goals[static_cast<size_t>(g)].rotation = r; }
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) {
  m_goals[static_cast<size_t>(g)].positionWeight = Mathf::Clamp01(w);
}
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) {
  m_goals[static_cast<size_t>(g)].rotationWeight = Mathf::Clamp01(w);
}
Vector3 Animator::GetIKPosition(AvatarIKGoal g) const { return m_goals[static_cast<size_t>(g)].position; }
Quaternion Animator::GetIKRotation(AvatarIKGoal g) const { return m_goals[static_cast<size_t>(g)].rotation; }
float Animator::GetIKPositionWeight(AvatarIKGoal g) const {
  return m_goals[static_cast<size_t>(g)].positionWeight;
}
float Animator::GetIKRotationWeight(AvatarIKGoal g) const {
  return m_goals[static_cast<size_t>(g)].rotationWeight;
}

// Count is the size of the bone table, not a bone, and would index past its end.
void Animator::SetBoneTransform(HumanBodyBones bone, Transform* t) {
  if (bone == HumanBodyBones::Count) return;
  m_bones[static_cast<size_t>(bone)] = t;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  if (bone == HumanBodyBones::Count) return nullptr;
  return m_bones[static_cast<size_t>(bone)].get();
}

void Animator::RunIKPass(int layer) {
  // Goals hold for one pass: each frame the receivers set them again.
  for (Goal& g : m_goals) g.positionWeight = g.rotationWeight = 0;
  std::vector<std::pair<Ref<Behaviour>, AnimatorIKReceiver*>> receivers;
  // The receivers are gathered before any is called, so a callback that adds or removes components
  // does not disturb the loop. A receiver that is not a Behaviour is left out.
  for (AnimatorIKReceiver* r : sceneObject()->GetComponents<AnimatorIKReceiver>())
    if (auto* b = dynamic_cast<Behaviour*>(r)) receivers.emplace_back(b, r);
  // The state is checked just before each call, so a receiver disabled by an earlier one is
  // skipped.
  for (auto& [behaviour, receiver] : receivers)
    if (behaviour && behaviour->isActiveAndEnabled()) receiver->OnAnimatorIK(layer);
  for (int g = 0; g < 4; ++g) ApplyGoal(static_cast<AvatarIKGoal>(g));
}

// Position is solved before rotation because turning the upper bones also turns the end bone.
// Without an end bone the goal is ignored.
void Animator::ApplyGoal(AvatarIKGoal goal) {
  const Goal& g = m_goals[static_cast<size_t>(goal)];
  Chain chain = ChainOf(goal);
  Transform* end = GetBoneTransform(chain.end);
  if (!end) return;
  if (g.positionWeight > 0) {
    // The weight blends from the animated position, so 0.5 aims halfway to the goal.
    Vector3 target = Vector3::Lerp(end->position(), g.position, g.positionWeight);
    Transform* upper = GetBoneTransform(chain.upper);
    Transform* lower = GetBoneTransform(chain.lower);
    if (upper && lower) {
      // Two-bone solve: bend at the middle joint for the reach, then aim the chain.
      Vector3 a = upper->position(), b = lower->position(), c = end->position();
      float lab = (b - a).magnitude(), lcb = (c - b).magnitude();
      // Keeps the reach within what the two bones can form. With bones of 0.4 and 0.3 it stays
      // between 0.1001 and 0.6999, so a distant target leaves the limb almost straight.
      float lat = std::clamp((target - a).magnitude(), std::fabs(lab - lcb) + 1e-4f, lab + lcb - 1e-4f);
      if (lab > 1e-5f && lcb > 1e-5f) {
        float current = AngleBetween(a - b, c - b);
        // The law of cosines gives the middle joint's angle: bones of 0.4 and 0.3 with a reach of
        // 0.5 give (0.16 + 0.09 - 0.25) / 0.24 = 0, which is 90 degrees.
        float cosWanted = (lab * lab + lcb * lcb - lat * lat) / (2 * lab * lcb);
        float wanted = std::acos(std::clamp(cosWanted, -1.0f, 1.0f)) * Mathf::Rad2Deg;
        Vector3 axis = Vector3::Cross(a - b, c - b);
        // A straight limb has no bending plane and its cross product vanishes, so the upper bone's
        // forward axis supplies one, or its right axis if forward runs along the bone.
        if (axis.sqrMagnitude() < 1e-10f) axis = Vector3::Cross(a - b, upper->forward());
        if (axis.sqrMagnitude() < 1e-10f) axis = Vector3::Cross(a - b, upper->right());
        // Turning c - b about (a - b) x (c - b) opens the joint.
        lower->SetRotation(Quaternion::AngleAxis(wanted - current, axis.normalized()) * lower->rotation());
        // Read again because turning the lower bone has moved the end, so c is out of date. The
        // reach now has the wanted length and only its direction is left to correct.
        Vector3 reach = end->position() - a;
        upper->SetRotation(Quaternion::FromToRotation(reach, target - a) * upper->rotation());
      }
    } else {
      // Without both upper bones there is nothing to bend, so the end bone is moved directly.
      end->SetPosition(target);
    }
  }
  if (g.rotationWeight > 0)
    end->SetRotation(Quaternion::Slerp(end->rotation(), g.rotation, g.rotationWeight));
}

}  // namespace engine
