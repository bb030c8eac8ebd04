#pragma once
// Transform: position, rotation and scale of a scene object, local to its parent, and the
// hierarchy. Angles are in degrees; Euler angles apply z, then x, then y and read back in
// [0, 360). World values are derived from the parent chain and cached until something changes.
// A zero scale is safe: inverse transforms treat the lost axis as zero instead of dividing.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
  ENGINE_COMPONENT(Transform)

 public:
  Transform() = default;
  /// Copies the local pose only; the clone's hierarchy is rebuilt by whoever copies it.
  Transform(const Transform& other)
      : Component(other), m_localPosition(other.m_localPosition), m_localRotation(other.m_localRotation),
        m_localScale(other.m_localScale) {}

  // --- World pose ---------------------------------------------------------------------------
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  /// Product of the scales up the chain (exact without rotated non-uniform parents).
  Vector3 lossyScale() const;

  // --- Local pose ---------------------------------------------------------------------------
  const Vector3& localPosition() const { return m_localPosition; }
  void SetLocalPosition(const Vector3& p);
  const Quaternion& localRotation() const { return m_localRotation; }
  void SetLocalRotation(const Quaternion& q);
  Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }
  const Vector3& localScale() const { return m_localScale; }
  void SetLocalScale(const Vector3& s);

  // --- Directions (world) -------------------------------------------------------------------
  Vector3 forward() const { return rotation() * Vector3::forward; }
  Vector3 right() const { return rotation() * Vector3::right; }
  Vector3 up() const { return rotation() * Vector3::up; }
  /// Turns the object so that its forward axis points along `direction`.
  void SetForward(const Vector3& direction);

  // --- Conversions --------------------------------------------------------------------------
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  /// Rotation only.
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const;
  /// Rotation and scale.
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;
  const Matrix4x4& localToWorldMatrix() const;
  /// Kept until the pose changes, like localToWorldMatrix.
  const Matrix4x4& worldToLocalMatrix() const;

  // --- Motion -------------------------------------------------------------------------------
  void Translate(const Vector3& translation, Space relativeTo = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(const Vector3& axis, float angleDegrees, Space relativeTo = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up);

  // --- Hierarchy ----------------------------------------------------------------------------
  Transform* parent() const { return m_parent; }
  /// Reparents; with `worldPositionStays` the world pose is kept, else the local one.
  /// Refused (with an error) when it would make a cycle.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const { return static_cast<int>(m_children.size()); }
  /// The child at `index`, or null (with an error) when out of range.
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return m_children; }
  /// A child by name; "a/b" walks down the path. Null when not found.
  Transform* Find(std::string_view path) const;
  /// True when this is `ancestor` or below it.
  bool IsChildOf(const Transform* ancestor) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();

  /// Set on every change of the pose; cleared by whoever watches it (physics, renderer).
  bool hasChanged = true;
  /// Asks that each change of the pose (its own or an ancestor's) list this transform for
  /// Scene::TakeMovedTransforms, once until it is taken. The physics world asks it for its
  /// colliders' transforms, so that a step looks at what moved, not at every collider.
  void ReportMoves() { m_reportMoves = true; }

 private:
  friend class SceneObject;
  friend class Scene;
  void MarkDirty();
  void UpdateCache() const;

  Vector3 m_localPosition{0, 0, 0};
  Quaternion m_localRotation = Quaternion::identity;
  Vector3 m_localScale{1, 1, 1};
  Transform* m_parent = nullptr;          // hierarchy links are kept by the scene, never dangling
  std::vector<Transform*> m_children;
  int m_siblingIndex = 0;  // place among the parent's children, or among the scene's roots
  bool m_reportMoves = false;
  bool m_moveListed = false;  // in the scene's list of moved transforms, at m_moveSlot
  std::uint32_t m_moveSlot = 0;

  mutable bool m_dirty = true;
  mutable bool m_inverseValid = false;  // m_worldToLocal matches m_localToWorld
  mutable Matrix4x4 m_localToWorld;
  mutable Matrix4x4 m_worldToLocal;
  mutable Quaternion m_worldRotation = Quaternion::identity;
};

}  // namespace engine
