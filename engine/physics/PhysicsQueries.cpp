#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

// Ray, sphere and suspension casts and overlap tests against the world as of the last flush.

namespace engine {

using namespace detail;

// --- Queries -----------------------------------------------------------------------------------
namespace {

struct QueryFilter {
  const PhysicsWorld* world;
  int mask;
  bool hitTriggers;
  bool isCast;  // casts never answer layer 2
  bool Accept(const ColliderState* c) const {
    if (!c) return false;
    if (c->collider->isTrigger() && !hitTriggers) return false;
    const int layer = c->collider->sceneObject()->layer();
    if (isCast && layer == LayerMasks::kIgnoreRaycastLayer) return false;
    return (static_cast<std::uint32_t>(mask) >> layer) & 1u;
  }
};

int ChildIndexOf(const btCollisionWorld::LocalShapeInfo* info, const btCollisionObject* obj) {
  if (!info) return -1;
  if (obj->getUserIndex() == kBodyObject && info->m_shapePart == -1) return info->m_triangleIndex;
  if (obj->getUserIndex() == kBodyObject) {
    // A triangle of a mesh child: the first mesh child.
    auto* b = static_cast<BodyState*>(obj->getUserPointer());
    for (std::size_t i = 0; i < b->solids.size(); ++i)
      if (b->solids[i] && b->solids[i]->shape && b->solids[i]->shape->isConcave()) return static_cast<int>(i);
  }
  return -1;
}

RaycastHit MakeHit(ColliderState* c, const btVector3& point, const btVector3& normal, float distance) {
  RaycastHit h;
  h.point = FromBt(point);
  h.normal = FromBt(normal.fuzzyZero() ? btVector3(0, 1, 0) : normal.normalized());
  h.distance = distance;
  h.collider = c->collider;
  h.rigidbody = c->owner ? c->owner->rb : nullptr;
  return h;
}

/// Bullet casts rays at boxes and spheres iteratively, to within millimetres on large shapes;
/// wheels resting on a long box would jitter. These two are solved exactly instead.
bool RefineRayHit(const btCollisionObject* obj, int childIndex, const btVector3& from, const btVector3& to,
                  float& fraction, btVector3& normal) {
  const btCollisionShape* shape = obj->getCollisionShape();
  btTransform world = obj->getWorldTransform();
  if (shape->isCompound()) {
    auto* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return false;
    world = world * compound->getChildTransform(childIndex);
    shape = compound->getChildShape(childIndex);
  }
  const btTransform inv = world.inverse();
  const btVector3 a = inv * from, b = inv * to, d = b - a;
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    float t0 = 0.0f, t1 = 1.0f;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-12f) {
        if (a[i] < -half[i] || a[i] > half[i]) return false;
        continue;
      }
      float lo = (-half[i] - a[i]) / d[i], hi = (half[i] - a[i]) / d[i];
      float s = -1.0f;
      if (lo > hi) {
        std::swap(lo, hi);
        s = 1.0f;
      }
      if (lo > t0) {
        t0 = lo;
        axis = i;
        sign = s;
      }
      t1 = std::min(t1, hi);
      if (t0 > t1) return false;
    }
    if (axis < 0) return false;  // starts inside: keep Bullet's answer
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    fraction = t0;
    normal = world.getBasis() * n;
    return true;
  }
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const float r = static_cast<const btSphereShape*>(shape)->getRadius();
    const float qa = d.dot(d), qb = 2.0f * a.dot(d), qc = a.dot(a) - r * r;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (qa <= 0 || disc < 0 || qc < 0) return false;
    const float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
    if (t < 0 || t > 1) return false;
    fraction = t;
    normal = world.getBasis() * (a + d * t).normalized();
    return true;
  }
  return false;
}

// Casts answer a collider by the query's mask and trigger policy, or, with matrixLayer >= 0, by the
// collision matrix against that layer (solid colliders only).
bool Admits(const QueryFilter& filter, int matrixLayer, const ColliderState* c) {
  if (matrixLayer < 0) return filter.Accept(c);
  return c && !c->collider->isTrigger() && filter.world->LayersCollide(matrixLayer, c->collider->sceneObject()->layer());
}

