/*
 * Owns the objects of a scene and runs their lifecycle from creation to OnDestroy, along with the
 * frame phases, named calls, cloning and searches. RefreshActive, OnComponentAttached and EndBuild
 * decide when a component wakes; EnableBehaviour then lists a behaviour in m_active, which
 * RunPhase walks, and, if it has not started, in m_pendingStart, which RunPendingStarts empties.
 * Between BeginBuild and EndBuild waking is put off, so a whole tree exists before its first
 * Awake. Destroyed objects lose their handles at once but stay in m_graveyard until EndOfFrame or
 * the destructor, so code still running on them keeps valid memory. Type searches use buckets that
 * Register, Unregister and SetLive keep in step with activity.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <array>
#include <exception>
#include <mutex>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {

// Runs one callback; an exception is logged and the frame goes on, as the player would expect.
template <class F>
void Guarded(const Component& c, const char* what, F&& f) {
  // The component is named after the callback has thrown, so it must outlive the call even if it
  // destroyed itself; m_graveyard sees to that.
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("core", c.name() + ": " + what + " failed: " + e.what());
  } catch (...) {
    Log::Error("core", c.name() + ": " + what + " failed");
  }
}

// Lower execution order first, then the older sequence number: order -10 runs before 0, and of two
// with order 0, sequence 5 runs before 9. Sequence numbers come from one counter, so the order is
// total.
bool OrderLess(int ao, std::int64_t as, int bo, std::int64_t bs) { return ao != bo ? ao < bo : as < bs; }

// The position of a name is its layer number, so "Water" is layer 4. The mutex guards the names,
// which all scenes share.
struct LayerTable {
  std::mutex mutex;
  std::array<std::string, Layers::kCount> names{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
};
LayerTable& LayerNames() {
  static LayerTable table;
  return table;
}

}  // namespace

// --- Layers ---------------------------------------------------------------------------------
int Layers::NameToLayer(std::string_view name) {
  auto& t = LayerNames();
  std::lock_guard lock(t.mutex);
  // Layers without a name hold an empty string, so an empty name would otherwise match the first
  // of them.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (t.names[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

// Returns a copy made under the lock, since SetName may replace the string afterwards. A layer out
// of range gives an empty string.
std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return {};
  auto& t = LayerNames();
  std::lock_guard lock(t.mutex);
  return t.names[static_cast<std::size_t>(layer)];
}

void Layers::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= kCount) {
    Log::Error("core", "layer " + std::to_string(layer) + " out of range 0..31");
    return;
  }
  auto& t = LayerNames();
  std::lock_guard lock(t.mutex);
  t.names[static_cast<std::size_t>(layer)] = std::move(name);
}

// Sets one bit per known name: "Default" and "Water" give 1 | 16 = 17. An unknown name adds
// nothing and raises no error.
std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
  return mask;
}

// --- Scene ----------------------------------------------------------------------------------
Scene::Scene(Runtime* runtime) : m_runtime(runtime) {}

// Clear only moves the objects to the graveyard. They are freed explicitly here, while the other
// members still exist, rather than in member destruction order.
Scene::~Scene() {
  Clear();
  m_graveyard.clear();
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject* o = owned.get();
  // The object's own transform gets its sequence number and type registration here, as
  // OnComponentAttached does for other components.
  o->m_transform->m_sequence = m_nextSequence++;
  m_objectIndex[o] = m_objects.size();
  m_objects.push_back(std::move(owned));
  Register(*o->m_transform);
  if (parent) {
    o->m_transform->m_parent = parent;
    // The size before the push is the index the new child is about to take.
    o->m_transform->m_siblingIndex = static_cast<int>(parent->m_children.size());
    parent->m_children.push_back(o->m_transform);
    // A child made under a template is part of it, and RefreshActive keeps template objects
    // inactive.
    o->m_isTemplate = parent->sceneObject()->m_isTemplate;
    RefreshActive(*o, parent->sceneObject()->m_activeInHierarchy);
  } else {
    LinkRoot(*o);
    RefreshActive(*o, true);
  }
  return o;
}

// A template is kept in m_objects and m_templates but not among the roots, and it is never
// activated, so name and tag searches do not meet it and its components do not wake until it is
// cloned.
SceneObject* Scene::CreateTemplate(std::string name) {
  if (m_templates.count(name)) Log::Warning("core", "template " + name + " registered twice; the last one wins");
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, name));
  SceneObject* o = owned.get();
  o->m_isTemplate = true;
  o->m_transform->m_sequence = m_nextSequence++;
  m_objectIndex[o] = m_objects.size();
  m_objects.push_back(std::move(owned));
  Register(*o->m_transform);
  m_templates[std::move(name)] = o;
  return o;
}

SceneObject* Scene::Template(std::string_view name) const {
  auto it = m_templates.find(std::string(name));
  return it == m_templates.end() ? nullptr : it->second;
}

std::vector<SceneObject*> Scene::RootObjects() const { return m_roots; }

// The slot number lets DestroyObjectNow blank this entry without shifting the others. A transform
// must not be listed twice before TakeMovedTransforms, or the first entry would have no slot
// leading to it.
void Scene::ListMoved(Transform& t) {
  t.m_moveListed = true;
  t.m_moveSlot = static_cast<std::uint32_t>(m_movedTransforms.size());
  m_movedTransforms.push_back(&t);
}

// Hands over the moved transforms in the order they were listed and lowers their flags, so the
// next move can list them again. Null entries belong to objects destroyed since.
void Scene::TakeMovedTransforms(std::vector<Transform*>& out) {
  out.clear();
  for (Transform* t : m_movedTransforms)
    if (t) {
      t->m_moveListed = false;
      out.push_back(t);
    }
  m_movedTransforms.clear();
}

// --- Hierarchy bookkeeping ------------------------------------------------------------------
// Every transform knows its place among its siblings (or the roots), so that searches can put
// what they find in hierarchy order without walking the hierarchy.
void Scene::Unlink(SceneObject& o) {
  Transform& t = *o.m_transform;
  if (t.m_parent) {
    auto& siblings = t.m_parent->m_children;
    const auto at = static_cast<std::size_t>(t.m_siblingIndex);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < siblings.size(); ++i) siblings[i]->m_siblingIndex = static_cast<int>(i);
    t.m_parent = nullptr;
  } else if (const int at = RootIndexOf(o); at < static_cast<int>(m_roots.size()) && m_roots[at] == &o) {
    m_roots.erase(m_roots.begin() + at);
    RenumberRoots(static_cast<std::size_t>(at));
  }
}

// An index that is negative or past the end appends. Templates are kept out of the roots.
void Scene::LinkRoot(SceneObject& o, int index) {
  if (o.m_isTemplate) return;
  if (index < 0 || index >= static_cast<int>(m_roots.size())) {
    o.m_transform->m_siblingIndex = static_cast<int>(m_roots.size());
    m_roots.push_back(&o);
  } else {
    m_roots.insert(m_roots.begin() + index, &o);
    RenumberRoots(static_cast<std::size_t>(index));
  }
}

void Scene::RenumberRoots(std::size_t from) {
  for (std::size_t i = from; i < m_roots.size(); ++i) m_roots[i]->m_transform->m_siblingIndex = static_cast<int>(i);
}

// The sibling index counts among siblings for a child and among roots for a root, so it is trusted
// only if the root list has this object at that place. The answer 0 therefore means either the
// first root or no root, and callers must check the entry.
int Scene::RootIndexOf(const SceneObject& o) const {
  const int at = o.m_transform->m_siblingIndex;
  const bool isRoot = !o.m_transform->m_parent && at >= 0 && at < static_cast<int>(m_roots.size()) && m_roots[at] == &o;
  return isRoot ? at : 0;
}

void Scene::SetRootIndexOf(SceneObject& o, int index) {
  const int at = RootIndexOf(o);
  if (at >= static_cast<int>(m_roots.size()) || m_roots[at] != &o) return;
  m_roots.erase(m_roots.begin() + at);
  // Clamped after the erase, so the highest index is the last place. Moving A of A, B, C, D to 2
  // gives B, C, A, D, and an index of 9 gives B, C, D, A.
  index = std::clamp(index, 0, static_cast<int>(m_roots.size()));
  m_roots.insert(m_roots.begin() + index, &o);
  // Places before the lower of the old and new index did not change.
  RenumberRoots(static_cast<std::size_t>(std::min(at, index)));
}

// --- Lifecycle ------------------------------------------------------------------------------
Scene::ListEntry Scene::EntryOf(Behaviour& b) {
  ListEntry e;
  e.order = b.m_order;
  e.started = b.m_flags.started;
  e.sequence = b.m_sequence;
  e.behaviour = &b;
  return e;
}

void Scene::Insert(std::vector<ListEntry>& list, Behaviour& b) {
  const ListEntry e = EntryOf(b);
  auto it = std::upper_bound(list.begin(), list.end(), e, [](const ListEntry& x, const ListEntry& y) {
    return OrderLess(x.order, x.sequence, y.order, y.sequence);
  });
  list.insert(it, e);
}

// Blanks the entry instead of erasing it, because RunPhase may be walking the list. The order and
// sequence stay in the blank entry, so the list remains sorted for binary search. A behaviour
// disabled and enabled again can have several entries with the same key, hence the loop. Its
// m_order must not change while it is listed, or the search would miss it.
void Scene::Remove(std::vector<ListEntry>& list, const Behaviour& b) {
  ListEntry key = EntryOf(const_cast<Behaviour&>(b));
  auto it = std::lower_bound(list.begin(), list.end(), key, [](const ListEntry& x, const ListEntry& y) {
    return OrderLess(x.order, x.sequence, y.order, y.sequence);
  });
  for (; it != list.end() && it->order == b.m_order && it->sequence == b.m_sequence; ++it)
    if (it->behaviour == &b) it->behaviour = nullptr;
}

void Scene::Compact(std::vector<ListEntry>& list) {
  std::erase_if(list, [](const ListEntry& e) { return e.behaviour == nullptr; });
}

// The enableCalled flag pairs OnEnable with OnDisable and is set before the callback, so a nested
// call returns at once. OnEnable comes last because it may disable the behaviour again, and
// DisableBehaviour must then find the entry.
void Scene::EnableBehaviour(Behaviour& b) {
  if (b.m_flags.enableCalled || b.IsDestroyed()) return;
  b.m_flags.enableCalled = true;
  // Inserting into m_active during a walk would shift or reallocate the entries under RunPhase, so
  // new ones wait in m_added.
  if (m_walking)
    m_added.push_back(EntryOf(b));
  else
    Insert(m_active, b);
  if (!b.m_flags.started) m_pendingStart.emplace_back(&b);
  Guarded(b, "OnEnable", [&] { b.OnEnable(); });
}

// Does nothing unless OnEnable was called, so each OnDisable answers one OnEnable. A waiting entry
// in m_pendingStart is left there; RunPendingStarts drops it when it sees enableCalled is false.
void Scene::DisableBehaviour(Behaviour& b) {
  if (!b.m_flags.enableCalled) return;
  b.m_flags.enableCalled = false;
  Remove(m_active, b);
  for (auto& e : m_added)
    if (e.behaviour == &b) e.behaviour = nullptr;
  // Blank entries are removed later, in EndOfFrame, when no walk is under way.
  m_activeDirty = true;
  Guarded(b, "OnDisable", [&] { b.OnDisable(); });
}

// Each component gets Awake and then at once its OnEnable, before the next component's Awake.
// Components on inactive objects are passed over; they wake through Awaken once the object becomes
// active. The raw pointers hold through the loop because a component destroyed by a callback waits
// in the graveyard, where IsDestroyed still tells.
void Scene::AwakenInOrder(std::vector<Component*>& components) {
  std::stable_sort(components.begin(), components.end(), [](const Component* a, const Component* b) {
    return OrderLess(a->m_order, a->m_sequence, b->m_order, b->m_sequence);
  });
  for (Component* c : components) {
    if (c->IsDestroyed() || !c->m_object || !c->m_object->m_activeInHierarchy) continue;
    if (!c->m_awoken) {
      c->m_awoken = true;
      Guarded(*c, "Awake", [&] { c->Awake(); });
    }
    // Awake may have destroyed the component or deactivated its object, and then OnEnable must not
    // follow.
    if (c->IsDestroyed() || !c->m_object->m_activeInHierarchy) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c); b && b->m_enabled) EnableBehaviour(*b);
  }
}

void Scene::Awaken(SceneObject& o) {
  // Components added by Awake or OnEnable of this object handle themselves on attach.
  std::vector<Ref<Component>> list;
  // Handles in a separate list, because Awake may add or destroy components and so change
  // m_components. Unlike AwakenInOrder, this goes in attach order, not execution order.
  for (const auto& c : o.m_components) list.emplace_back(c.get());
  o.m_awoken = true;
  for (auto& ref : list) {
    Component* c = ref.get();
    if (!c || !o.m_activeInHierarchy) continue;
    if (!c->m_awoken) {
      c->m_awoken = true;
      Guarded(*c, "Awake", [&] { c->Awake(); });
    }
    if (c->IsDestroyed() || !o.m_activeInHierarchy) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c); b && b->m_enabled) EnableBehaviour(*b);
  }
}

// Works out whether the object is active from its parent and its own flags, and passes the result
// down. If nothing changes it stops at once, since the children's state depends on this object's
// state and their own flags.
void Scene::RefreshActive(SceneObject& o, bool parentActive) {
  bool now = parentActive && o.m_activeSelf && !o.m_isTemplate && !o.IsDestroyed();
  if (now == o.m_activeInHierarchy) return;
  o.m_activeInHierarchy = now;
  // The type buckets change before the callbacks, so a search made in Awake or OnDisable already
  // sees this object's new state.
  SetLive(o, now);
  if (now) {
    // During a build the components wait in m_pendingAwake, and EndBuild wakes them.
    if (!building()) Awaken(o);
  } else {
    for (const auto& c : o.m_components) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        b->StopRoutinesOnDeactivate();
        DisableBehaviour(*b);
      }
    }
  }
  // Children may change while callbacks run; walk a copy of handles.
  std::vector<Ref<SceneObject>> children;
  for (Transform* child : o.m_transform->m_children) children.emplace_back(child->sceneObject());
  // A callback may have moved a child elsewhere, so its parent is checked again. The object's
  // current flag is passed rather than the earlier result, since a callback may have changed that
  // too.
  for (auto& child : children)
    if (child && child->m_transform->m_parent == o.m_transform) RefreshActive(*child, o.m_activeInHierarchy);
}

void Scene::OnActiveChanged(SceneObject& o) {
  SceneObject* parent = o.parentObject();
  RefreshActive(o, parent ? parent->m_activeInHierarchy : true);
}

void Scene::OnComponentAttached(SceneObject& o, Component& c) {
  c.m_sequence = m_nextSequence++;
  Register(c);
  if (building()) {
    m_pendingAwake.push_back(&c);
    return;
  }
  // On an inactive object Awake waits until RefreshActive activates it.
  if (!o.m_activeInHierarchy) return;
  c.m_awoken = true;
  Guarded(c, "Awake", [&] { c.Awake(); });
  if (c.IsDestroyed() || !o.m_activeInHierarchy) return;
  if (auto* b = dynamic_cast<Behaviour*>(&c); b && b->m_enabled) EnableBehaviour(*b);
}

void Scene::OnBehaviourEnabledChanged(Behaviour& b) {
  if (b.IsDestroyed() || !b.m_object) return;
  if (!b.m_enabled) {
    DisableBehaviour(b);
    return;
  }
  // Before Awake, a change of the enabled flag needs no action: the waking code reads m_enabled
  // itself.
  if (b.m_awoken && b.m_object->m_activeInHierarchy) EnableBehaviour(b);
}

// Builds nest, for example an Instantiate inside a scene builder; only the outermost EndBuild
// wakes components.
void Scene::BeginBuild() { ++m_buildDepth; }

void Scene::EndBuild() {
  if (m_buildDepth == 0) return;
  if (--m_buildDepth > 0) return;
  // The list is taken over first, because an Awake may start and end a build of its own, which
  // fills and empties m_pendingAwake while this list is still being worked through.
  std::vector<Component*> pending;
  pending.swap(m_pendingAwake);
  // A builder may set the order right after AddComponent: take it now that the build is over.
  // Components of objects destroyed while building are gone from the list already.
  for (Component* c : pending) c->m_order = c->executionOrder;
  AwakenInOrder(pending);
}

// --- Frame phases ---------------------------------------------------------------------------
void Scene::RunPendingStarts() {
  // Repeats until the list stays empty, so behaviours enabled by a Start get theirs in the same
  // call. Execution order holds within each batch, not across batches.
  while (!m_pendingStart.empty()) {
    std::vector<Ref<Behaviour>> batch;
    batch.swap(m_pendingStart);
    // Handles of destroyed behaviours must go before the sort, which dereferences every entry.
    std::erase_if(batch, [](const Ref<Behaviour>& r) { return !r; });
    std::stable_sort(batch.begin(), batch.end(), [](const Ref<Behaviour>& a, const Ref<Behaviour>& b) {
      return OrderLess(a->m_order, a->m_sequence, b->m_order, b->m_sequence);
    });
    for (auto& ref : batch) {
      Behaviour* b = ref.get();
      // A behaviour disabled before its Start gets it when it is enabled again.
      if (!b || b->m_flags.started || !b->m_flags.enableCalled) continue;
      // Set before the call, so that a behaviour that disables and enables itself in Start is not
      // queued again. It also drops duplicates left by being enabled twice before Start.
      b->m_flags.started = true;
      Guarded(*b, "Start", [&] { b->Start(); });
    }
  }
}

namespace {
// Sets the flag for the length of a scope. The destructor writes false, not the earlier value, so
// walks must not nest.
struct WalkGuard {
  bool& flag;
  explicit WalkGuard(bool& f) : flag(f) { flag = true; }
  ~WalkGuard() { flag = false; }
};
}  // namespace

// One walk of the active list; a behaviour whose phase method is the empty default is skipped
// from then on.
void Scene::RunPhase(std::uint8_t skipBit, void (Behaviour::*phase)(), const char* what) {
  {
    // While this is set, EnableBehaviour leaves the list alone. The inner block ends the guard
    // before m_added is merged below.
    WalkGuard walk(m_walking);
    // How many entries ahead a behaviour's vtable is fetched: far enough to hide a miss when
    // there are more behaviours than fit in the cache.
    constexpr std::size_t kAhead = 32;
    const std::size_t n = m_active.size();
    ListEntry* entries = m_active.data();  // the list does not reallocate during the walk
    for (std::size_t i = 0; i < n; ++i) {
      // The pointer may be null for a blank entry; a prefetch of it does not fault.
      if (i + kAhead < n) __builtin_prefetch(entries[i + kAhead].behaviour);
      ListEntry& e = entries[i];
      if (e.skip & skipBit) continue;
      Behaviour* b = e.behaviour;
      if (!b) continue;
      // The entry's flag saves a read of the behaviour once it is true. Until RunPendingStarts has
      // given the behaviour its Start, every phase passes it over.
      if (!e.started) {
        if (!b->m_flags.started) continue;
        e.started = true;
      }
      // Cleared so that a mark left by an earlier behaviour is not taken for this one. Afterwards
      // both the behaviour and the phase must match before the bit is set. Each phase has its own
      // bit, so a behaviour without Update still gets LateUpdate.
      m_unusedPhaseOf = nullptr;
      Guarded(*b, what, [&] { (b->*phase)(); });
      if (m_unusedPhaseOf == b && m_unusedPhase == skipBit) e.skip |= skipBit;
    }
  }
  // Behaviours enabled during the walk join for the next phase. One that had already started and
  // was enabled again in Update gets LateUpdate in the same frame; a new one waits for its Start
  // in the next frame.
  for (auto& e : m_added)
    if (e.behaviour) Insert(m_active, *e.behaviour);
  m_added.clear();
}

void Scene::RunFixedUpdate() {
  RunPhase(kSkipFixed, &Behaviour::FixedUpdate, "FixedUpdate");
}

void Scene::RunUpdate() { RunPhase(kSkipUpdate, &Behaviour::Update, "Update"); }

void Scene::RunLateUpdate() {
  RunPhase(kSkipLate, &Behaviour::LateUpdate, "LateUpdate");
}

// Walks a list of handles, since the callback may enable, disable or destroy behaviours. Those
// disabled meanwhile are passed over and those enabled meanwhile are not included. Having had
// Start is not required.
void Scene::ForEachActiveBehaviour(const std::function<void(Behaviour&)>& fn) {
  std::vector<Ref<Behaviour>> list;
  list.reserve(m_active.size());
  for (auto& e : m_active)
    if (e.behaviour) list.emplace_back(e.behaviour);
  for (auto& ref : list)
    if (Behaviour* b = ref.get(); b && b->m_flags.enableCalled) Guarded(*b, "callback", [&] { fn(*b); });
}

// --- Named calls ----------------------------------------------------------------------------
void Scene::AddInvoke(Behaviour& b, std::string_view name, double delay, double rate) {
  double now = m_runtime ? m_runtime->time().time : 0.0;
  m_invokes.push_back({Ref<Behaviour>(&b), std::string(name), now + delay, rate, m_nextInvoke++});
}

// Must run before the behaviour's handle is released, because afterwards the stored target no
// longer leads to it. With all set, the name is ignored.
void Scene::CancelInvokes(const Behaviour& b, std::string_view name, bool all) {
  std::erase_if(m_invokes, [&](const Invocation& inv) {
    return inv.target.get() == &b && (all || inv.name == name);
  });
}

bool Scene::HasInvoke(const Behaviour& b, std::string_view name, bool all) const {
  for (const auto& inv : m_invokes)
    if (inv.target.get() == &b && (all || inv.name == name)) return true;
  return false;
}

// Runs copies of the due calls, earliest first. Calls scheduled meanwhile wait for the next pass,
// even with no delay. A repeating call runs once per pass: due at 1.0 with a rate of 0.1 and now
// at 1.35, it runs once and becomes due at 1.1, so it catches up over the following frames.
void Scene::RunDueInvokes(double now) {
  if (m_invokes.empty()) return;
  std::vector<Invocation> due;
  for (const auto& inv : m_invokes)
    if (inv.due <= now + 1e-9) due.push_back(inv);
  if (due.empty()) return;
  std::sort(due.begin(), due.end(), [](const Invocation& a, const Invocation& b) {
    return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
  });
  for (const auto& inv : due) {
    // Still scheduled? An earlier call of this pass may have cancelled it.
    auto it = std::find_if(m_invokes.begin(), m_invokes.end(),
                           [&](const Invocation& x) { return x.sequence == inv.sequence; });
    if (it == m_invokes.end()) continue;
    Behaviour* b = it->target.get();
    bool repeat = it->rate > 0 && b;
    // Moved on or erased before the call, so that the callback can cancel or reschedule it and the
    // iterator is not needed afterwards. On an inactive object a one-time call is thus dropped,
    // while a repeating one keeps its schedule.
    if (repeat)
      it->due += it->rate;
    else
      m_invokes.erase(it);
    // Delayed calls do not run on inactive objects.
    if (!b || !b->sceneObject()->activeInHierarchy()) continue;
    const CallTable* table = b->Calls();
    const CallTable::Thunk* thunk = table ? table->Find(inv.name) : nullptr;
    if (!thunk) {
      Log::Error("core", b->name() + ": no operation named " + inv.name + " to invoke");
      // Removes all calls of that name, so a repeating one does not log the error again each time.
      // The name passed belongs to the copy in due and survives the erase.
      CancelInvokes(*b, inv.name, false);
      continue;
    }
    Guarded(*b, "invoked call", [&] { (*thunk)(*b, std::any{}); });
  }
}

// --- Destroy --------------------------------------------------------------------------------
void Scene::Destroy(Object* target, float delay) {
  if (!target || target->IsDestroyed()) return;
  if (delay > 0) {
    double now = m_runtime ? m_runtime->time().time : 0.0;
    m_delayedDestroys.push_back({target->handle(), now + delay});
    return;
  }
  m_destroyQueue.push_back(target->handle());
}

// The callbacks run before this returns, but the memory is released only when the graveyard is
// emptied, so a behaviour may destroy itself from its own method.
void Scene::DestroyImmediate(Object* target) {
  if (!target || target->IsDestroyed()) return;
  if (auto* o = dynamic_cast<SceneObject*>(target))
    DestroyObjectNow(*o);
  else if (auto* c = dynamic_cast<Component*>(target))
    DestroyComponentNow(*c);
}

void Scene::DestroyComponentNow(Component& c) {
  if (c.IsDestroyed()) return;
  SceneObject* o = c.m_object;
  // Every object needs its transform for its place in the hierarchy, so it goes only with the
  // object.
  if (&c == o->m_transform) {
    Log::Error("core", o->name() + ": a Transform cannot be destroyed; destroy the object");
    return;
  }
  // Routines, OnDisable and named calls come first, then OnDestroy, and only then is the handle
  // released, so that references to the component still resolve inside the callbacks.
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    b->StopAllRoutines();
    DisableBehaviour(*b);
    CancelInvokes(*b, {}, true);
  }
  // OnDestroy answers Awake: a component that never woke does not get it.
  if (c.m_awoken) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
  c.ReleaseHandle();
  Unregister(c);
  auto& list = o->m_components;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    m_graveyard.push_back(std::move(*it));
    list.erase(it);
    ++o->m_componentsVersion;
  }
  // A component destroyed during a build must not be left for EndBuild, which uses the pointers in
  // this list.
  std::erase(m_pendingAwake, &c);
}

// Destroys a whole tree in stages: OnDisable for every behaviour in it, then OnDestroy for every
// awoken component, then the removal itself. The callbacks therefore still find the tree linked
// and its handles valid.
void Scene::DestroyObjectNow(SceneObject& root) {
  if (root.IsDestroyed()) return;
  // Collect the tree first: callbacks below may reparent or destroy.
  std::vector<SceneObject*> tree;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    tree.push_back(o);
    // Pushed in reverse so that the first child is popped first. A root with children A and B,
    // where A has child C, gives root, A, C, B.
    for (auto it = o->m_transform->m_children.rbegin(); it != o->m_transform->m_children.rend(); ++it)
      stack.push_back((*it)->sceneObject());
  }
  std::vector<Ref<SceneObject>> refs(tree.begin(), tree.end());
  for (auto& r : refs) {
    if (!r) continue;
    for (const auto& c : r->m_components)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        b->StopAllRoutines();
        DisableBehaviour(*b);
        CancelInvokes(*b, {}, true);
      }
  }
  for (auto& r : refs) {
    if (!r) continue;
    // OnDestroy may add or remove components, so handles are collected before the calls.
    std::vector<Ref<Component>> comps;
    for (const auto& c : r->m_components) comps.emplace_back(c.get());
    for (auto& c : comps)
      if (c && c->m_awoken) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
  }
  // Whatever was added under the tree by the callbacks goes with it.
  if (root.IsDestroyed()) return;
  // Only the top of the tree is unlinked; the links inside it go away with the objects. This comes
  // after the callbacks, which may still look at the parent.
  Unlink(root);
  // Collected anew, since callbacks may have changed the tree. No callback runs from here on, so
  // raw pointers are enough.
  std::vector<SceneObject*> all;
  stack = {&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    all.push_back(o);
    for (Transform* child : o->m_transform->m_children) stack.push_back(child->sceneObject());
  }
  for (SceneObject* o : all) {
    for (const auto& c : o->m_components) {
      c->ReleaseHandle();
      Unregister(*c);
      std::erase(m_pendingAwake, c.get());
    }
    o->m_activeInHierarchy = false;
    // The list of moved transforms holds raw pointers, and this one would dangle once the
    // graveyard is emptied.
    if (o->m_transform->m_moveListed) m_movedTransforms[o->m_transform->m_moveSlot] = nullptr;
    o->ReleaseHandle();
    // Compared by object, not by name, so a newer template registered under the same name stays.
    if (o->m_isTemplate) std::erase_if(m_templates, [&](const auto& kv) { return kv.second == o; });
    Bury(*o);
  }
}

// Moves ownership to the graveyard and fills the hole with the last object, which avoids shifting
// the list: with five objects, burying index 1 puts the one from index 4 there and updates its
// entry in m_objectIndex. The order of m_objects therefore carries no meaning.
void Scene::Bury(SceneObject& o) {
  auto it = m_objectIndex.find(&o);
  if (it == m_objectIndex.end()) return;
  std::size_t i = it->second;
  m_objectIndex.erase(it);
  m_graveyard.push_back(std::move(m_objects[i]));
  if (i + 1 != m_objects.size()) {
    m_objects[i] = std::move(m_objects.back());
    m_objectIndex[m_objects[i].get()] = i;
  }
  m_objects.pop_back();
}

void Scene::EndOfFrame(double now) {
  if (!m_delayedDestroys.empty()) {
    std::vector<DelayedDestroy> keep;
    for (auto& d : m_delayedDestroys) {
      // The target was destroyed before its delay ran out, so the request is dropped.
      if (!d.target->target) continue;
      if (d.due <= now + 1e-9)
        m_destroyQueue.push_back(d.target);
      else
        keep.push_back(d);
    }
    m_delayedDestroys.swap(keep);
  }
  // Destroy callbacks may queue further objects; those go in the same call.
  while (!m_destroyQueue.empty()) {
    auto queue = std::move(m_destroyQueue);
    m_destroyQueue.clear();
    for (auto& h : queue)
      if (h->target) DestroyImmediate(h->target);
  }
  // From here on, raw pointers to destroyed objects are invalid. It must follow the loop above,
  // which still runs callbacks on such objects.
  m_graveyard.clear();
  if (m_activeDirty) {
    Compact(m_active);
    m_activeDirty = false;
  }
}

void Scene::DontDestroyOnLoad(SceneObject* object) {
  if (!object || object->IsDestroyed()) return;
  // The mark goes on the root because Unload decides by root: keeping one object keeps its whole
  // tree.
  SceneObject* root = object->transform()->root()->sceneObject();
  if (root->m_isTemplate) {
    Log::Warning("core", object->name() + ": a template cannot be kept across scene loads");
    return;
  }
  root->m_keepOnLoad = true;
}

void Scene::Unload() {
  // Handles, because the callbacks of one tree may destroy another tree in the list.
  std::vector<Ref<SceneObject>> doomed;
  for (SceneObject* r : m_roots)
    if (!r->m_keepOnLoad) doomed.emplace_back(r);
  for (auto& kv : m_templates) doomed.emplace_back(kv.second);
  for (auto& r : doomed)
    if (r) DestroyObjectNow(*r);
  // Objects made by OnDestroy callbacks go too, unless a kept tree took them in.
  std::vector<Ref<SceneObject>> leftovers;
  for (SceneObject* r : m_roots)
    if (!r->m_keepOnLoad) leftovers.emplace_back(r);
  for (auto& r : leftovers)
    if (r) DestroyObjectNow(*r);
  // What is still scheduled on a kept tree stays scheduled.
  std::erase_if(m_invokes, [](const Invocation& inv) { return !inv.target; });
  std::erase_if(m_destroyQueue, [](const auto& h) { return !h->target; });
  std::erase_if(m_delayedDestroys, [](const DelayedDestroy& d) { return !d.target->target; });
  std::erase_if(m_pendingStart, [](const Ref<Behaviour>& r) { return !r; });
  Compact(m_active);
}

// Unlike Unload, this also removes the trees marked to be kept. The objects stay in the graveyard;
// the caller or the destructor frees them.
void Scene::Clear() {
  auto roots = m_roots;
  std::vector<Ref<SceneObject>> refs(roots.begin(), roots.end());
  for (auto& r : refs)
    if (r) DestroyObjectNow(*r);
  std::vector<Ref<SceneObject>> templates;
  for (auto& kv : m_templates) templates.emplace_back(kv.second);
  for (auto& r : templates)
    if (r) DestroyObjectNow(*r);
  // Anything left (objects made by OnDestroy callbacks) goes too.
  while (!m_objects.empty()) {
    SceneObject* o = m_objects.back().get();
    // An object under a living parent is destroyed from its root, so that the tree goes as a
    // whole.
    if (o->parentObject() == nullptr || o->parentObject()->IsDestroyed())
      DestroyObjectNow(*o);
    else
      DestroyObjectNow(*o->m_transform->root()->sceneObject());
  }
  m_invokes.clear();
  m_destroyQueue.clear();
  m_delayedDestroys.clear();
  m_pendingStart.clear();
  Compact(m_active);
}

// --- Finding --------------------------------------------------------------------------------
namespace {
// Visits active objects, parent before children, in sibling order. An inactive object ends its
// branch but not the walk, so it returns true; false from the callback stops everything.
template <class F>
bool WalkActive(SceneObject* o, F&& f) {
  if (!o->activeInHierarchy()) return true;
  if (!f(o)) return false;
  for (Transform* child : o->transform()->children())
    if (!WalkActive(child->sceneObject(), f)) return false;
  return true;
}
}  // namespace

// A plain name finds the first active object in hierarchy order. A name with a slash is a path
// from a root, with or without a leading slash: "/A/B/C" and "A/B/C" both look for root A and then
// "B/C" below it. If the path fails under one root, the next root of that name is tried.
SceneObject* Scene::Find(std::string_view name) const {
  if (name.empty()) return nullptr;
  std::size_t slash = name.find('/');
  if (slash != std::string_view::npos) {
    std::string_view first = slash == 0 ? name.substr(1) : name.substr(0, slash);
    std::string_view rest = slash == 0 ? std::string_view{} : name.substr(slash + 1);
    if (slash == 0) {
      std::size_t s2 = first.find('/');
      // The rest must be cut out before the next line shortens the string it comes from. Without a
      // second slash, substr up to npos keeps the whole name.
      rest = s2 == std::string_view::npos ? std::string_view{} : first.substr(s2 + 1);
      first = first.substr(0, s2);
    }
    for (SceneObject* r : m_roots) {
      if (r->name() != first || !r->activeInHierarchy()) continue;
      if (rest.empty()) return r;
      if (Transform* t = r->transform()->Find(rest); t && t->sceneObject()->activeInHierarchy())
        return t->sceneObject();
    }
    return nullptr;
  }
  SceneObject* found = nullptr;
  for (SceneObject* r : m_roots)
    if (!WalkActive(r, [&](SceneObject* o) {
          if (o->name() == name) found = o;
          return found == nullptr;
        }))
      break;
  return found;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  for (SceneObject* r : m_roots)
    if (!WalkActive(r, [&](SceneObject* o) {
          if (o->CompareTag(tag)) found = o;
          return found == nullptr;
        }))
      break;
  return found;
}

std::vector<SceneObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (SceneObject* r : m_roots) WalkActive(r, [&](SceneObject* o) {
      if (o->CompareTag(tag)) out.push_back(o);
      return true;
    });
  return out;
}

// --- Registry by type -------------------------------------------------------------------------
void Scene::Register(Component& c) {
  const std::type_info* type = &typeid(c);
  auto [it, added] = m_bucketOfType.try_emplace(type, static_cast<std::uint32_t>(m_typeBuckets.size()));
  if (added) m_typeBuckets.emplace_back();
  TypeBucket& bucket = m_typeBuckets[it->second];
  c.m_typeBucket = it->second;
  c.m_typeLive = c.m_object && c.m_object->m_activeInHierarchy;
  auto& list = c.m_typeLive ? bucket.live : bucket.idle;
  c.m_typeSlot = static_cast<std::uint32_t>(list.size());
  list.push_back(&c);
}

// The last entry fills the hole, so removal takes constant time but loses order: removing X from
// X, Y, Z leaves Z, Y. The bucket number becomes ~0u, which makes a second call return at the top.
// m_typeLive must still name the list the component is in.
void Scene::Unregister(Component& c) {
  if (c.m_typeBucket >= m_typeBuckets.size()) return;
  TypeBucket& bucket = m_typeBuckets[c.m_typeBucket];
  auto& list = c.m_typeLive ? bucket.live : bucket.idle;
  Component* last = list.back();
  list[c.m_typeSlot] = last;
  last->m_typeSlot = c.m_typeSlot;
  list.pop_back();
  c.m_typeBucket = ~0u;
}

void Scene::SetLive(SceneObject& o, bool live) {
  for (const auto& owned : o.m_components) {
    Component& c = *owned;
    // Saved because Unregister overwrites the bucket number.
    const std::uint32_t b = c.m_typeBucket;
    if (b >= m_typeBuckets.size() || c.m_typeLive == live) continue;
    Unregister(c);
    TypeBucket& bucket = m_typeBuckets[b];
    c.m_typeBucket = b;
    c.m_typeLive = live;
    auto& list = live ? bucket.live : bucket.idle;
    c.m_typeSlot = static_cast<std::uint32_t>(list.size());
    list.push_back(&c);
  }
}

// Keeps, for each type asked for, the buckets whose components match, so that each bucket is
// tested once. One sample is enough because all components in a bucket share the same exact type.
// If ten buckets were seen and two have been added, only the new ones and those still empty are
// looked at.
const Scene::TypeQuery& Scene::QueryFor(const TypeKey& key) const {
  TypeQuery& q = m_typeQueries[key.type];
  for (; q.seen < m_typeBuckets.size(); ++q.seen) q.unchecked.push_back(q.seen);
  // A bucket is tested on one of its components; an empty one waits until it has some.
  std::erase_if(q.unchecked, [&](std::uint32_t b) {
    const TypeBucket& bucket = m_typeBuckets[b];
    const Component* sample = !bucket.live.empty() ? bucket.live[0] : !bucket.idle.empty() ? bucket.idle[0] : nullptr;
    if (!sample) return false;
    if (key.matches(*sample)) q.matches.push_back(b);
    return true;
  });
  return q;
}

bool Scene::InTemplate(const SceneObject& o) { return o.m_transform->root()->sceneObject()->m_isTemplate; }

// Orders components as a walk of the hierarchy would meet them, parent before children. Both sides
// are raised to equal depth, then together until they share a parent, where sibling indexes
// decide: a child of root 0 comes before root 1, since raising it gives 0 < 1. Templates have no
// maintained place among the roots, so callers leave them out.
bool Scene::HierarchyLess(const Component* a, const Component* b) {
  if (a->m_object == b->m_object) return a->m_sequence < b->m_sequence;
  const Transform* ta = a->m_object->m_transform;
  const Transform* tb = b->m_object->m_transform;
  int da = 0, db = 0;
  for (const Transform* t = ta->m_parent; t; t = t->m_parent) ++da;
  for (const Transform* t = tb->m_parent; t; t = t->m_parent) ++db;
  // An ancestor comes before what is below it.
  for (; da > db; --da)
    if ((ta = ta->m_parent) == tb) return false;
  for (; db > da; --db)
    if ((tb = tb->m_parent) == ta) return true;
  // At equal depth both sides run out of parents together, so for separate trees this ends at the
  // two roots, whose parents are both null.
  while (ta->m_parent != tb->m_parent) {
    ta = ta->m_parent;
    tb = tb->m_parent;
  }
  return ta->m_siblingIndex < tb->m_siblingIndex;
}

void Scene::CollectOfType(const TypeKey& key, bool includeInactive, std::vector<Component*>& out) const {
  out.clear();
  for (std::uint32_t b : QueryFor(key).matches) {
    const TypeBucket& bucket = m_typeBuckets[b];
    // Live components need no template check, since RefreshActive never activates a template
    // object.
    out.insert(out.end(), bucket.live.begin(), bucket.live.end());
    if (includeInactive)
      for (Component* c : bucket.idle)
        if (!InTemplate(*c->m_object)) out.push_back(c);
  }
  if (out.size() > 1) std::sort(out.begin(), out.end(), &Scene::HierarchyLess);
}

// Gives the component CollectOfType would put first, but with one pass over the candidates instead
// of a sort.
Component* Scene::FirstOfType(const TypeKey& key, bool includeInactive) const {
  Component* first = nullptr;
  auto consider = [&](Component* c) {
    if (!first || HierarchyLess(c, first)) first = c;
  };
  for (std::uint32_t b : QueryFor(key).matches) {
    const TypeBucket& bucket = m_typeBuckets[b];
    for (Component* c : bucket.live) consider(c);
    if (includeInactive)
      for (Component* c : bucket.idle)
        if (!InTemplate(*c->m_object)) consider(c);
  }
  return first;
}

// --- Instantiate ----------------------------------------------------------------------------
std::size_t Scene::IndexOf(const SceneObject& object, const Component& component) {
  const auto& list = object.components();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &component) return i;
  return 0;
}

// Copies one object and then its children, so parents exist first and siblings keep their order.
// It needs a current clone context and an open build, both of which Instantiate sets up.
SceneObject* Scene::CloneTree(const SceneObject& src, Transform* parent) {
  detail::CloneContext* ctx = detail::CurrentCloneContext();
  SceneObject* o = CreateObject(src.m_name, parent);
  // Take the handles made for this object and its transform, so Refs into the tree land here.
  auto adopt = [&](Object& clone, const Object& original) {
    if (auto h = ctx->Lookup(&original)) {
      // The handle the new object was created with is emptied and replaced by the prepared one, so
      // that references already copied to that handle now lead to the clone.
      clone.m_handle->target = nullptr;
      clone.m_handle = h;
      h->target = &clone;
    }
  };
  adopt(*o, src);
  adopt(*o->m_transform, *src.m_transform);
  o->m_tag = src.m_tag;
  o->m_layer = src.m_layer;
  o->m_transform->m_localPosition = src.m_transform->m_localPosition;
  o->m_transform->m_localRotation = src.m_transform->m_localRotation;
  o->m_transform->m_localScale = src.m_transform->m_localScale;
  o->m_transform->executionOrder = src.m_transform->executionOrder;
  // Starts at 1 because index 0 is the transform, which CreateObject has already made.
  for (std::size_t i = 1; i < src.m_components.size(); ++i) {
    const Component& c = *src.m_components[i];
    if (c.IsDestroyed()) continue;
    o->Attach(c.Clone());
  }
  for (Transform* child : src.m_transform->m_children) CloneTree(*child->sceneObject(), o->m_transform);
  // Written directly, without callbacks; Instantiate works out the activity of the whole copy
  // afterwards.
  if (!src.m_activeSelf) o->m_activeSelf = false;
  return o;
}

SceneObject* Scene::Instantiate(const SceneObject* original, Transform* parent) {
  if (!original || original->IsDestroyed()) {
    Log::Error("core", "Instantiate of a missing object");
    return nullptr;
  }
  // Handles for every object and component in the tree are made before any cloning, so that a
  // reference to a part that is cloned later can already be given its handle.
  detail::CloneContext ctx;
  std::vector<const SceneObject*> stack{original};
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    ctx.handles[o] = std::make_shared<detail::Handle>();
    for (const auto& c : o->m_components) ctx.handles[c.get()] = std::make_shared<detail::Handle>();
    for (Transform* child : o->m_transform->m_children) stack.push_back(child->sceneObject());
  }
  // Opened as a build so that no Awake runs while the copy is half made.
  BeginBuild();
  // The previous context is put back on both paths, since one Instantiate may run inside another.
  detail::CloneContext* previous = detail::CurrentCloneContext();
  detail::CurrentCloneContext() = &ctx;
  SceneObject* copy = nullptr;
  try {
    copy = CloneTree(*original, parent);
  } catch (...) {
    detail::CurrentCloneContext() = previous;
    EndBuild();
    throw;
  }
  detail::CurrentCloneContext() = previous;
  // Pooling code strips this suffix again to find an object's template name.
  copy->m_name += "(Clone)";
  // Activity follows the copy's own flags now that it is not a template.
  std::vector<SceneObject*> all{copy};
  // The list grows while it is walked, so it reaches the whole tree. CreateObject judged activity
  // before the copied flags were in place; everything therefore starts again as inactive, and
  // RefreshActive, which stops where nothing changes, then activates what should be.
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i]->m_isTemplate = false;
    all[i]->m_activeInHierarchy = false;
    SetLive(*all[i], false);
    for (Transform* child : all[i]->m_transform->m_children) all.push_back(child->sceneObject());
  }
  SceneObject* parentObject = parent ? parent->sceneObject() : nullptr;
  RefreshActive(*copy, parentObject ? parentObject->m_activeInHierarchy : true);
  copy->m_transform->m_dirty = false;
  copy->m_transform->MarkDirty();
  // If no outer build is open, Awake and OnEnable of the copy run here, before the caller gets the
  // pointer; otherwise they wait for the outer EndBuild.
  EndBuild();
  return copy;
}

SceneObject* Scene::Instantiate(const SceneObject* original, Transform* parent, bool instantiateInWorldSpace) {
  if (!instantiateInWorldSpace || !original || original->IsDestroyed()) return Instantiate(original, parent);
  // Instantiate copies local values, which a new parent would shift: an original at world x = 5
  // placed under a plain parent at x = 10 would land at 15. Setting the original's world pose
  // afterwards puts it back at 5. The local scale is not adjusted.
  const Vector3 position = original->transform()->position();
  const Quaternion rotation = original->transform()->rotation();
  SceneObject* copy = Instantiate(original, parent);
  if (copy) copy->transform()->SetPositionAndRotation(position, rotation);
  return copy;
}

SceneObject* Scene::Instantiate(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
  SceneObject* copy = Instantiate(original, parent);
  // A missing original has already been logged by the call above, and its null result is passed
  // on.
  if (copy) copy->transform()->SetPositionAndRotation(position, rotation);
  return copy;
}

}  // namespace engine
