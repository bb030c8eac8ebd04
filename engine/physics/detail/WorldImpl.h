#pragma once
// Private to engine/physics: the world's state behind PhysicsWorld, shared by the files that
// implement it (PhysicsWorld.cpp, PhysicsStep.cpp, PhysicsQueries.cpp) and by the components.

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/detail/BulletWorld.h"

namespace engine {

namespace detail {

inline bool SamePose(const Vector3& p, const Quaternion& q, const Vector3& lp, const Quaternion& lq) {
  constexpr float kEps = 1e-6f;
  auto near = [](float a, float b) { return std::fabs(a - b) <= kEps * (1.0f + std::fabs(a)); };
  return near(p.x, lp.x) && near(p.y, lp.y) && near(p.z, lp.z) && near(q.x, lq.x) && near(q.y, lq.y) &&
         near(q.z, lq.z) && near(q.w, lq.w);
}

inline bool SameVector(const Vector3& a, const Vector3& b) {
  return std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f && std::fabs(a.z - b.z) <= 1e-6f;
}

inline float MaxAbs(const Vector3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

inline Vector3 AbsScale(const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

inline const PhysicMaterial& DefaultMaterial() {
  static const PhysicMaterial kDefault;  // immutable, shared by every world
  return kDefault;
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------
struct PhysicsWorld::Impl {
  struct PairRecord {
    Ref<Collider> a, b;
    bool trigger = false;
    Collision forA, forB;  // solid contacts only
  };

  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      // Most overlaps are of kinematic and static solids, which the masks keep apart (AllowPair
      // would refuse them too, after a look at both objects).
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
          !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      return impl->AllowPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                             static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
  };

  /// The dispatcher knows its world so that the near callback can filter.
  struct Dispatcher : btCollisionDispatcher {
    Dispatcher(btCollisionConfiguration* c, Impl* i) : btCollisionDispatcher(c), impl(i) {}
    Impl* impl;
  };

  explicit Impl(PhysicsWorld& o)
      : owner(o), dispatcher(&config, this), world(&dispatcher, &broadphase, &solver, &config) {
    filter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&Impl::NearCallback);
    // Static shapes are updated by us when they move.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(Bt(o.m_gravity));
    world.setWorldUserInfo(this);
    gContactAddedCallback = &Impl::ContactAdded;
  }

  ~Impl() {
    for (auto& j : joints)
      if (j->constraint) world.removeConstraint(j->constraint.get());
    for (auto& c : colliders)
      if (c->object) world.removeCollisionObject(c->object.get());
    for (auto& b : bodies)
      if (b->body) world.removeRigidBody(b->body.get());
  }

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  Filter filter;

  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<std::unique_ptr<JointState>> joints;
  bool attachDirty = true;
  bool jointsDirty = true;
  bool needsFlush = true;                                      // something above, or a shape or body, is dirty
  std::vector<std::pair<Transform*, ColliderState*>> watched;  // refreshed by each flush, by transform
  std::unordered_map<const Transform*, std::uint32_t> watchedAt;  // a transform's first entry in watched
  std::vector<Transform*> moved;    // the watched transforms that moved, taken from the scene each step
  std::vector<Transform*> recheck;  // to look at in the next step, moved or not
  std::unordered_map<std::uint64_t, PairRecord> pairs;
  std::vector<ColliderState*> waking;  // static objects awake for the next step (see WakeStatic)
  std::vector<Vector3> wheelPoints;     // scratch of each step's sprung-mass split
  float dt = 0.02f;

  // --- Lookups ------------------------------------------------------------------------------
  static ColliderState* ColliderOf(const btCollisionObject* obj, int childIndex) {
    if (!obj) return nullptr;
    if (obj->getUserIndex() == kColliderObject) return static_cast<ColliderState*>(obj->getUserPointer());
    if (obj->getUserIndex() == kBodyObject) {
      auto* b = static_cast<BodyState*>(obj->getUserPointer());
      if (b->solids.empty()) return nullptr;
      if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size())) return b->solids[childIndex];
      return b->solids[0];  // may be null while a removed child waits for the rebuild
    }
    return nullptr;
  }

