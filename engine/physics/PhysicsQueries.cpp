/*
 * Answers spatial queries by handing a ray, a swept sphere or a probe object to Bullet and turning
 * its results into engine hits. The public casts first reject unusable input and flush pending
 * changes, except SuspensionCast, which reads the world as it stands. They then fill a callback
 * with a filter and the cast's geometry, Bullet's broadphase proposes objects, and the callback
 * maps each hit back to a collider and keeps or drops it. Rays against boxes and spheres are
 * solved here in closed form, while other shapes and all sphere sweeps go through Bullet's narrow
 * phase.
 */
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

// Decides whether a collider may answer a query by trigger policy, layer and mask. It holds a
// plain pointer to the world and is built on the stack for each query.
struct QueryFilter {
  const PhysicsWorld* world;
  int mask;
  bool hitTriggers;
  bool isCast;  // casts never answer layer 2
  bool Accept(const ColliderState* c) const {
    // A hit that maps to no collider arrives as null and is dropped here.
    if (!c) return false;
    if (c->collider->isTrigger() && !hitTriggers) return false;
    const int layer = c->collider->sceneObject()->layer();
    if (isCast && layer == LayerMasks::kIgnoreRaycastLayer) return false;
    // The mask is shifted as unsigned so that a mask with the top bit set is not sign-extended.
    // With mask 5, layer 2 gives 5 >> 2 = 1 and passes, while layer 1 gives 2, whose low bit is 0,
    // and fails.
    return (static_cast<std::uint32_t>(mask) >> layer) & 1u;
  }
};

// Turns Bullet's shape info into the child index that ColliderOf expects. The result is -1 when
// there is no info, when the object is not a body, or when no mesh child is found.
int ChildIndexOf(const btCollisionWorld::LocalShapeInfo* info, const btCollisionObject* obj) {
  if (!info) return -1;
  // Part -1 marks a compound child, with the child's index carried in the triangle field.
  // TestExactly fills its info the same way, so both sources of hits decode here.
  if (obj->getUserIndex() == kBodyObject && info->m_shapePart == -1) return info->m_triangleIndex;
  if (obj->getUserIndex() == kBodyObject) {
    // A triangle of a mesh child: the first mesh child.
    auto* b = static_cast<BodyState*>(obj->getUserPointer());
    for (std::size_t i = 0; i < b->solids.size(); ++i)
      if (b->solids[i] && b->solids[i]->shape && b->solids[i]->shape->isConcave()) return static_cast<int>(i);
  }
  return -1;
}

// Converts a Bullet hit to engine types. A normal too short to normalize becomes straight up,
// which avoids a division by zero, and a collider without an owning body yields a null rigidbody.
RaycastHit MakeHit(ColliderState* c, const btVector3& point, const btVector3& normal, float distance) {
  RaycastHit h;
  h.point = FromBt(point);
  h.normal = FromBt(normal.fuzzyZero() ? btVector3(0, 1, 0) : normal.normalized());
  h.distance = distance;
  h.collider = c->collider;
  h.rigidbody = c->owner ? c->owner->rb : nullptr;
  return h;
}

// Unknown is kept apart from Miss because it hands the shape back to Bullet, whereas Miss is a
// final answer.
enum class ExactHit { Miss, Hit, Unknown };

