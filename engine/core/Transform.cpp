/*
 * Keeps a tree of poses in which the local position, rotation and scale are the stored values and
 * the world matrices are derived on demand. World setters convert their input into the parent's
 * space and store it as a local pose, then the whole subtree is marked dirty. The next read of a
 * world value rebuilds the cache, refreshing dirty ancestors on the way. Parent changes are handed
 * to the scene object, while the order among a parent's children is edited here.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {

float SafeInverse(float v) { return v == 0.0f ? 0.0f : 1.0f / v; }

Vector3 SafeDivide(const Vector3& v, const Vector3& s) {
  return {v.x * SafeInverse(s.x), v.y * SafeInverse(s.y), v.z * SafeInverse(s.z)};
}

// What q.normalized() gives, without its square root and divisions when they are by exactly 1.
Quaternion Unit(const Quaternion& q) { return Quaternion::Dot(q, q) == 1.0f ? q : q.normalized(); }

}  // namespace

// --- Cache ----------------------------------------------------------------------------------
void Transform::MarkDirty() {
  // The whole subtree is walked: a watcher may have cleared a descendant's hasChanged without
  // reading its pose, so a dirty cache alone does not say the flags below are set.
  hasChanged = true;
  m_dirty = true;
  // The m_moveListed test keeps a transform from being listed twice before the scene takes the
  // list.
  if (m_reportMoves && !m_moveListed) sceneObject()->scene().ListMoved(*this);
  for (Transform* child : m_children) child->MarkDirty();
}

void Transform::UpdateCache() const {
  // A clean cache needs no look at the ancestors, because a change to one of them marks everything
  // below it dirty.
  if (!m_dirty) return;
  Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
  if (m_parent) {
    // The parent is read through its accessor, not its field, so that a dirty parent is rebuilt
    // first. It stands on the left because a point goes through the local pose before the
    // parent's.
    m_localToWorld = m_parent->localToWorldMatrix() * local;
    m_worldRotation = m_parent->rotation() * m_localRotation;
  } else {
    m_localToWorld = local;
    m_worldRotation = m_localRotation;
  }
  m_dirty = false;
  // The inverse is only marked stale; worldToLocalMatrix() pays for it when somebody asks.
  m_inverseValid = false;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateCache();
  return m_localToWorld;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
  UpdateCache();
  if (!m_inverseValid) {
    // Built from the pose so that a zero scale gives zeros rather than an inverse of a singular matrix.
    const Vector3 scale = lossyScale();
    const Vector3 inv{SafeInverse(scale.x), SafeInverse(scale.y), SafeInverse(scale.z)};
    const Quaternion invRot = Quaternion::Inverse(rotation());
    // Applied from right to left: move the origin back, undo the rotation, then undo the scale.
    m_worldToLocal = Matrix4x4::Scale(inv) * Matrix4x4::Rotate(invRot) * Matrix4x4::Translate(-position());
    m_inverseValid = true;
  }
  return m_worldToLocal;
}

// --- World pose -----------------------------------------------------------------------------
Vector3 Transform::position() const {
  UpdateCache();
  return m_localToWorld.MultiplyPoint3x4(Vector3{0, 0, 0});
}

void Transform::SetPosition(const Vector3& p) {
  // With an unrotated parent at (10, 0, 0) and scale 2, world (14, 0, 0) is stored as local (2, 0,
  // 0).
  SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
  UpdateCache();
  return m_worldRotation;
}

void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent * local, so the parent's inverse goes on the left.
  SetLocalRotation(m_parent ? Quaternion::Inverse(m_parent->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  // As SetPosition then SetRotation, with one walk of the children.
  m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
  m_localRotation = Unit(m_parent ? Quaternion::Inverse(m_parent->rotation()) * q : q);
  MarkDirty();
}

Vector3 Transform::lossyScale() const {
  Vector3 s = m_localScale;
  for (const Transform* t = m_parent; t; t = t->m_parent) s = Vector3::Scale(s, t->m_localScale);
  return s;
}

// --- Local pose -----------------------------------------------------------------------------
void Transform::SetLocalPosition(const Vector3& p) {
  m_localPosition = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  m_localRotation = Unit(q);
  MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
  m_localScale = s;
  MarkDirty();
}

void Transform::SetForward(const Vector3& direction) {
  // A zero vector has no heading, so the rotation is left as it is.
  if (direction.sqrMagnitude() == 0.0f) return;
  SetRotation(Quaternion::LookRotation(direction, Vector3::up));
}

// --- Conversions ----------------------------------------------------------------------------
Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  // Undo each level from the root down, so a zero scale anywhere is handled without a singular inverse.
  Vector3 local = m_parent ? m_parent->InverseTransformPoint(p) : p;
  // The reverse of the TRS order: take off the translation, then the rotation, and divide by the
  // scale last.
  local = Quaternion::Inverse(m_localRotation) * (local - m_localPosition);
  return SafeDivide(local, m_localScale);
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }

Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }

// Goes down the levels like InverseTransformPoint, but subtracts no positions, since a vector has
// no place.
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  Vector3 local = m_parent ? m_parent->InverseTransformVector(v) : v;
  local = Quaternion::Inverse(m_localRotation) * local;
  return SafeDivide(local, m_localScale);
}

// --- Motion ---------------------------------------------------------------------------------
void Transform::Translate(const Vector3& translation, Space relativeTo) {
  // In Self space the offset is turned by the rotation but not scaled, so its length stays in
  // world units.
  if (relativeTo == Space::World)
    SetPosition(position() + translation);
  else
    SetPosition(position() + TransformDirection(translation));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
  Quaternion q = Quaternion::Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes; on the left, about the world's.
  if (relativeTo == Space::Self)
    SetLocalRotation(m_localRotation * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angleDegrees, Space relativeTo) {
  if (relativeTo == Space::Self)
    SetLocalRotation(m_localRotation * Quaternion::AngleAxis(angleDegrees, axis));
  else
    SetRotation(Quaternion::AngleAxis(angleDegrees, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees) {
  Quaternion q = Quaternion::AngleAxis(angleDegrees, axis);
  // Swings the offset from the pivot, then gives the object the same turn, so that it keeps its
  // facing relative to the pivot.
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 dir = worldPosition - position();
  // The limit is on the squared length, so targets closer than 1e-6 units are ignored.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) { LookAt(target.position(), worldUp); }

// --- Hierarchy ------------------------------------------------------------------------------
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == m_parent) return;
  // IsChildOf is also true for the transform itself, so making it its own parent is refused here
  // too.
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("core", name() + ": SetParent refused, it would make a cycle");
    return;
  }
  sceneObject()->Reparent(newParent, worldPositionStays);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->m_parent) t = t->m_parent;
  return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Log::Error("core", name() + ": child index " + std::to_string(index) + " out of range");
    return nullptr;
  }
  return m_children[static_cast<std::size_t>(index)];
}

// Walks one path part per pass: "arm/hand" looks for a direct child "arm", then for "hand" below
// it. The first child with a matching name is taken, with no return to a later sibling of the same
// name if the rest of the path fails. An empty path gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->m_children)
      if (c->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  if (!ancestor) return false;
  for (const Transform* t = this; t; t = t->m_parent)
    if (t == ancestor) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!m_parent) return sceneObject()->RootIndex();
  return m_siblingIndex;
}

void Transform::SetSiblingIndex(int index) {
  if (!m_parent) {
    sceneObject()->SetRootIndex(index);
    return;
  }
  auto& list = m_parent->m_children;
  const int at = m_siblingIndex;
  list.erase(list.begin() + at);
  // Clamped after the erase, when the list is one shorter. Moving the first of three children to
  // index 5 gives 2, which is the end of the remaining two.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  // Entries before the lower of the two positions did not move, so their stored indices still
  // hold.
  for (int i = std::min(at, index); i < static_cast<int>(list.size()); ++i) list[static_cast<std::size_t>(i)]->m_siblingIndex = i;
}

// For a child, the clamp in SetSiblingIndex turns this oversized index into the last place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// The loop relies on each SetParent call taking the child out of m_children.
void Transform::DetachChildren() {
  while (!m_children.empty()) m_children.back()->SetParent(nullptr, true);
}

}  // namespace engine