  static BodyState* BodyOf(const btCollisionObject* obj) {
    if (!obj) return nullptr;
    if (obj->getUserIndex() == kBodyObject) return static_cast<BodyState*>(obj->getUserPointer());
    if (obj->getUserIndex() == kColliderObject) return static_cast<ColliderState*>(obj->getUserPointer())->owner;
    return nullptr;
  }

  static bool IsTriggerObject(const btCollisionObject* obj) {
    return obj->getUserIndex() == kColliderObject &&
           static_cast<ColliderState*>(obj->getUserPointer())->collider->isTrigger();
  }

  bool AllowPair(const btCollisionObject* a, const btCollisionObject* b) const {
    BodyState* ba = BodyOf(a);
    BodyState* bb = BodyOf(b);
    if (ba && ba == bb) return false;
    const bool ta = IsTriggerObject(a), tb = IsTriggerObject(b);
    const bool movingA = ba && !ba->kinematic, movingB = bb && !bb->kinematic;
    if (!ta && !tb) {
      // Only a dynamic body makes contacts.
      if (!movingA && !movingB) return false;
    } else if (!ba && !bb) {
      return false;  // trigger events need a rigid body on one side
    }
    if ((ba && !ba->rb->detectCollisions()) || (bb && !bb->rb->detectCollisions())) return false;
    // The pair is kept while some collider of one side may touch some collider of the other;
    // contacts between children whose layers do not collide are dropped in the near callback.
    const std::uint32_t lb = LayerBits(b);
    for (std::uint32_t la = LayerBits(a); la; la &= la - 1)
      if (owner.m_layerCollides[std::countr_zero(la)] & lb) return true;
    return false;
  }

  static std::uint32_t LayerBit(const ColliderState* c) {
    const int layer = c->collider->sceneObject()->layer();
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
  }

  /// Layers of the colliders an object stands for.
  static std::uint32_t LayerBits(const btCollisionObject* obj) {
    if (obj->getUserIndex() == kColliderObject) return LayerBit(static_cast<const ColliderState*>(obj->getUserPointer()));
    auto* b = static_cast<const BodyState*>(obj->getUserPointer());
    std::uint32_t bits = 0;
    for (const ColliderState* c : b->solids)
      if (c) bits |= LayerBit(c);
    if (b->solids.empty()) {
      const int layer = b->rb->sceneObject()->layer();
      if (layer >= 0 && layer < 32) bits = 1u << layer;
    }
    return bits;
  }