/// A ray from `from` to `to` (world space) against a box or a sphere placed at `world`, solved in
/// closed form. Unknown for other shapes and for a ray that starts inside the shape.
ExactHit ExactRayHit(const btCollisionShape* shape, const btTransform& world, const btVector3& from,
                     const btVector3& to, float& fraction, btVector3& normal) {
  // Working in the shape's own frame makes the box axis-aligned and centres the sphere on the
  // origin. The pose is rigid, so a fraction found here is also valid along the world-space ray.
  const btTransform inv = world.inverse();
  const btVector3 a = inv * from, b = inv * to, d = b - a;
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    // Slab test: each axis gives the interval of fractions spent between its two faces, and the
    // ray hits if the intervals overlap within 0 to 1. For half extent 1 and a ray from x = -3 to
    // x = 1, d is 4, so lo = 0.5, hi = 1 and the ray enters at fraction 0.5.
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    float t0 = 0.0f, t1 = 1.0f;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
      // A ray parallel to this pair of faces never crosses them, so it either misses outright or
      // the axis sets no limit. This also keeps the divisions below away from zero.
      if (std::fabs(d[i]) < 1e-12f) {
        if (a[i] < -half[i] || a[i] > half[i]) return ExactHit::Miss;
        continue;
      }
      float lo = (-half[i] - a[i]) / d[i], hi = (half[i] - a[i]) / d[i];
      float s = -1.0f;
      // Moving towards negative coordinates, the ray enters through the positive face, so the
      // interval is swapped and the normal's sign turns positive.
      if (lo > hi) {
        std::swap(lo, hi);
        s = 1.0f;
      }
      // The latest entry over the axes is the real one, and its axis gives the face normal. The
      // comparison is strict against a start of 0, so a ray starting inside the box leaves axis at
      // -1.
      if (lo > t0) {
        t0 = lo;
        axis = i;
        sign = s;
      }
      t1 = std::min(t1, hi);
      if (t0 > t1) return ExactHit::Miss;
    }
    if (axis < 0) return ExactHit::Unknown;  // starts inside
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    fraction = t0;
    normal = world.getBasis() * n;
    return ExactHit::Hit;
  }
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const float r = static_cast<const btSphereShape*>(shape)->getRadius();
    // Coefficients of |a + d*t|^2 = r^2. With r = 1, a = (-3, 0, 0) and d = (4, 0, 0) they are 16,
    // -24 and 8, the discriminant is 64, and the nearer root is (24 - 8) / 32 = 0.5.
    const float qa = d.dot(d), qb = 2.0f * a.dot(d), qc = a.dot(a) - r * r;
    // A zero-length ray has no direction to solve for, and a negative qc means the start lies
    // inside the sphere.
    if (qa <= 0 || qc < 0) return ExactHit::Unknown;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (disc < 0) return ExactHit::Miss;
    const float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
    if (t < 0 || t > 1) return ExactHit::Miss;
    fraction = t;
    normal = world.getBasis() * (a + d * t).normalized();
    return ExactHit::Hit;
  }
  return ExactHit::Unknown;
}

// Must list the same shapes that ExactRayHit solves, since TestExactly uses it to choose objects
// before testing them.
bool IsExactShape(const btCollisionShape* shape) {
  return shape->getShapeType() == BOX_SHAPE_PROXYTYPE || shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}

/// Bullet casts rays at boxes and spheres iteratively, to within millimetres on large shapes;
/// wheels resting on a long box would jitter. These two are solved exactly instead.
bool RefineRayHit(const btCollisionObject* obj, int childIndex, const btVector3& from, const btVector3& to,
                  float& fraction, btVector3& normal) {
  // Resolves the compound child to its own shape and world pose, then solves again. On false, the
  // caller's fraction and normal keep the values they came with.
  const btCollisionShape* shape = obj->getCollisionShape();
  btTransform world = obj->getWorldTransform();
  if (shape->isCompound()) {
    auto* compound = static_cast<const btCompoundShape*>(shape);
    // A compound hit without a usable child index cannot be tied to one shape, so Bullet's result
    // stands.
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return false;
    world = world * compound->getChildTransform(childIndex);
    shape = compound->getChildShape(childIndex);
  }
  float f = fraction;
  btVector3 n = normal;
  if (ExactRayHit(shape, world, from, to, f, n) != ExactHit::Hit) return false;
  fraction = f;
  normal = n;
  return true;
}

