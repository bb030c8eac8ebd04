/*
 * Connects a behaviour to the scene and runtime that drive it. Changes of the enabled flag, timed
 * calls and reports of unused callbacks go to the Scene. Routines are started by the runtime's
 * scheduler, and the behaviour keeps only weak pointers to them so that it can stop them later.
 * Messages skip the scene's queue and run at once, through the CallTable of each behaviour found
 * on the object or, for a broadcast, on its active descendants too.
 */
#include "engine/core/Behaviour.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

// The flag is changed before the scene is told, so the scene already sees the new value. Off an
// object only the flag is stored.
void Behaviour::SetEnabled(bool value) {
  if (m_enabled == value) return;
  m_enabled = value;
  if (SceneObject* o = sceneObject()) o->scene().OnBehaviourEnabledChanged(*this);
}

// Running this body is what marks the phase as unused, so an override must not call it: the scene
// would then stop updating that behaviour. The same holds for FixedUpdate and LateUpdate.
void Behaviour::Update() {
  if (SceneObject* o = sceneObject()) o->scene().NoteUnusedPhase(*this, Scene::kSkipUpdate);
}
void Behaviour::FixedUpdate() {
  if (SceneObject* o = sceneObject()) o->scene().NoteUnusedPhase(*this, Scene::kSkipFixed);
}
void Behaviour::LateUpdate() {
  if (SceneObject* o = sceneObject()) o->scene().NoteUnusedPhase(*this, Scene::kSkipLate);
}

bool Behaviour::isActiveAndEnabled() const {
  return m_enabled && sceneObject() && sceneObject()->activeInHierarchy() && !IsDestroyed();
}

// --- Routines -------------------------------------------------------------------------------
RoutineHandle Behaviour::StartRoutine(Routine routine) {
  if (!sceneObject() || !sceneObject()->activeInHierarchy() || IsDestroyed()) {
    Log::Warning("core", name() + ": a routine cannot start on an inactive object");
    return {};
  }
  // Forget routines that have ended so the list stays short.
  std::erase_if(m_routines, [](const std::weak_ptr<RoutineState>& w) {
    auto s = w.lock();
    return !s || s->finished;
  });
  RoutineHandle handle = runtime().routines().Start(std::move(routine), this);
  // A routine without waits may already have ended inside Start, so only an unfinished one is
  // listed for StopAllRoutines.
  if (auto s = handle.state(); s && !s->finished) m_routines.push_back(s);
  return handle;
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
  auto s = handle.state();
  // A handle to another behaviour's routine is ignored.
  if (s && s->owner == this) s->Stop();
}

void Behaviour::StopAllRoutines() {
  // Moved out first, so code that runs during a Stop can change m_routines without upsetting this
  // loop.
  auto routines = std::move(m_routines);
  m_routines.clear();
  for (auto& w : routines)
    if (auto s = w.lock()) s->Stop();
}

void Behaviour::StopRoutinesOnDeactivate() { StopAllRoutines(); }

// --- Named calls ----------------------------------------------------------------------------
void Behaviour::Invoke(std::string_view name, float delay) {
  // A negative delay counts as 0. The final -1 stands where InvokeRepeating passes its rate, which
  // is above 0 there, so it marks a single call.
  if (sceneObject()) scene().AddInvoke(*this, name, delay < 0 ? 0 : delay, -1);
}

void Behaviour::InvokeRepeating(std::string_view name, float delay, float rate) {
  if (!sceneObject()) return;
  // Written as a negated test so that NaN is refused as well; `rate <= 0` would let it through.
  if (!(rate > 0)) {
    Log::Error("core", this->name() + ": InvokeRepeating of " + std::string(name) + " needs a rate > 0");
    return;
  }
  scene().AddInvoke(*this, name, delay < 0 ? 0 : delay, rate);
}

void Behaviour::CancelInvoke() {
  if (sceneObject()) scene().CancelInvokes(*this, {}, true);
}
void Behaviour::CancelInvoke(std::string_view name) {
  if (sceneObject()) scene().CancelInvokes(*this, name, false);
}
bool Behaviour::IsInvoking() const { return sceneObject() && scene().HasInvoke(*this, {}, true); }
bool Behaviour::IsInvoking(std::string_view name) const {
  return sceneObject() && scene().HasInvoke(*this, name, false);
}

namespace {

bool CallOn(SceneObject& object, std::string_view name, const std::any& arg) {
  bool received = false;
  // A copy: the call may add or remove components.
  std::vector<Ref<Behaviour>> targets;
  for (const auto& c : object.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->IsDestroyed()) targets.emplace_back(b);
  for (auto& ref : targets) {
    Behaviour* b = ref.get();
    // Null when an earlier call in this loop destroyed the behaviour.
    if (!b) continue;
    const CallTable* table = b->Calls();
    const CallTable::Thunk* thunk = table ? table->Find(name) : nullptr;
    if (!thunk) continue;
    received = true;
    (*thunk)(*b, arg);
  }
  return received;
}

bool Broadcast(SceneObject& object, std::string_view name, const std::any& arg) {
  // An inactive object ends its whole branch, so nothing below it is called.
  if (!object.activeInHierarchy()) return false;
  bool received = CallOn(object, name, arg);
  std::vector<Ref<SceneObject>> children;
  for (Transform* child : object.transform()->children()) children.emplace_back(child->sceneObject());
  // The recursive call stands left of `||` so that it runs for each remaining child; the other way
  // round, the first receiver would cut off its later siblings.
  for (auto& child : children)
    if (child) received = Broadcast(*child, name, arg) || received;
  return received;
}

}  // namespace

void Behaviour::SendMessage(std::string_view name, std::any arg, SendMessageOptions options) {
  SceneObject* o = sceneObject();
  if (!o || !o->activeInHierarchy()) return;
  if (!CallOn(*o, name, arg) && options == SendMessageOptions::RequireReceiver)
    Log::Error("core", o->name() + ": SendMessage " + std::string(name) + " has no receiver");
}

void Behaviour::BroadcastMessage(std::string_view name, std::any arg, SendMessageOptions options) {
  SceneObject* o = sceneObject();
  if (!o) return;
  // An inactive object counts as having no receiver here and can log the error, whereas
  // SendMessage returns silently for one.
  if (!Broadcast(*o, name, arg) && options == SendMessageOptions::RequireReceiver)
    Log::Error("core", o->name() + ": BroadcastMessage " + std::string(name) + " has no receiver");
}

}  // namespace engine
