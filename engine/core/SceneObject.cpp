/*
 * Keeps a scene object's own state and component list consistent, and hands anything that affects
 * the rest of the scene to its Scene. Attaching, activating and reparenting change the local
 * fields first or in step with the scene's lists, then let the scene work out the consequences.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name) : m_scene(&scene), m_name(std::move(name)) {
  // Added directly rather than through Attach, so the scene gets no OnComponentAttached call and
  // the version stays 0.
  auto t = std::make_unique<Transform>();
  m_transform = t.get();
  m_transform->m_object = this;
  m_components.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("core", m_name + ": layer " + std::to_string(layer) + " refused, layers are 0..31");
    return;
  }
  m_layer = layer;
}

void SceneObject::SetActive(bool value) {
  if (m_activeSelf == value) return;
  m_activeSelf = value;
  m_scene->OnActiveChanged(*this);
}

SceneObject* SceneObject::parentObject() const {
  Transform* p = m_transform->parent();
  return p ? p->sceneObject() : nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.m_object = this;
  c.m_order = c.executionOrder;
  m_components.push_back(std::move(component));
  ++m_componentsVersion;
  m_scene->OnComponentAttached(*this, c);
}

void SceneObject::Reparent(Transform* newParent, bool worldPositionStays) {
  Transform& t = *m_transform;
  // World values are read before the parent changes, since they depend on the old chain.
  Vector3 worldPosition = t.position();
  Quaternion worldRotation = t.rotation();
  Vector3 worldScale = t.lossyScale();

  m_scene->Unlink(*this);
  t.m_parent = newParent;
  if (newParent) {
    // The size before the push is the new last index: with three children already there, this one
    // gets 3.
    t.m_siblingIndex = static_cast<int>(newParent->m_children.size());
    newParent->m_children.push_back(&t);
    m_isTemplate = newParent->sceneObject()->m_isTemplate;
  } else {
    m_isTemplate = false;
    m_scene->LinkRoot(*this);
  }
  t.m_dirty = false;
  t.MarkDirty();

  if (worldPositionStays) {
    t.SetPosition(worldPosition);
    t.SetRotation(worldRotation);
    Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3{1, 1, 1};
    // World scale 6 under parent scale 2 gives local 3; a zero parent scale leaves 6 undivided.
    auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
    t.SetLocalScale({div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                     div(worldScale.z, parentScale.z)});
  }
  SceneObject* parentObject = newParent ? newParent->sceneObject() : nullptr;
  // A root has no parent to hold it inactive, so it passes true.
  m_scene->RefreshActive(*this, parentObject ? parentObject->m_activeInHierarchy : true);
}

int SceneObject::RootIndex() const { return m_scene->RootIndexOf(*this); }
void SceneObject::SetRootIndex(int index) { m_scene->SetRootIndexOf(*this, index); }

}  // namespace engine