/// btCollisionWorld::rayTest, except that objects made only of boxes and spheres are hit-tested
/// here in closed form: Bullet's convex casts miss long boxes at random places along them (a ray
/// onto a 1 km box). Other shapes, and rays that start inside a shape, keep Bullet's test.
void RayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& cb) {
  // Receives each object whose bounds the broadphase finds on the ray. The constructor fills the
  // base class fields (inverse direction, signs and ray length) that the broadphase reads for its
  // box tests.
  struct Visitor final : btBroadphaseRayCallback {
    btCollisionWorld::RayResultCallback& cb;
    btVector3 from, to;
    btTransform fromT, toT;

    Visitor(btCollisionWorld::RayResultCallback& c, const btVector3& f, const btVector3& t) : cb(c), from(f), to(t) {
      btVector3 dir = to - from;
      dir.normalize();
      for (int i = 0; i < 3; ++i) {
        // A zero component would divide by zero, so a huge value takes the place of its inverse.
        m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = dir.dot(to - from);
      fromT.setIdentity();
      fromT.setOrigin(from);
      toT.setIdentity();
      toT.setOrigin(to);
    }

    bool process(const btBroadphaseProxy* proxy) override {
      // Nothing can be nearer than fraction 0, so the remaining objects need no test.
      if (cb.m_closestHitFraction == btScalar(0)) return false;
      auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!cb.needsCollision(obj->getBroadphaseHandle())) return true;
      if (!TestExactly(obj))
        btCollisionWorld::rayTestSingle(fromT, toT, obj, obj->getCollisionShape(), obj->getWorldTransform(), cb);
      return true;
    }

    // Reports the hits of an object made of boxes and spheres; false when Bullet must test it.
    bool TestExactly(const btCollisionObject* obj) {
      const btCollisionShape* shape = obj->getCollisionShape();
      const btTransform& pose = obj->getWorldTransform();
      // Hits are buffered rather than reported at once. If a later child turns out Unknown, Bullet
      // retests the whole object, and hits already reported would then appear twice.
      struct Found {
        int child;
        float fraction;
        btVector3 normal;
      };
      Found found[16];
      int count = 0;
      // Tests one shape and stores a hit. It returns false only for Unknown; a miss counts as a
      // completed test.
      auto test = [&](int child, const btCollisionShape* s, const btTransform& at) {
        float f = 1;
        btVector3 n(0, 1, 0);
        const ExactHit e = ExactRayHit(s, at, from, to, f, n);
        if (e == ExactHit::Hit) found[count++] = {child, f, n};
        return e != ExactHit::Unknown;
      };
      if (shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        const int n = compound->getNumChildShapes();
        // Each child gives at most one hit, so this limit keeps the writes within the 16 entries
        // of found.
        if (n > 16) return false;
        for (int i = 0; i < n; ++i)
          if (!IsExactShape(compound->getChildShape(i))) return false;
        for (int i = 0; i < n; ++i)
          if (!test(i, compound->getChildShape(i), pose * compound->getChildTransform(i))) return false;
      } else {
        if (!IsExactShape(shape) || !test(-1, shape, pose)) return false;
      }
      for (int i = 0; i < count; ++i) {
        btCollisionWorld::LocalShapeInfo info;
        // Uses the encoding that ChildIndexOf reads. The info lives for one loop pass, so the
        // callback has to use it before returning.
        info.m_shapePart = -1;
        info.m_triangleIndex = found[i].child;
        btCollisionWorld::LocalRayResult r(obj, found[i].child >= 0 ? &info : nullptr, found[i].normal,
                                           found[i].fraction);
        // For nearest-hit queries the fraction shrinks with each accepted hit, so farther ones are
        // skipped here. When all hits are wanted it stays at its starting value of 1.
        if (found[i].fraction < cb.m_closestHitFraction) cb.addSingleResult(r, true);
      }
      return true;
    }
  };
  // Without this return the Visitor would normalize a zero vector.
  if ((to - from).fuzzyZero()) return;
  Visitor visitor(cb, from, to);
  world.getBroadphase()->rayTest(from, to, visitor);
}

// Casts answer a collider by the query's mask and trigger policy, or, with matrixLayer >= 0, by the
// collision matrix against that layer (solid colliders only).
bool Admits(const QueryFilter& filter, int matrixLayer, const ColliderState* c) {
  // The two modes are exclusive: a layer of 0 or more replaces the mask and trigger policy
  // entirely.
  if (matrixLayer < 0) return filter.Accept(c);
  return c && !c->collider->isTrigger() && filter.world->LayersCollide(matrixLayer, c->collider->sceneObject()->layer());
}

// A cast can leave out the body it is cast from.
bool IsIgnored(const BodyState* ignore, const btBroadphaseProxy* proxy) {
  // Compares bodies rather than collision objects, so whatever maps to the ignored body is left
  // out. A null ignore leaves out nothing.
  auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return ignore && PhysicsWorld::Impl::BodyOf(obj) == ignore;
}

// Collects ray hits. The from, to and length fields must describe the same ray that is passed to
// RayTest, because hit points and distances are computed from them.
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
    // Returning the fraction unchanged means a rejected collider does not hide those behind it.
    if (!Admits(filter, matrixLayer, c)) return m_closestHitFraction;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    float f = r.m_hitFraction;
    // Hits that came from Bullet's own test, such as a box in a compound that also holds a mesh,
    // get their exact fraction here. The normal is already in world space, as the refinement
    // expects.
    RefineRayHit(obj, ChildIndexOf(r.m_localShapeInfo, obj), from, to, f, n);
    const btVector3 p = from.lerp(to, f);
    if (all) {
      hits.push_back(MakeHit(c, p, n, f * length));
    } else if (!found || f * length < nearest.distance) {
      nearest = MakeHit(c, p, n, f * length);
      found = true;
    }
    m_collisionObject = obj;
    // Narrowing the fraction lets later tests skip farther objects. It is left alone when all hits
    // are wanted, as they would otherwise be cut off behind the first.
    if (!all) m_closestHitFraction = f;
    return all ? m_closestHitFraction : f;
  }
};

