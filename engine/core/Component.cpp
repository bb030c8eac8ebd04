/*
 * Answers a component's questions about its surroundings by asking the object it is attached to.
 */
#include "engine/core/Component.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return m_object ? m_object->transform() : nullptr; }

const std::string& Component::name() const {
  static const std::string none;
  return m_object ? m_object->name() : none;
}

const std::string& Component::tag() const {
  static const std::string none;
  return m_object ? m_object->tag() : none;
}

bool Component::CompareTag(std::string_view t) const { return m_object && m_object->CompareTag(t); }

// Needs an attached component: unlike the accessors above there is no fallback, which is why
// Behaviour tests sceneObject() first.
Scene& Component::scene() const { return m_object->scene(); }

Runtime& Component::runtime() const {
  Runtime* r = m_object ? m_object->scene().runtime() : nullptr;
  // Covers both a detached component and a scene without a runtime.
  return r ? *r : Runtime::Current();
}

}  // namespace engine
