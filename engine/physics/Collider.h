#pragma once
// Collider: the base of every collision shape on a scene object. A collider belongs to the
// nearest enabled Rigidbody on its object or above it; without one it is static. Shape
// settings change through setters so that the physics world rebuilds what it must.
//
// Colliders are behaviours so that enabling, disabling and deactivating their object adds
// them to and removes them from the world (the runtime's, attached at scene start; with none
// they log an error and stay out). Their per-frame callbacks are never used.

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

namespace engine {

class PhysicMaterial;
class Rigidbody;
class PhysicsWorld;

namespace detail {
struct ColliderState;
}

class Collider : public Behaviour {
 public:
  ~Collider() override;

  /// A trigger reports overlaps (OnTrigger*) instead of colliding.
  bool isTrigger() const { return m_isTrigger; }
  void SetIsTrigger(bool value);

  /// The collider's own material; null means the default (0.6 friction, no bounce).
  const std::shared_ptr<PhysicMaterial>& sharedMaterial() const { return m_material; }
  void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material);
  /// Same as sharedMaterial (no per-collider copies are made).
  const std::shared_ptr<PhysicMaterial>& material() const { return m_material; }
  void SetMaterial(std::shared_ptr<PhysicMaterial> material) { SetSharedMaterial(std::move(material)); }

  /// The rigid body this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  /// World bounds of the shape (empty at the object's position when not in the world).
  Bounds bounds() const;

  /// The shape must be rebuilt (size, centre, mesh or scale changed).
  void MarkShapeDirty();

  // Used by the physics world.
  detail::ColliderState* state() const { return m_state; }
  void SetState(detail::ColliderState* state) { m_state = state; }

 protected:
  Collider() = default;
  Collider(const Collider& other) : Behaviour(other), m_isTrigger(other.m_isTrigger), m_material(other.m_material) {}

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool m_isTrigger = false;
  std::shared_ptr<PhysicMaterial> m_material;
  detail::ColliderState* m_state = nullptr;  // owned by the world while enabled
};

}  // namespace engine
