#pragma once
// SceneObject: a named object in the scene with a tag, a layer (0..31), its own active flag,
// one Transform and the components it owns. Objects are made and destroyed through the Scene.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class SceneObject final : public Object {
 public:
  ~SceneObject() override;

  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  const std::string& tag() const { return m_tag; }
  void SetTag(std::string tag) { m_tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return m_tag == tag; }
  /// 0..31; other values are refused with an error.
  int layer() const { return m_layer; }
  void SetLayer(int layer);

  bool activeSelf() const { return m_activeSelf; }
  bool activeInHierarchy() const { return m_activeInHierarchy; }
  /// Activates or deactivates the object; callbacks run for every object whose effective
  /// state changes (OnDisable and routine stops going down, Awake and OnEnable coming up).
  void SetActive(bool value);
  /// A template (kept by the scene's registry for Instantiate) is never active in the hierarchy.
  bool isTemplate() const { return m_isTemplate; }

  Transform* transform() const { return m_transform; }
  Scene& scene() const { return *m_scene; }

  // --- Components ---------------------------------------------------------------------------
  /// Adds a component. Outside a scene build, on an active object, Awake and OnEnable run
  /// before this returns (fields set afterwards are not seen by Awake).
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }

  /// The first component of type T on this object, or null.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
  }
  /// Searches this object, then its children depth-first. Inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : m_transform->children())
      if (T* t = child->sceneObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  /// Searches this object, then its parents.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parentObject())
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
  /// Changes whenever a component is added or removed: lets a caller keep what it found by
  /// type on this object until the list changes.
  std::uint32_t componentsVersion() const { return m_componentsVersion; }
  SceneObject* parentObject() const;

  // Scene internals used by Transform.
  void Reparent(Transform* newParent, bool worldPositionStays);
  int RootIndex() const;
  void SetRootIndex(int index);

 private:
  friend class Scene;
  explicit SceneObject(Scene& scene, std::string name);
  void Attach(std::unique_ptr<Component> component);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    for (Transform* child : m_transform->children())
      child->sceneObject()->template CollectInChildren<T>(out, includeInactive);
  }

  Scene* m_scene;
  std::string m_name;
  std::string m_tag = "Untagged";
  int m_layer = 0;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = false;
  bool m_isTemplate = false;
  bool m_awoken = false;
  bool m_destroyQueued = false;
  bool m_keepOnLoad = false;
  Transform* m_transform = nullptr;  // also the first entry of m_components
  std::vector<std::unique_ptr<Component>> m_components;
  std::uint32_t m_componentsVersion = 0;
};

template <class T>
T* Component::GetComponent() const {
  return m_object ? m_object->GetComponent<T>() : nullptr;
}

}  // namespace engine
