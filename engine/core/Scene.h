#pragma once
// Scene: owns every scene object, the lifecycle bookkeeping (who still needs Start, who gets the
// per-frame calls, in which order), the deferred destroys, the templates and the named calls
// that are due later. The Runtime drives it frame by frame; see Runtime.h for the order.
//
// Building: objects made inside Runtime::Build (or between BeginBuild and EndBuild) get no
// callbacks while the builder runs; at the end every active object gets Awake and OnEnable, in
// execution order, before any Start. Outside a build, an object made active gets them at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Runtime;

/// Layer names, 0..31, shared by the whole program.
class Layers {
 public:
  static constexpr int kCount = 32;
  /// The layer of that name, or -1.
  static int NameToLayer(std::string_view name);
  /// The name of a layer, empty when it has none or is out of range.
  static std::string LayerToName(int layer);
  static void SetName(int layer, std::string name);
  /// Mask of the named layers; unknown names add nothing.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
};

class Scene {
 public:
  explicit Scene(Runtime* runtime = nullptr);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Runtime* runtime() const { return m_runtime; }

  // --- Objects ------------------------------------------------------------------------------
  /// A new active object at the root or under `parent`.
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
  /// A new template: an object kept inactive for Instantiate, found by name with Template().
  /// Children made under it belong to the template.
  SceneObject* CreateTemplate(std::string name);
  /// The template registered under `name`, or null.
  SceneObject* Template(std::string_view name) const;