  /// Removes the contacts of compound children whose layers the matrix keeps apart.
  void FilterChildContacts(btBroadphasePair& pair) const {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!pair.m_algorithm || (SingleCollider(a) && SingleCollider(b))) return;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) {
      btPersistentManifold* m = manifolds[i];
      for (int k = m->getNumContacts() - 1; k >= 0; --k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        const ColliderState* ca = ColliderOf(m->getBody0(), pt.m_index0);
        const ColliderState* cb = ColliderOf(m->getBody1(), pt.m_index1);
        if (ca && cb &&
            !owner.LayersCollide(ca->collider->sceneObject()->layer(), cb->collider->sceneObject()->layer()))
          m->removeContactPoint(k);
      }
    }
  }

  /// The one collider an object stands for, or null for a body of several.
  static const ColliderState* SingleCollider(const btCollisionObject* obj) {
    if (obj->getUserIndex() == kColliderObject) return static_cast<ColliderState*>(obj->getUserPointer());
    auto* b = static_cast<BodyState*>(obj->getUserPointer());
    return b->solids.size() == 1 ? b->solids[0] : nullptr;
  }

  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!static_cast<Dispatcher&>(d).impl->AllowPair(a, b)) {
      // Settings changed since the pair was made: drop what it had found.
      if (pair.m_algorithm) {
        btManifoldArray manifolds;
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
      }
      return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
    static_cast<Dispatcher&>(d).impl->FilterChildContacts(pair);
  }

  static const PhysicMaterial& MaterialOf(const btCollisionObjectWrapper* w) {
    const btCollisionObject* obj = w->getCollisionObject();
    ColliderState* c = ColliderOf(obj, w->m_index);
    if (c && c->collider->sharedMaterial()) return *c->collider->sharedMaterial();
    return DefaultMaterial();
  }

  static bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) {
    const PhysicMaterial& m0 = MaterialOf(w0);
    const PhysicMaterial& m1 = MaterialOf(w1);
    cp.m_combinedFriction =
        PhysicMaterial::Combine(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine);
    cp.m_combinedRestitution =
        PhysicMaterial::Combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
    return true;
  }

  // --- Shapes -------------------------------------------------------------------------------
  void BuildShape(ColliderState& c) {
    RemoveOwnObject(c);  // it must not outlive its shape
    c.shapeDirty = false;
    c.shape.reset();
    c.triangles.reset();
    c.heights.clear();
    c.shapeOffset.setIdentity();
    if (c.isWheel) return;
    Collider& col = *c.collider;
    const Vector3 scale = AbsScale(col.transform()->lossyScale());
    c.lastScale = col.transform()->lossyScale();
    const std::string& name = col.sceneObject()->name();
    if (auto* box = dynamic_cast<BoxCollider*>(&col)) {
      Vector3 half = Vector3::Scale(AbsScale(box->size()), scale) * 0.5f;
      half = Vector3::Max(half, Vector3(1e-4f, 1e-4f, 1e-4f));
      auto shape = std::make_unique<btBoxShape>(Bt(half));
      // Keep the margin inside small boxes.
      shape->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
      c.shape = std::move(shape);
      c.shapeOffset.setOrigin(Bt(Vector3::Scale(box->center(), col.transform()->lossyScale())));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&col)) {
      c.shape = std::make_unique<btSphereShape>(std::max(1e-4f, std::fabs(sphere->radius()) * MaxAbs(scale)));
      c.shapeOffset.setOrigin(Bt(Vector3::Scale(sphere->center(), col.transform()->lossyScale())));
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&col)) {
      const int dir = std::clamp(capsule->direction(), 0, 2);
      const float axisScale = dir == 0 ? scale.x : dir == 1 ? scale.y : scale.z;
      const float radiusScale = dir == 0   ? std::max(scale.y, scale.z)
                                : dir == 1 ? std::max(scale.x, scale.z)
                                           : std::max(scale.x, scale.y);
      const float r = std::max(1e-4f, std::fabs(capsule->radius()) * radiusScale);
      const float h = std::max(0.0f, std::fabs(capsule->height()) * axisScale - 2.0f * r);
      if (dir == 0)
        c.shape = std::make_unique<btCapsuleShapeX>(r, h);
      else if (dir == 1)
        c.shape = std::make_unique<btCapsuleShape>(r, h);
      else
        c.shape = std::make_unique<btCapsuleShapeZ>(r, h);
      c.shapeOffset.setOrigin(Bt(Vector3::Scale(capsule->center(), col.transform()->lossyScale())));
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&col)) {
      BuildMesh(c, *mesh, col.transform()->lossyScale(), name);
    } else if (auto* terrain = dynamic_cast<TerrainCollider*>(&col)) {
      BuildTerrain(c, *terrain, name);
    }
  }

  void BuildMesh(ColliderState& c, const MeshCollider& mesh, const Vector3& scale, const std::string& name) {
    const auto& data = mesh.sharedMesh();
    if (!data) return;  // no mesh yet: nothing to collide with
    const auto& v = data->vertices;
    const auto& t = data->triangles;
    const bool wantHull = mesh.convex() || (c.owner && !c.owner->rb->isKinematic());
    if (wantHull && !mesh.convex())
      Log::Warning("physics", name + ": a dynamic body collides with its mesh as a convex hull");
    // A usable mesh has a triangle with in-range indices and a non-zero area.
    auto triangle = std::make_unique<btTriangleMesh>();
    int usable = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
      const int i0 = t[i], i1 = t[i + 1], i2 = t[i + 2];
      const int n = static_cast<int>(v.size());
      if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
      const Vector3 a = Vector3::Scale(v[i0], scale), b = Vector3::Scale(v[i1], scale),
                    d = Vector3::Scale(v[i2], scale);
      if (!std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z + d.x + d.y + d.z)) continue;
      if (Vector3::Cross(b - a, d - a).sqrMagnitude() < 1e-12f) continue;
      triangle->addTriangle(Bt(a), Bt(b), Bt(d));
      ++usable;
    }
    if (usable == 0) {
      Log::Error("physics", name + ": mesh collider has no usable triangle, skipped");
      return;
    }
    if (wantHull) {
      btConvexHullShape points;
      for (const Vector3& p : v)
        if (std::isfinite(p.x + p.y + p.z)) points.addPoint(Bt(Vector3::Scale(p, scale)), false);
      points.setMargin(0);  // the corners where they are; the hull below adds its own margin
      points.recalcLocalAabb();
      // Only the hull's corners are kept, found by the quick hull builder: a dented body is
      // rebuilt at every impact, and the exact hull of 2,000 points takes milliseconds.
      btShapeHull corners(&points);
      auto hull = std::make_unique<btConvexHullShape>();
      if (corners.buildHull(0) && corners.numVertices() >= 4) {
        for (int i = 0; i < corners.numVertices(); ++i) hull->addPoint(corners.getVertexPointer()[i], false);
      } else {
        for (int i = 0; i < points.getNumPoints(); ++i) hull->addPoint(points.getUnscaledPoints()[i], false);
      }
      hull->recalcLocalAabb();
      c.shape = std::move(hull);
      return;
    }
    c.shape = std::make_unique<btBvhTriangleMeshShape>(triangle.get(), true);
    c.triangles = std::move(triangle);
  }

  void BuildTerrain(ColliderState& c, const TerrainCollider& terrain, const std::string& name) {
    const auto& data = terrain.terrainData();
    if (!data) return;
    const int nx = data->resolutionX, nz = data->resolutionZ;
    if (nx < 2 || nz < 2 || static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz) != data->heights.size() ||
        !(data->size.x > 0) || !(data->size.z > 0)) {
      Log::Error("physics", name + ": height field has a bad size, skipped");
      return;
    }
    c.heights = data->heights;
    float lo = c.heights[0], hi = c.heights[0];
    for (float& h : c.heights) {
      if (!std::isfinite(h)) h = 0.0f;
      lo = std::min(lo, h);
      hi = std::max(hi, h);
    }
    auto shape =
        std::make_unique<btHeightfieldTerrainShape>(nx, nz, c.heights.data(), 1.0f, lo, hi, 1, PHY_FLOAT, false);
    shape->setLocalScaling(
        btVector3(data->size.x / static_cast<float>(nx - 1), 1.0f, data->size.z / static_cast<float>(nz - 1)));
    // Bullet centres the field on its bounds; ours starts at the object's origin.
    c.shapeOffset.setOrigin(btVector3(data->size.x * 0.5f, (lo + hi) * 0.5f, data->size.z * 0.5f));
    c.shape = std::move(shape);
  }

  /// Pose of a collider's shape in world space.
  static btTransform ShapeWorld(const ColliderState& c) {
    Transform* t = c.collider->transform();
    btTransform w;
    w.setOrigin(Bt(t->position()));
    w.setRotation(Bt(t->rotation()));
    return w * c.shapeOffset;
  }

  // --- Own objects (static colliders and triggers) -------------------------------------------
  void RemoveOwnObject(ColliderState& c) {
    if (!c.object) return;
    std::erase(waking, &c);
    world.removeCollisionObject(c.object.get());
    c.object.reset();
  }

  /// A static object is awake for the step after it is made or moved, so that it meets what
  /// sleeps against it, and asleep otherwise: Bullet then leaves its bounds and its contacts
  /// with sleeping bodies alone, as it does for its own static bodies.
  void WakeStatic(ColliderState& c) {
    if (!c.object || c.owner) return;
    if (c.object->getActivationState() != ACTIVE_TAG) {
      c.object->setActivationState(ACTIVE_TAG);
      waking.push_back(&c);
    }
  }

  void SleepStatics() {
    for (ColliderState* c : waking) c->object->setActivationState(ISLAND_SLEEPING);
    waking.clear();
  }

  void MakeOwnObject(ColliderState& c) {
    RemoveOwnObject(c);
    if (!c.shape) return;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c.shape.get());
    obj->setUserPointer(&c);
    obj->setUserIndex(kColliderObject);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (c.owner) {
      // A trigger riding on a body follows it every step.
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      obj->setActivationState(DISABLE_DEACTIVATION);
    } else {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      obj->setActivationState(ISLAND_SLEEPING);
    }
    obj->setCollisionFlags(flags);
    obj->setWorldTransform(ShapeWorld(c));
    // Solids on a body are part of its shape: an object of one's own is a static solid's or a trigger's.
    if (c.collider->isTrigger())
      world.addCollisionObject(obj.get(), kGroupTrigger, kMaskAll);
    else
      world.addCollisionObject(obj.get(), kGroupStatic, kMaskInert);
    c.object = std::move(obj);
    WakeStatic(c);
    Transform* t = c.collider->transform();
    c.lastPosition = t->position();
    c.lastRotation = t->rotation();
  }

  // --- Bodies -------------------------------------------------------------------------------
  /// The nearest body on the collider's object or above it.
  static BodyState* FindOwner(const Collider& c) {
    for (const SceneObject* o = c.sceneObject(); o; o = o->parentObject())
      for (Rigidbody* rb : o->GetComponents<Rigidbody>())
        if (rb->state()) return rb->state();
    return nullptr;
  }

  void Attach(ColliderState& c, BodyState* body) {
    if (c.owner == body) return;
    if (c.owner) {
      std::erase(c.owner->attached, &c);
      // Keep child indices valid until the compound is rebuilt.
      std::replace(c.owner->solids.begin(), c.owner->solids.end(), &c, static_cast<ColliderState*>(nullptr));
      c.owner->compoundDirty = true;
    }
    RemoveOwnObject(c);
    c.owner = body;
    if (body) {
      body->attached.push_back(&c);
      body->compoundDirty = true;
    }
    c.shapeDirty = true;  // a mesh's form depends on the body kind
    needsFlush = true;
  }

  Vector3 RelativePosition(const BodyState& b, const Vector3& worldPoint) const {
    Transform* t = b.rb->transform();
    return Quaternion::Inverse(t->rotation()) * (worldPoint - t->position());
  }

  void RebuildCompound(BodyState& b) {
    b.compoundDirty = false;
    // Pairs hold algorithms made for the old children: drop them before the shapes go.
    if (b.body->getBroadphaseHandle())
      world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &dispatcher);
    Rigidbody& rb = *b.rb;
    Transform* bt = rb.transform();
    const Quaternion invRot = Quaternion::Inverse(bt->rotation());
    const Vector3 bodyPos = bt->position();
    b.solids.clear();
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.attached.size()));
    std::vector<btTransform> childFrames;
    std::vector<float> volumes;
    for (ColliderState* c : b.attached) {
      if (c->isWheel || c->collider->isTrigger()) continue;
      if (c->shapeDirty) BuildShape(*c);
      RemoveOwnObject(*c);  // it may have been a trigger until now
      if (!c->shape) continue;
      Transform* ct = c->collider->transform();
      btTransform frame;
      frame.setRotation(Bt(invRot * ct->rotation()));
      frame.setOrigin(Bt(invRot * (ct->position() - bodyPos)));
      frame = frame * c->shapeOffset;
      childFrames.push_back(frame);
      btVector3 lo, hi;
      c->shape->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 e = hi - lo;
      volumes.push_back(std::max(1e-6f, e.x() * e.y() * e.z()));
      b.solids.push_back(c);
      c->lastPosition = invRot * (ct->position() - bodyPos);
      c->lastRotation = invRot * ct->rotation();
    }
    // Centre of mass: the one set by game code, else the volume-weighted centre of the shapes.
    Vector3 com(0, 0, 0);
    if (rb.hasCustomCenterOfMass()) {
      com = rb.storedCenterOfMass();
    } else if (!childFrames.empty()) {
      float total = 0;
      for (std::size_t i = 0; i < childFrames.size(); ++i) {
        com = com + FromBt(childFrames[i].getOrigin()) * volumes[i];
        total += volumes[i];
      }
      com = com / total;
      rb.SetComputedCenterOfMass(com);
    }
    for (std::size_t i = 0; i < childFrames.size(); ++i) {
      btTransform f = childFrames[i];
      f.setOrigin(f.getOrigin() - Bt(com));
      b.compound->addChildShape(f, b.solids[i]->shape.get());
    }
    // Triggers on the body get their own objects.
    for (ColliderState* c : b.attached) {
      if (c->isWheel || !c->collider->isTrigger()) continue;
      if (c->shapeDirty) BuildShape(*c);
      MakeOwnObject(*c);
    }
    SetBodyShape(b, com);
  }

  /// Puts the compound on the body with a new centre of mass, keeping the object's pose.
  void SetBodyShape(BodyState& b, const Vector3& com) {
    Vector3 pos;
    Quaternion rot;
    if (b.body)
      b.ObjectPose(pos, rot);
    else {
      pos = b.rb->transform()->position();
      rot = b.rb->transform()->rotation();
    }
    // Joint frames are held in the centre-of-mass frame: keep them on the same object points.
    const btVector3 shift = Bt(b.com - com);
    if (!shift.fuzzyZero())
      for (auto& j : joints) {
        if (!j->constraint || (j->a != &b && j->b != &b)) continue;
        auto* c = static_cast<btGeneric6DofSpring2Constraint*>(j->constraint.get());
        btTransform fa = c->getFrameOffsetA(), fb = c->getFrameOffsetB();
        if (j->a == &b) fa.setOrigin(fa.getOrigin() + shift);
        if (j->b == &b) fb.setOrigin(fb.getOrigin() + shift);
        c->setFrames(fa, fb);
      }
    b.com = com;
    // A lone child in the body's own frame is the body's shape as it is: no compound to walk.
    btCollisionShape* shape = &b.empty;
    if (b.solids.size() == 1 && b.compound->getChildTransform(0) == btTransform::getIdentity())
      shape = b.solids[0]->shape.get();
    else if (!b.solids.empty())
      shape = b.compound.get();
    b.body->setCollisionShape(shape);
    const btTransform t = b.ComTransform(pos, rot);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    UpdateMassProps(b);
    if (b.body->getBroadphaseHandle()) world.updateSingleAabb(b.body.get());
  }

  void UpdateMassProps(BodyState& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (rb.isKinematic()) {
      body.setMassProps(0, btVector3(0, 0, 0));
    } else {
      btVector3 inertia(1, 1, 1);
      if (rb.hasCustomInertia()) {
        inertia = Bt(rb.storedInertia());
      } else if (!b.solids.empty()) {
        inertia = CompoundInertia(b, rb.mass());
        rb.SetComputedInertia(FromBt(inertia));
      } else {
        inertia = btVector3(1, 1, 1) * (0.4f * rb.mass() * 0.25f);
        rb.SetComputedInertia(FromBt(inertia));
      }
      body.setMassProps(rb.mass(), inertia);
    }
    body.updateInertiaTensor();
    ApplyGravity(b);
    ApplyConstraints(b);
  }

  /// Diagonal inertia about the centre of mass: each child as a box of its bounds with a share
  /// of the mass by volume, moved to the centre by the parallel-axis rule.
  static btVector3 CompoundInertia(const BodyState& b, float mass) {
    const int n = b.compound->getNumChildShapes();
    std::vector<btVector3> centres(n), halves(n);
    std::vector<float> volumes(n);
    float total = 0;
    for (int i = 0; i < n; ++i) {
      btVector3 lo, hi;
      b.compound->getChildShape(i)->getAabb(b.compound->getChildTransform(i), lo, hi);
      centres[i] = (lo + hi) * 0.5f;
      halves[i] = (hi - lo) * 0.5f;
      volumes[i] = std::max(1e-9f, 8.0f * halves[i].x() * halves[i].y() * halves[i].z());
      total += volumes[i];
    }
    btVector3 inertia(0, 0, 0);
    for (int i = 0; i < n; ++i) {
      const float m = mass * volumes[i] / total;
      const btVector3& e = halves[i];
      const btVector3& c = centres[i];
      inertia +=
          btVector3(e.y() * e.y() + e.z() * e.z(), e.x() * e.x() + e.z() * e.z(), e.x() * e.x() + e.y() * e.y()) *
          (m / 3.0f);
      inertia +=
          btVector3(c.y() * c.y() + c.z() * c.z(), c.x() * c.x() + c.z() * c.z(), c.x() * c.x() + c.y() * c.y()) * m;
    }
    return inertia;
  }

  void ApplyGravity(BodyState& b) {
    btRigidBody& body = *b.body;
    if (b.rb->useGravity() && !b.rb->isKinematic()) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(Bt(owner.m_gravity));
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
  }

  void ApplyConstraints(BodyState& b) {
    const RigidbodyConstraints c = b.rb->constraints();
    using RC = RigidbodyConstraints;
    b.body->setLinearFactor(btVector3(HasFlag(c, RC::FreezePositionX) ? 0.0f : 1.0f,
                                      HasFlag(c, RC::FreezePositionY) ? 0.0f : 1.0f,
                                      HasFlag(c, RC::FreezePositionZ) ? 0.0f : 1.0f));
    b.body->setAngularFactor(btVector3(HasFlag(c, RC::FreezeRotationX) ? 0.0f : 1.0f,
                                       HasFlag(c, RC::FreezeRotationY) ? 0.0f : 1.0f,
                                       HasFlag(c, RC::FreezeRotationZ) ? 0.0f : 1.0f));
  }

  /// Puts the body where its transform is, without a velocity from the move.
  void Teleport(BodyState& b) {
    Transform* t = b.rb->transform();
    Vector3 p;
    Quaternion q;
    WorldPose(*t, p, q);
    const btTransform bt = b.ComTransform(p, q);
    b.body->setWorldTransform(bt);
    b.body->setInterpolationWorldTransform(bt);
    b.body->activate(true);
    if (b.body->getBroadphaseHandle()) world.updateSingleAabb(b.body.get());
    b.lastPosition = p;
    b.lastRotation = q;
  }

  void AddBodyToWorld(BodyState& b) {
    btRigidBody& body = *b.body;
    b.kinematic = b.rb->isKinematic();  // before the broadphase asks AllowPair about it
    int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      body.setActivationState(DISABLE_DEACTIVATION);
    } else {
      flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
      if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
      body.activate(true);
    }
    body.setCollisionFlags(flags);
    UpdateMassProps(b);
    if (b.kinematic)
      world.addRigidBody(&body, kGroupKinematic, kMaskInert);
    else
      world.addRigidBody(&body, kGroupDynamic, kMaskAll);
    ApplyGravity(b);  // addRigidBody resets the gravity of bodies that use the world's
  }

  // --- Pairs and events ---------------------------------------------------------------------
  void EndPairsOf(const Collider& c, bool notifySelf) {
    const auto id = c.GetInstanceID();
    std::vector<PairRecord> ended;
    for (auto it = pairs.begin(); it != pairs.end();) {
      Collider* a = it->second.a.get();
      Collider* b = it->second.b.get();
      const bool involves = (a && a->GetInstanceID() == id) || (b && b->GetInstanceID() == id) || !a || !b;
      if (involves) {
        ended.push_back(std::move(it->second));
        it = pairs.erase(it);
      } else {
        ++it;
      }
    }
    for (PairRecord& p : ended) {
      Collider* a = p.a.get();
      Collider* b = p.b.get();
      if (a && (notifySelf || a->GetInstanceID() != id)) SendExit(*a, b, p.trigger, p.forA);
      if (b && (notifySelf || b->GetInstanceID() != id)) SendExit(*b, a, p.trigger, p.forB);
    }
  }

  void SendExit(Collider& self, Collider* other, bool trigger, Collision& collision);
};

}  // namespace engine
