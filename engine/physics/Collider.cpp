/*
 * Ties colliders to the physics world and turns setting changes into deferred rebuilds. Enabling
 * hands the collider to the world, which gives it a state record. The shape setters store their
 * value and then call MarkShapeDirty, which only raises flags on that record, so several edits can
 * share one rebuild. Without a record the setters just store values. bounds() flushes the world
 * first so that it sees pending edits, and HeightField::SampleHeight reads terrain heights from a
 * grid.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using namespace detail;

Collider::~Collider() = default;

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::ForComponent(*this)) w->AddCollider(*this);
}
// The system is looked up directly here, so when the world is already gone there is nothing to
// leave and the call does nothing.
void Collider::OnDisable() {
  if (auto* w = runtime().GetSystem<PhysicsWorld>()) w->RemoveCollider(*this);
}

void Collider::MarkShapeDirty() {
  if (!m_state) return;
  m_state->shapeDirty = true;
  // The owning body's compound is flagged along with the shape; a static collider has no owner.
  if (m_state->owner) m_state->owner->compoundDirty = true;
  m_state->world->needsFlush = true;
}

void Collider::SetIsTrigger(bool value) {
  // An unchanged value costs no rebuild. The size, centre and mesh setters below have no such
  // check and mark the shape dirty on every call.
  if (m_isTrigger == value) return;
  m_isTrigger = value;
  MarkShapeDirty();
}

// Swapping the material does not mark the shape dirty, unlike the other setters.
void Collider::SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) { m_material = std::move(material); }

// In the world, the answer is the owner the world recorded; outside it, the hierarchy is searched
// from this object upwards.
Rigidbody* Collider::attachedRigidbody() const {
  if (m_state) return m_state->owner ? m_state->owner->rb : nullptr;
  return sceneObject() ? sceneObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

namespace {
/// The collider's shape pose in world space, or false when it has none in the world.
bool ShapeWorld(const ColliderState* s, btTransform& out) {
  if (!s || !s->shape) return false;
  Transform* t = s->collider->transform();
  out.setOrigin(Bt(t->position()));
  out.setRotation(Bt(t->rotation()));
  // The offset multiplies on the right, so it is turned by the object's rotation. With the object
  // at (10, 0, 0) turned 180 degrees about y, an offset of (1, 0, 0) lands at (9, 0, 0).
  out = out * s->shapeOffset;
  return true;
}
}  // namespace

Bounds Collider::bounds() const {
  if (m_state) {
    if (auto* w = runtime().GetSystem<PhysicsWorld>()) w->Flush();
  }
  btTransform t;
  if (!ShapeWorld(m_state, t)) return Bounds(transform()->position(), Vector3(0, 0, 0));
  btVector3 lo, hi;
  m_state->shape->getAabb(t, lo, hi);
  // Corners become centre and full size: lo (-1, 0, 0) and hi (3, 2, 2) give centre (1, 1, 1) and
  // size (4, 2, 2).
  return Bounds(FromBt((lo + hi) * 0.5f), FromBt(hi - lo));
}

// --- Shapes ------------------------------------------------------------------------------------
void BoxCollider::SetCenter(const Vector3& value) {
  m_center = value;
  MarkShapeDirty();
}
void BoxCollider::SetSize(const Vector3& value) {
  m_size = value;
  MarkShapeDirty();
}
void SphereCollider::SetCenter(const Vector3& value) {
  m_center = value;
  MarkShapeDirty();
}
void SphereCollider::SetRadius(float value) {
  m_radius = value;
  MarkShapeDirty();
}
void CapsuleCollider::SetCenter(const Vector3& value) {
  m_center = value;
  MarkShapeDirty();
}
void CapsuleCollider::SetRadius(float value) {
  m_radius = value;
  MarkShapeDirty();
}
void CapsuleCollider::SetHeight(float value) {
  m_height = value;
  MarkShapeDirty();
}
void CapsuleCollider::SetDirection(int value) {
  m_direction = value;
  MarkShapeDirty();
}
void MeshCollider::SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh) {
  m_mesh = std::move(mesh);
  MarkShapeDirty();
}
void MeshCollider::SetConvex(bool value) {
  m_convex = value;
  MarkShapeDirty();
}
void TerrainCollider::SetTerrainData(std::shared_ptr<const HeightField> data) {
  m_data = std::move(data);
  MarkShapeDirty();
}

float HeightField::SampleHeight(float x, float z) const {
  // Interpolation needs at least one full cell and a height for each grid point. The negated
  // comparisons also reject a NaN size.
  if (resolutionX < 2 || resolutionZ < 2 || heights.size() != static_cast<std::size_t>(resolutionX) * resolutionZ ||
      !(size.x > 0) || !(size.z > 0))
    return 0.0f;
  const float fx = std::clamp(x / size.x, 0.0f, 1.0f) * static_cast<float>(resolutionX - 1);
  const float fz = std::clamp(z / size.z, 0.0f, 1.0f) * static_cast<float>(resolutionZ - 1);
  // The cell index stops one short of the last point so that ix + 1 stays in the grid. With
  // resolutionX 5 and size.x 8, x = 3 gives fx 1.5, cell 1, tx 0.5; x = 8 gives fx 4, cell 3, tx
  // 1, which is exactly the last point.
  const int ix = std::min(static_cast<int>(fx), resolutionX - 2);
  const int iz = std::min(static_cast<int>(fz), resolutionZ - 2);
  const float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
  auto h = [&](int i, int j) { return heights[static_cast<std::size_t>(j) * resolutionX + i]; };
  // Blends along x on the two rows around the point, then between those rows along z.
  const float a = h(ix, iz) + (h(ix + 1, iz) - h(ix, iz)) * tx;
  const float b = h(ix, iz + 1) + (h(ix + 1, iz + 1) - h(ix, iz + 1)) * tx;
  return a + (b - a) * tz;
}

}  // namespace engine