// The sweep counterpart of RayCallback. In nearest mode it may still store several hits as closer
// ones turn up, so the nearest is known only after sorting.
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

// Summing the components checks them together, since one NaN or infinity makes the sum non-finite.
// The direction need not be unit length, but must be longer than about 1e-6. An infinite
// maxDistance passes and is clamped by the callers that apply kMaxCast.
bool ValidCast(const Vector3& origin, const Vector3& direction, float maxDistance) {
  return std::isfinite(origin.x + origin.y + origin.z + direction.x + direction.y + direction.z) &&
         direction.sqrMagnitude() > 1e-12f && maxDistance > 0 && !std::isnan(maxDistance);
}

// Bullet's broadphase misbehaves with rays of astronomic length.
constexpr float kMaxCast = 1e6f;

// The sort is not stable, so hits at equal distances come out in no set order.
void SortByDistance(std::vector<RaycastHit>& hits) {
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

}  // namespace

bool PhysicsWorld::HitsTriggers(QueryTriggerInteraction triggers) const {
  if (triggers == QueryTriggerInteraction::UseGlobal) return queriesHitTriggers;
  return triggers == QueryTriggerInteraction::Collide;
}

// Finds the nearest hit. The hit pointer may be null, and what it points to is written only on
// success.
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
  // Mesh triangles facing away from the ray are not hit, so a ray can leave a mesh from within.
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  RayTest(m_impl->world, cb.from, cb.to, cb);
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
  // Keeps each accepted hit. Nothing merges them by collider, so one collider can appear more than
  // once.
  cb.all = true;
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  RayTest(m_impl->world, cb.from, cb.to, cb);
  SortByDistance(cb.hits);
  return cb.hits;
}

namespace {
// Shared by the sphere casts and the suspension. It neither validates nor flushes, so both are up
// to the caller. The result is sorted nearest first, also when all is false.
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
  // Written as !(radius > 0) so that NaN is rejected along with zero and negative radii.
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

// Finds colliders touching a sphere by contact-testing a temporary object. Unlike SphereCast it
// accepts a radius of 0, which acts as a tiny sphere.
std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
  if (!std::isfinite(position.x + position.y + position.z) || !(radius >= 0) || !std::isfinite(radius)) return {};
  Flush();
  // Bullet reports each contact point separately, so the same collider can arrive many times and
  // is stored once.
  struct Callback : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    std::vector<Collider*> found;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      // The probe can be on either side of the pair, so the other object and its child index are
      // picked together.
      const bool firstIsSelf = w0->getCollisionObject() == self;
      const btCollisionObject* other = firstIsSelf ? w1->getCollisionObject() : w0->getCollisionObject();
      const int index = firstIsSelf ? index1 : index0;
      ColliderState* c = PhysicsWorld::Impl::ColliderOf(other, index);
      if (filter.Accept(c) && std::find(found.begin(), found.end(), c->collider) == found.end())
        found.push_back(c->collider);
      return 0;
    }
  };
  // Gives a zero radius some extent, so the probe is never a degenerate shape.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(position)));
  Callback cb;
  // With isCast false, the layer that casts skip can be found here if the mask includes it.
  cb.filter = {this, layerMask, HitsTriggers(triggers), false};
  cb.self = &probe;
  m_impl->world.contactTest(&probe, cb);
  return cb.found;
}

// Uses a sphere sweep for a positive radius and a thin ray otherwise, leaving out the given body.
// Changes still waiting for a flush are not seen.
bool PhysicsWorld::SuspensionCast(const Vector3& origin, const Vector3& direction, float distance, float radius,
                                  const Rigidbody* ignore, int layer, RaycastHit* hit) {
  if (!ValidCast(origin, direction, distance)) return false;
  const BodyState* skip = ignore ? ignore->state() : nullptr;
  // This filter's mask matters only for a negative layer. From 0 up, the collision matrix decides
  // instead.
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
  RayTest(m_impl->world, cb.from, cb.to, cb);
  if (!cb.found) return false;
  if (hit) *hit = cb.nearest;
  return true;
}

}  // namespace engine