// A cast can leave out the body it is cast from.
bool IsIgnored(const BodyState* ignore, const btBroadphaseProxy* proxy) {
  auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return ignore && PhysicsWorld::Impl::BodyOf(obj) == ignore;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  btVector3 from, to;
  float length;
  bool all = false;
  const BodyState* ignore = nullptr;
  int matrixLayer = -1;  // >= 0: filter by the collision matrix instead of the mask
  std::vector<RaycastHit> hits;  // every hit, when all are asked for
  // Otherwise the nearest, the first of equals (as a sort of the reported hits would give).
  bool found = false;
  RaycastHit nearest;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return !IsIgnored(ignore, proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const btCollisionObject* obj = r.m_collisionObject;
    ColliderState* c = PhysicsWorld::Impl::ColliderOf(obj, ChildIndexOf(r.m_localShapeInfo, obj));
    if (!Admits(filter, matrixLayer, c)) return m_closestHitFraction;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    float f = r.m_hitFraction;
    RefineRayHit(obj, ChildIndexOf(r.m_localShapeInfo, obj), from, to, f, n);
    const btVector3 p = from.lerp(to, f);
    if (all) {
      hits.push_back(MakeHit(c, p, n, f * length));
    } else if (!found || f * length < nearest.distance) {
      nearest = MakeHit(c, p, n, f * length);
      found = true;
    }
    m_collisionObject = obj;
    if (!all) m_closestHitFraction = f;
    return all ? m_closestHitFraction : f;
  }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  float length;
  bool all = false;
  const BodyState* ignore = nullptr;
  int matrixLayer = -1;
  std::vector<RaycastHit> hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return !IsIgnored(ignore, proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    const btCollisionObject* obj = r.m_hitCollisionObject;
    ColliderState* c = PhysicsWorld::Impl::ColliderOf(obj, ChildIndexOf(r.m_localShapeInfo, obj));
    if (!Admits(filter, matrixLayer, c)) return m_closestHitFraction;
    const btVector3 n = normalInWorld ? r.m_hitNormalLocal : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back(MakeHit(c, r.m_hitPointLocal, n, r.m_hitFraction * length));
    if (!all) m_closestHitFraction = r.m_hitFraction;
    return all ? m_closestHitFraction : r.m_hitFraction;
  }
};

bool ValidCast(const Vector3& origin, const Vector3& direction, float maxDistance) {
  return std::isfinite(origin.x + origin.y + origin.z + direction.x + direction.y + direction.z) &&
         direction.sqrMagnitude() > 1e-12f && maxDistance > 0 && !std::isnan(maxDistance);
}

// Bullet's broadphase misbehaves with rays of astronomic length.
constexpr float kMaxCast = 1e6f;

void SortByDistance(std::vector<RaycastHit>& hits) {
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

}  // namespace

bool PhysicsWorld::HitsTriggers(QueryTriggerInteraction triggers) const {
  if (triggers == QueryTriggerInteraction::UseGlobal) return queriesHitTriggers;
  return triggers == QueryTriggerInteraction::Collide;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers, RaycastHit* hit) {
  if (!ValidCast(origin, direction, maxDistance)) return false;
  Flush();
  const float length = std::min(maxDistance, kMaxCast);
  RayCallback cb;
  cb.filter = {this, layerMask, HitsTriggers(triggers), true};
  cb.from = Bt(origin);
  cb.to = Bt(origin + direction.normalized() * length);
  cb.length = length;
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  m_impl->world.rayTest(cb.from, cb.to, cb);
  if (!cb.found) return false;
  if (hit) *hit = cb.nearest;
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) {
  if (!ValidCast(origin, direction, maxDistance)) return {};
  Flush();
  const float length = std::min(maxDistance, kMaxCast);
  RayCallback cb;
  cb.filter = {this, layerMask, HitsTriggers(triggers), true};
  cb.from = Bt(origin);
  cb.to = Bt(origin + direction.normalized() * length);
  cb.length = length;
  cb.all = true;
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  m_impl->world.rayTest(cb.from, cb.to, cb);
  SortByDistance(cb.hits);
  return cb.hits;
}