  /// A deep copy of `original` (an object or a template) with its children and components.
  /// Refs inside the copied tree point into the copy. The copy is named after the original with
  /// "(Clone)" added, is active, at the root or under `parent` with the original's local pose,
  /// and gets its Awake and OnEnable calls before this returns.
  SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr);
  /// As above; with `instantiateInWorldSpace` the copy takes the original's world pose instead
  /// of its local one.
  SceneObject* Instantiate(const SceneObject* original, Transform* parent, bool instantiateInWorldSpace);
  SceneObject* Instantiate(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                           Transform* parent = nullptr);
  /// Instantiate of the object a component is on; returns the copy's matching component.
  template <class T>
  T* Instantiate(const T* original, Transform* parent = nullptr) {
    const SceneObject* src = original->sceneObject();
    SceneObject* copy = Instantiate(src, parent);
    if (!copy) return nullptr;
    return static_cast<T*>(copy->components()[IndexOf(*src, *original)].get());
  }

  /// Destroys at the end of the frame (or after `delay` seconds of game time): the object and
  /// its children, or one component. OnDisable then OnDestroy run then.
  void Destroy(Object* target, float delay = 0.0f);
  /// Destroys now. Memory is kept until the end of the frame, so callers up the stack are safe.
  void DestroyImmediate(Object* target);
  /// Keeps the object's whole tree (from its root object) through Runtime::LoadScene.
  void DontDestroyOnLoad(SceneObject* object);

  // --- Finding ------------------------------------------------------------------------------
  /// An active object by name ("a/b" walks from a root object down), or null.
  SceneObject* Find(std::string_view name) const;
  /// The first active object with the tag, or null; all of them.
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
  /// Components of type T on scene objects (not templates), active ones unless asked, in
  /// hierarchy order: roots in order, an object's components before its children's. The scene
  /// keeps its components by type, so a search costs what it finds, not the size of the scene.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    Component* c = FirstOfType(TypeKeyOf<T>(), includeInactive);
    return c ? CastTo<T>(c) : nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<Component*> found;
    CollectOfType(TypeKeyOf<T>(), includeInactive, found);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(CastTo<T>(c));
    return out;
  }
  /// Root objects in order (templates excluded).
  std::vector<SceneObject*> RootObjects() const;
  /// The transforms that asked for it (Transform::ReportMoves) and moved since the last call,
  /// each once, in the order they first moved; the list then starts again empty. One watcher
  /// takes them: the physics world.
  void TakeMovedTransforms(std::vector<Transform*>& out);

  // --- Build --------------------------------------------------------------------------------
  void BeginBuild();
  void EndBuild();
  bool building() const { return m_buildDepth > 0; }

  // --- Frame phases, called by the Runtime ----------------------------------------------------
  void RunPendingStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  /// Named calls whose time has come (game time `now`).
  void RunDueInvokes(double now);
  /// Destroys that were asked for, then frees what was destroyed.
  void EndOfFrame(double now);
  /// Calls `fn` on every active and enabled behaviour (application callbacks).
  void ForEachActiveBehaviour(const std::function<void(Behaviour&)>& fn);
  /// Destroys every object now (scene unload); OnDisable and OnDestroy run.
  void Clear();
  /// Destroys every object now except the trees kept by DontDestroyOnLoad (scene change).
  void Unload();

  std::size_t objectCount() const { return m_objects.size(); }

 private:
  friend class SceneObject;
  friend class Behaviour;
  friend class Transform;

  // The walks read only these entries and each called behaviour's vtable, so that a frame of
  // many behaviours streams through memory instead of visiting each behaviour's fields.
  struct ListEntry {
    int order;
    // Per-frame calls the behaviour does not override, learnt on their first call; kept here
    // so the walks skip them without touching the behaviour's memory.
    std::uint8_t skip = 0;
    bool started = false;  // a copy of the behaviour's flag once it is set (it never clears)
    std::int64_t sequence;
    Behaviour* behaviour;  // null once removed; compacted at the end of the frame
  };
  static constexpr std::uint8_t kSkipUpdate = 1, kSkipFixed = 2, kSkipLate = 4;
  struct Invocation {
    Ref<Behaviour> target;
    std::string name;
    double due;
    double rate;  // < 0 for a single call
    std::int64_t sequence;
  };
  struct DelayedDestroy {
    std::shared_ptr<detail::Handle> target;
    double due;
  };
  /// A searched type: its identity and the test that tells whether a component is one.
  struct TypeKey {
    const std::type_info* type;
    bool (*matches)(const Component&);
  };
  // The registry by type: each component sits in the bucket of its dynamic type, among the
  // live ones (on objects active in the hierarchy) or the idle ones (inactive, templates).
  struct TypeBucket {
    std::vector<Component*> live, idle;
  };
  // What a searched type matches, learnt once per bucket.
  struct TypeQuery {
    std::vector<std::uint32_t> matches;    // buckets of the type or of types derived from it
    std::vector<std::uint32_t> unchecked;  // buckets that had no component to test yet
    std::uint32_t seen = 0;                // buckets below this index are in one of the lists
  };

  template <class T>
  static TypeKey TypeKeyOf() {
    return {&typeid(T), [](const Component& c) {
              if constexpr (std::is_base_of_v<T, Component>)
                return true;
              else
                return dynamic_cast<const T*>(&c) != nullptr;
            }};
  }
  template <class T>
  static T* CastTo(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(c);
    else
      return dynamic_cast<T*>(c);
  }

  // Used by SceneObject and Behaviour.
  void OnComponentAttached(SceneObject& object, Component& component);
  void OnActiveChanged(SceneObject& object);
  void OnBehaviourEnabledChanged(Behaviour& behaviour);
  void Unlink(SceneObject& object);
  void LinkRoot(SceneObject& object, int index = -1);
  int RootIndexOf(const SceneObject& object) const;
  void SetRootIndexOf(SceneObject& object, int index);
  void AddInvoke(Behaviour& b, std::string_view name, double delay, double rate);
  void CancelInvokes(const Behaviour& b, std::string_view name, bool all);
  bool HasInvoke(const Behaviour& b, std::string_view name, bool all) const;

  // Lifecycle helpers.
  void Awaken(SceneObject& object);
  void AwakenTree(SceneObject& root);
  void AwakenInOrder(std::vector<Component*>& components);
  void EnableBehaviour(Behaviour& b);
  void DisableBehaviour(Behaviour& b);
  void RefreshActive(SceneObject& object, bool parentActive);
  void DestroyObjectNow(SceneObject& object);
  void DestroyComponentNow(Component& component);
  void Bury(SceneObject& object);
  // Registry by type.
  void Register(Component& component);
  void Unregister(Component& component);
  /// Moves the object's components between the live and idle lists of their types.
  void SetLive(SceneObject& object, bool live);
  const TypeQuery& QueryFor(const TypeKey& key) const;
  void CollectOfType(const TypeKey& key, bool includeInactive, std::vector<Component*>& out) const;
  Component* FirstOfType(const TypeKey& key, bool includeInactive) const;
  /// Whether the object belongs to a template's tree (reached from no root of the scene).
  static bool InTemplate(const SceneObject& object);
  /// Pre-order of the hierarchy, as a walk from the roots meets the components.
  static bool HierarchyLess(const Component* a, const Component* b);
  void RenumberRoots(std::size_t from);
  void ListMoved(Transform& transform);
  static std::size_t IndexOf(const SceneObject& object, const Component& component);
  SceneObject* CloneTree(const SceneObject& original, Transform* parent);

  void RunPhase(std::uint8_t skipBit, void (Behaviour::*phase)(), const char* what);
  /// Called by Behaviour's own empty Update, FixedUpdate and LateUpdate.
  void NoteUnusedPhase(const Behaviour& b, std::uint8_t skipBit) {
    m_unusedPhaseOf = &b;
    m_unusedPhase = skipBit;
  }
  static ListEntry EntryOf(Behaviour& b);
  static void Insert(std::vector<ListEntry>& list, Behaviour& b);
  static void Remove(std::vector<ListEntry>& list, const Behaviour& b);
  static void Compact(std::vector<ListEntry>& list);

  Runtime* m_runtime;
  int m_buildDepth = 0;
  std::int64_t m_nextSequence = 1;
  std::int64_t m_nextInvoke = 1;

  std::vector<std::unique_ptr<SceneObject>> m_objects;  // every live object, templates included
  std::unordered_map<const SceneObject*, std::size_t> m_objectIndex;
  std::vector<SceneObject*> m_roots;                    // root order (templates excluded)
  std::vector<TypeBucket> m_typeBuckets;
  std::unordered_map<const std::type_info*, std::uint32_t> m_bucketOfType;  // dynamic type -> bucket
  mutable std::unordered_map<const std::type_info*, TypeQuery> m_typeQueries;
  std::vector<Transform*> m_movedTransforms;  // null where a listed one was destroyed
  std::unordered_map<std::string, SceneObject*> m_templates;

  std::vector<ListEntry> m_active;         // enabled behaviours on active objects, in order
  std::vector<ListEntry> m_added;          // enabled while m_active was being walked
  bool m_walking = false;
  const Behaviour* m_unusedPhaseOf = nullptr;  // whose default per-frame call ran last
  std::uint8_t m_unusedPhase = 0;
  bool m_activeDirty = false;
  std::vector<Ref<Behaviour>> m_pendingStart;
  std::vector<Component*> m_pendingAwake;  // components attached during a build

  std::vector<Invocation> m_invokes;
  std::vector<std::shared_ptr<detail::Handle>> m_destroyQueue;
  std::vector<DelayedDestroy> m_delayedDestroys;
  std::vector<std::unique_ptr<Object>> m_graveyard;  // destroyed, freed at the end of the frame
};

}  // namespace engine
