#pragma once
// Component: a part of a scene object. Behaviour: a component with `enabled` and the
// lifecycle and per-frame callbacks the Runtime calls (see Runtime.h for the order).
//
// Every component type says how it copies for Instantiate: ENGINE_COMPONENT(Type) in the
// class body gives a member-wise copy (Refs into the copied tree are redirected to the clone);
// a type holding resources writes its own Clone.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SmallObjectPool.h"

namespace engine {

class SceneObject;
class Transform;
class Scene;
class Runtime;

#define ENGINE_COMPONENT(Type)                                                      \
 public:                                                                            \
  std::unique_ptr<::engine::Component> Clone() const override {                     \
    return std::unique_ptr<::engine::Component>(new Type(*this));                   \
  }                                                                                 \
  std::string_view TypeName() const override { return #Type; }                      \
                                                                                    \
 private:

class Component : public Object {
 public:
  ~Component() override;

  // Components come from the small-object pool: those made one after another sit together,
  // so the per-frame walks stream through them. Over-aligned types use the global heap.
  static void* operator new(std::size_t size) { return SmallObjectPool::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { SmallObjectPool::Free(block, size); }
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept {
    ::operator delete(block, size, align);
  }

  /// The object this component is on (never null while the component lives in a scene).
  SceneObject* sceneObject() const { return m_object; }
  Transform* transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;
  Scene& scene() const;
  Runtime& runtime() const;

  /// Lower numbers get Awake, Start and the per-frame calls first. Set before the component
  /// is added to a scene (in its constructor or by the builder right after AddComponent
  /// during a scene build); changing it later has no effect on the order.
  int executionOrder = 0;

  virtual std::unique_ptr<Component> Clone() const = 0;
  virtual std::string_view TypeName() const = 0;

  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;
  /// Copies start as new components: no lifecycle has run for them yet.
  Component(const Component& other) : Object(other), executionOrder(other.executionOrder) {}

  // Lifecycle. Awake once, when the object first becomes active (after a whole scene or clone
  // is built); OnDestroy once, if Awake ran.
  virtual void Awake() {}
  virtual void OnDestroy() {}

 private:
  friend class Scene;
  friend class SceneObject;
  SceneObject* m_object = nullptr;
  std::int64_t m_sequence = 0;  // creation order, breaks ties of executionOrder
  int m_order = 0;              // executionOrder as it was at the attach, or at the end of the build
  bool m_awoken = false;
  bool m_destroyQueued = false;
  // Where the scene's registry by type keeps it (see Scene::FindObjectsOfType).
  bool m_typeLive = false;  // in the list of its type's components on active objects
  std::uint32_t m_typeBucket = ~0u;
  std::uint32_t m_typeSlot = 0;
};

}  // namespace engine