namespace {
std::vector<RaycastHit> Sweep(PhysicsWorld& world, btCollisionWorld& bw, const Vector3& origin, float radius,
                              const Vector3& direction, float maxDistance, QueryFilter filter, bool all,
                              const BodyState* ignore, int matrixLayer) {
  const float length = std::min(maxDistance, kMaxCast);
  btSphereShape sphere(radius);
  SweepCallback cb;
  cb.filter = filter;
  cb.length = length;
  cb.all = all;
  cb.ignore = ignore;
  cb.matrixLayer = matrixLayer;
  btTransform from(btQuaternion::getIdentity(), Bt(origin));
  btTransform to(btQuaternion::getIdentity(), Bt(origin + direction.normalized() * length));
  bw.convexSweepTest(&sphere, from, to, cb, 0.0f);
  (void)world;
  SortByDistance(cb.hits);
  return cb.hits;
}
}  // namespace

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                              int layerMask, QueryTriggerInteraction triggers, RaycastHit* hit) {
  if (!ValidCast(origin, direction, maxDistance) || !(radius > 0) || !std::isfinite(radius)) return false;
  Flush();
  QueryFilter f{this, layerMask, HitsTriggers(triggers), true};
  auto hits = Sweep(*this, m_impl->world, origin, radius, direction, maxDistance, f, false, nullptr, -1);
  if (hits.empty()) return false;
  if (hit) *hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                    float maxDistance, int layerMask,
                                                    QueryTriggerInteraction triggers) {
  if (!ValidCast(origin, direction, maxDistance) || !(radius > 0) || !std::isfinite(radius)) return {};
  Flush();
  QueryFilter f{this, layerMask, HitsTriggers(triggers), true};
  return Sweep(*this, m_impl->world, origin, radius, direction, maxDistance, f, true, nullptr, -1);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
  if (!std::isfinite(position.x + position.y + position.z) || !(radius >= 0) || !std::isfinite(radius)) return {};
  Flush();
  struct Callback : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    std::vector<Collider*> found;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      const bool firstIsSelf = w0->getCollisionObject() == self;
      const btCollisionObject* other = firstIsSelf ? w1->getCollisionObject() : w0->getCollisionObject();
      const int index = firstIsSelf ? index1 : index0;
      ColliderState* c = PhysicsWorld::Impl::ColliderOf(other, index);
      if (filter.Accept(c) && std::find(found.begin(), found.end(), c->collider) == found.end())
        found.push_back(c->collider);
      return 0;
    }
  };
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(position)));
  Callback cb;
  cb.filter = {this, layerMask, HitsTriggers(triggers), false};
  cb.self = &probe;
  m_impl->world.contactTest(&probe, cb);
  return cb.found;
}

bool PhysicsWorld::SuspensionCast(const Vector3& origin, const Vector3& direction, float distance, float radius,
                                  const Rigidbody* ignore, int layer, RaycastHit* hit) {
  if (!ValidCast(origin, direction, distance)) return false;
  const BodyState* skip = ignore ? ignore->state() : nullptr;
  QueryFilter f{this, LayerMasks::kAllLayers, false, false};
  if (radius > 0) {
    auto hits = Sweep(*this, m_impl->world, origin, radius, direction, distance, f, false, skip, layer);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
  }
  RayCallback cb;
  cb.filter = f;
  cb.from = Bt(origin);
  cb.to = Bt(origin + direction.normalized() * distance);
  cb.length = distance;
  cb.ignore = skip;
  cb.matrixLayer = layer;
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  m_impl->world.rayTest(cb.from, cb.to, cb);
  if (!cb.found) return false;
  if (hit) *hit = cb.nearest;
  return true;
}

}  // namespace engine
