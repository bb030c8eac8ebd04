#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using namespace detail;

namespace {
constexpr float kTouchDistance = 0.01f;  // m; manifold points farther apart are not contacts

std::uint64_t PairKey(std::int64_t a, std::int64_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) ^ static_cast<std::uint64_t>(b);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
btTransform BodyState::ComTransform(const Vector3& position, const Quaternion& rotation) const {
  btTransform t;
  t.setRotation(Bt(rotation));
  const bool centred = com.x == 0.0f && com.y == 0.0f && com.z == 0.0f;
  t.setOrigin(Bt(centred ? position : position + rotation * com));
  return t;
}

void BodyState::ObjectPose(Vector3& position, Quaternion& rotation) const {
  const btTransform& t = body->getWorldTransform();
  rotation = FromBt(t.getRotation());
  const bool centred = com.x == 0.0f && com.y == 0.0f && com.z == 0.0f;
  position = centred ? FromBt(t.getOrigin()) : FromBt(t.getOrigin()) - rotation * com;
}

// ---------------------------------------------------------------------------------------------
namespace {

/// Behaviours that hear a collider's events: on its object and on its body's object.
void CollectReceivers(const Collider& c, std::vector<Behaviour*>& out) {
  out.clear();
  SceneObject* o = c.sceneObject();
  if (!o || !o->activeInHierarchy()) return;
  for (Behaviour* b : o->GetComponents<Behaviour>()) out.push_back(b);
  Rigidbody* rb = c.attachedRigidbody();
  if (rb && rb->sceneObject() != o && rb->sceneObject()->activeInHierarchy())
    for (Behaviour* b : rb->sceneObject()->GetComponents<Behaviour>()) out.push_back(b);
}

enum class Phase { Enter, Stay, Exit };

void Deliver(const Collider& self, Collider* other, bool trigger, const Collision& collision, Phase phase) {
  std::vector<Behaviour*> receivers;
  CollectReceivers(self, receivers);
  for (Behaviour* b : receivers) {
    if (b->IsDestroyed()) continue;
    if (trigger) {
      if (phase == Phase::Enter)
        b->OnTriggerEnter(other);
      else if (phase == Phase::Stay)
        b->OnTriggerStay(other);
      else
        b->OnTriggerExit(other);
    } else {
      if (phase == Phase::Enter)
        b->OnCollisionEnter(collision);
      else if (phase == Phase::Stay)
        b->OnCollisionStay(collision);
      else
        b->OnCollisionExit(collision);
    }
  }
}

}  // namespace

void PhysicsWorld::Impl::SendExit(Collider& self, Collider* other, bool trigger, Collision& collision) {
  collision.collider = other;
  if (!other) {
    collision.rigidbody = nullptr;
    collision.sceneObject = nullptr;
    collision.transform = nullptr;
  }
  Deliver(self, other, trigger, collision, Phase::Exit);
}

// ---------------------------------------------------------------------------------------------
PhysicsWorld::PhysicsWorld() {
  for (auto& row : m_layerCollides) row = 0xFFFFFFFFu;
  m_impl = std::make_unique<Impl>(*this);
}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world must not point into it.
  for (auto& c : m_impl->colliders) c->collider->SetState(nullptr);
  for (auto& b : m_impl->bodies) b->rb->SetState(nullptr);
  for (auto& j : m_impl->joints) j->joint->SetState(nullptr);
}

PhysicsWorld& PhysicsWorld::Attach(Runtime& runtime) {
  if (PhysicsWorld* w = Get(runtime)) return *w;
  auto w = std::make_shared<PhysicsWorld>();
  PhysicsWorld* raw = w.get();
  runtime.AddSystem(std::move(w));
  return *raw;
}

PhysicsWorld* PhysicsWorld::Get(Runtime& runtime) { return runtime.GetSystem<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::Current() {
  Runtime* r = Runtime::CurrentOrNull();
  return r ? Get(*r) : nullptr;
}

PhysicsWorld* PhysicsWorld::ForComponent(const Component& component) {
  if (PhysicsWorld* w = Get(component.runtime())) return w;
  Log::Error("physics", component.sceneObject()->name() + ": no physics world in this runtime, " +
                            std::string(component.TypeName()) + " left out");
  return nullptr;
}

void PhysicsWorld::SetGravity(const Vector3& value) {
  if (!std::isfinite(value.x + value.y + value.z)) {
    Log::Error("physics", "gravity must be finite, ignored");
    return;
  }
  m_gravity = value;
  m_impl->world.setGravity(Bt(value));
  for (auto& b : m_impl->bodies) {
    m_impl->ApplyGravity(*b);
    b->body->activate(true);
  }
  gravityChanged.Invoke(value);
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
    Log::Error("physics", "IgnoreLayerCollision: layers must be 0..31");
    return;
  }
  auto set = [&](int a, int b) {
    if (ignore)
      m_layerCollides[a] &= ~(1u << b);
    else
      m_layerCollides[a] |= (1u << b);
  };
  set(layer1, layer2);
  set(layer2, layer1);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return !LayersCollide(layer1, layer2);
}

bool PhysicsWorld::LayersCollide(int layer1, int layer2) const {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return (m_layerCollides[layer1] >> layer2) & 1u;
}

// --- Registration ------------------------------------------------------------------------------
void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.state()) return;
  auto s = std::make_unique<ColliderState>();
  s->collider = &collider;
  s->transform = collider.transform();
  s->world = m_impl.get();
  s->isWheel = dynamic_cast<WheelCollider*>(&collider) != nullptr;
  collider.SetState(s.get());
  m_impl->colliders.push_back(std::move(s));
  m_impl->attachDirty = true;
  m_impl->needsFlush = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  ColliderState* s = collider.state();
  if (!s) return;
  BodyState* owner = s->owner;
  m_impl->needsFlush = true;  // also refreshes the watched list before it is read again
  m_impl->Attach(*s, nullptr);
  // The body's compound must not keep the shape that goes with this state.
  if (owner) m_impl->RebuildCompound(*owner);
  m_impl->RemoveOwnObject(*s);
  collider.SetState(nullptr);
  auto& list = m_impl->colliders;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == s; });
  std::unique_ptr<ColliderState> keep;
  if (it != list.end()) {
    keep = std::move(*it);
    list.erase(it);
  }
  m_impl->EndPairsOf(collider, false);
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
  if (ColliderState* s = collider.state()) {
    s->shapeDirty = true;
    if (s->owner) s->owner->compoundDirty = true;
    m_impl->needsFlush = true;
  }
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (rb.state()) return;
  auto s = std::make_unique<BodyState>();
  s->rb = &rb;
  s->world = m_impl.get();
  Transform* t = rb.transform();
  s->lastPosition = t->position();
  s->lastRotation = t->rotation();
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, &s->empty, btVector3(1, 1, 1));
  info.m_linearDamping = 0;  // drag is ours
  info.m_angularDamping = 0;
  info.m_friction = 0.6f;
  info.m_linearSleepingThreshold = 0.05f;
  info.m_angularSleepingThreshold = 0.05f;
  info.m_startWorldTransform = s->ComTransform(s->lastPosition, s->lastRotation);
  s->body = std::make_unique<btRigidBody>(info);
  s->body->setUserPointer(s.get());
  s->body->setUserIndex(kBodyObject);
  s->body->setLinearVelocity(Bt(rb.storedVelocity()));
  s->body->setAngularVelocity(Bt(rb.storedAngularVelocity()));
  rb.SetState(s.get());
  m_impl->AddBodyToWorld(*s);
  m_impl->bodies.push_back(std::move(s));
  m_impl->attachDirty = true;
  m_impl->needsFlush = true;
  m_impl->jointsDirty = true;
  for (auto& j : m_impl->joints) j->dirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  BodyState* s = rb.state();
  if (!s) return;
  // Joints on this body let go first.
  for (auto& j : m_impl->joints) {
    if (j->a == s || j->b == s) {
      if (j->constraint) m_impl->world.removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->a = j->b = nullptr;
      j->dirty = true;
    }
  }
  rb.StoreVelocities(FromBt(s->body->getLinearVelocity()), FromBt(s->body->getAngularVelocity()));
  auto attached = s->attached;
  for (ColliderState* c : attached) m_impl->Attach(*c, nullptr);
  m_impl->world.removeRigidBody(s->body.get());
  rb.SetState(nullptr);
  std::erase_if(m_impl->bodies, [&](const auto& p) { return p.get() == s; });
  m_impl->attachDirty = true;
  m_impl->needsFlush = true;
}

void PhysicsWorld::AddJoint(Joint& joint) {
  if (joint.state()) return;
  auto s = std::make_unique<JointState>();
  s->joint = &joint;
  joint.SetState(s.get());
  m_impl->joints.push_back(std::move(s));
  m_impl->jointsDirty = true;
  m_impl->needsFlush = true;
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
  JointState* s = joint.state();
  if (!s) return;
  if (s->constraint) m_impl->world.removeConstraint(s->constraint.get());
  joint.SetState(nullptr);
  std::erase_if(m_impl->joints, [&](const auto& p) { return p.get() == s; });
}

void PhysicsWorld::JointChanged(Joint& joint) {
  if (JointState* s = joint.state()) {
    s->dirty = true;
    m_impl->jointsDirty = true;
    m_impl->needsFlush = true;
  }
}

void PhysicsWorld::AddWheel(WheelCollider& wheel) { AddCollider(wheel); }
void PhysicsWorld::RemoveWheel(WheelCollider& wheel) { RemoveCollider(wheel); }

void PhysicsWorld::SceneUnloading(Runtime&) { m_impl->pairs.clear(); }

// --- Flush: registrations, shapes, attachments, joints -----------------------------------------
namespace {

void BuildJoint(PhysicsWorld::Impl& w, JointState& j) {
  j.dirty = false;
  if (j.constraint) w.world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
  Joint& joint = *j.joint;
  Rigidbody* rbA = joint.sceneObject()->GetComponent<Rigidbody>();
  if (!rbA || !rbA->state()) {
    if (!j.warned) Log::Warning("physics", joint.sceneObject()->name() + ": joint without a rigid body, inactive");
    j.warned = true;
    return;
  }
  Rigidbody* rbB = joint.connectedBody();
  if (rbB && !rbB->state()) return;  // comes back when that body is made
  j.a = rbA->state();
  j.b = rbB ? rbB->state() : nullptr;

  Transform* ta = rbA->transform();
  const Vector3 worldAnchor = ta->TransformPoint(joint.anchor());
  Vector3 axis = joint.axis().sqrMagnitude() > 1e-12f ? joint.axis().normalized() : Vector3::right;
  Vector3 secondary = Vector3::up;
  if (auto* cj = dynamic_cast<ConfigurableJoint*>(&joint)) secondary = cj->secondaryAxis;
  Vector3 third = Vector3::Cross(axis, secondary);
  if (third.sqrMagnitude() < 1e-12f)
    third = Vector3::Cross(axis, std::fabs(axis.y) < 0.9f ? Vector3::up : Vector3::right);
  third = third.normalized();
  secondary = Vector3::Cross(third, axis).normalized();
  btMatrix3x3 basis(axis.x, secondary.x, third.x, axis.y, secondary.y, third.y, axis.z, secondary.z, third.z);
  btTransform jointLocal(basis, Bt(joint.anchor()));
  // Joint frame in world space, then in each body's centre-of-mass frame.
  btTransform objA(Bt(ta->rotation()), Bt(ta->position()));
  btTransform jointWorld = objA * jointLocal;
  jointWorld.setOrigin(Bt(worldAnchor));
  btTransform frameA = j.a->body->getWorldTransform().inverse() * jointWorld;
  btTransform connectedWorld = jointWorld;
  if (!joint.autoConfigureConnectedAnchor())
    connectedWorld.setOrigin(
        Bt(rbB ? rbB->transform()->TransformPoint(joint.connectedAnchor()) : joint.connectedAnchor()));
  btRigidBody& bodyB = j.b ? *j.b->body : btTypedConstraint::getFixedBody();
  btTransform frameB = j.b ? j.b->body->getWorldTransform().inverse() * connectedWorld : connectedWorld;

  auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*j.a->body, bodyB, frameA, frameB, RO_XYZ);
  auto limit = [&](int index, ConfigurableJointMotion m, float lo, float hi) {
    if (m == ConfigurableJointMotion::Locked)
      c->setLimit(index, 0, 0);
    else if (m == ConfigurableJointMotion::Limited)
      c->setLimit(index, lo, hi);
    else
      c->setLimit(index, 1, -1);  // lower above upper: free
  };
  if (auto* cj = dynamic_cast<ConfigurableJoint*>(&joint)) {
    const float d = cj->linearLimit.limit;
    const float rad = Mathf::Deg2Rad;
    limit(0, cj->xMotion, -d, d);
    limit(1, cj->yMotion, -d, d);
    limit(2, cj->zMotion, -d, d);
    limit(3, cj->angularXMotion, cj->lowAngularXLimit.limit * rad, cj->highAngularXLimit.limit * rad);
    limit(4, cj->angularYMotion, -cj->angularYLimit.limit * rad, cj->angularYLimit.limit * rad);
    limit(5, cj->angularZMotion, -cj->angularZLimit.limit * rad, cj->angularZLimit.limit * rad);
    const JointDrive* drives[6] = {&cj->xDrive,        &cj->yDrive,         &cj->zDrive,
                                   &cj->angularXDrive, &cj->angularYZDrive, &cj->angularYZDrive};
    const float targets[6] = {cj->targetPosition.x, cj->targetPosition.y, cj->targetPosition.z, 0, 0, 0};
    const float velocities[6] = {cj->targetVelocity.x,        cj->targetVelocity.y,        cj->targetVelocity.z,
                                 cj->targetAngularVelocity.x, cj->targetAngularVelocity.y, cj->targetAngularVelocity.z};
    for (int i = 0; i < 6; ++i) {
      const JointDrive& drive = *drives[i];
      if (drive.positionSpring > 0 || drive.positionDamper > 0) {
        c->enableSpring(i, true);
        c->setStiffness(i, drive.positionSpring);
        c->setDamping(i, drive.positionDamper);
        c->setEquilibriumPoint(i, targets[i]);
      }
      if (velocities[i] != 0.0f) {
        c->enableMotor(i, true);
        c->setTargetVelocity(i, velocities[i]);
        c->setMaxMotorForce(i, std::isfinite(drive.maximumForce) ? drive.maximumForce : 1e30f);
      }
    }
    const float bounce = cj->linearLimit.bounciness;
    for (int i = 0; i < 3; ++i) c->setBounce(i, bounce);
  } else {
    for (int i = 0; i < 6; ++i) c->setLimit(i, 0, 0);
  }
  j.feedback = btJointFeedback();
  c->setJointFeedback(&j.feedback);
  c->enableFeedback(true);
  w.world.addConstraint(c.get(), !joint.enableCollision());
  j.constraint = std::move(c);
  j.a->body->activate(true);
}

}  // namespace

void PhysicsWorld::Flush() {
  Impl& w = *m_impl;
  if (!w.needsFlush) return;
  w.needsFlush = false;
  if (w.attachDirty) {
    w.attachDirty = false;
    for (auto& c : w.colliders) w.Attach(*c, Impl::FindOwner(*c->collider));
  }
  for (auto& c : w.colliders) {
    if (c->owner) continue;
    if (c->shapeDirty) {
      w.BuildShape(*c);
      w.MakeOwnObject(*c);
    } else if (!c->object && c->shape) {
      w.MakeOwnObject(*c);
    }
  }
  for (auto& b : w.bodies)
    if (b->compoundDirty) w.RebuildCompound(*b);
  if (w.jointsDirty) {
    w.jointsDirty = false;
    for (auto& j : w.joints)
      if (j->dirty && !j->broken) BuildJoint(w, *j);
  }
  // The transforms to watch for moves by game code, side by side for a quick scan.
  w.watched.clear();
  for (auto& c : w.colliders) {
    if (c->isWheel) continue;
    if (c->owner ? c->transform != c->owner->rb->transform() : c->object != nullptr)
      w.watched.emplace_back(c->transform, c.get());
  }
}

// --- Steps -------------------------------------------------------------------------------------
namespace {

/// Pushes poses that game code gave to transforms into the simulation.
void PushTransforms(PhysicsWorld::Impl& w) {
  for (auto [t, c] : w.watched) {
    if (!t->hasChanged) continue;
    ColliderState& s = *c;
    if (s.owner) {
      // A collider on a child of the body: moving it on the body reshapes the body.
      if (t != s.owner->rb->transform() && !s.isWheel) {
        t->hasChanged = false;
        Transform* bt = s.owner->rb->transform();
        const Quaternion inv = Quaternion::Inverse(bt->rotation());
        const Vector3 rel = inv * (t->position() - bt->position());
        const Quaternion relRot = inv * t->rotation();
        if (!s.collider->isTrigger() && !SamePose(rel, relRot, s.lastPosition, s.lastRotation)) {
          s.owner->compoundDirty = true;
          w.needsFlush = true;
        }
        if (!SameVector(t->lossyScale(), s.lastScale)) {
          s.shapeDirty = true;
          s.owner->compoundDirty = true;
          w.needsFlush = true;
        }
      }
      continue;
    }
    if (s.isWheel || !s.object) continue;
    Vector3 p;
    Quaternion q;
    WorldPose(*t, p, q);
    if (!SameVector(t->lossyScale(), s.lastScale)) {
      s.shapeDirty = true;
      w.needsFlush = true;
      continue;  // rebuilt with its new pose in the flush
    }
    if (!SamePose(p, q, s.lastPosition, s.lastRotation)) {
      s.object->setWorldTransform(PhysicsWorld::Impl::ShapeWorld(s));
      w.world.updateSingleAabb(s.object.get());
      s.lastPosition = p;
      s.lastRotation = q;
    }
    t->hasChanged = false;
  }
  for (auto& b : w.bodies) {
    BodyState& s = *b;
    Transform* t = s.rb->transform();
    if (!t->hasChanged) continue;
    t->hasChanged = false;
    Vector3 p;
    Quaternion q;
    WorldPose(*t, p, q);
    if (SamePose(p, q, s.lastPosition, s.lastRotation)) continue;
    const btTransform bt = s.ComTransform(p, q);
    s.body->setWorldTransform(bt);
    // A teleport: no velocity comes from it, even for a kinematic body.
    s.body->setInterpolationWorldTransform(bt);
    s.body->activate(true);
    w.world.updateSingleAabb(s.body.get());
    s.lastPosition = p;
    s.lastRotation = q;
  }
}

void ApplyKinematicMoves(PhysicsWorld::Impl& w) {
  for (auto& b : w.bodies) {
    BodyState& s = *b;
    if (!s.hasMovePosition && !s.hasMoveRotation) continue;
    Vector3 p;
    Quaternion q;
    s.ObjectPose(p, q);
    if (s.hasMovePosition) p = s.movePosition;
    if (s.hasMoveRotation) q = s.moveRotation;
    s.hasMovePosition = s.hasMoveRotation = false;
    const btTransform t = s.ComTransform(p, q);
    s.body->setWorldTransform(t);
    if (!s.rb->isKinematic()) {
      s.body->setInterpolationWorldTransform(t);
      w.world.updateSingleAabb(s.body.get());
    }
    // Kinematic: Bullet takes the velocity from the move when it saves the kinematic state.
    s.body->activate(true);
  }
}

void UpdateTriggerPoses(PhysicsWorld::Impl& w) {
  for (auto& body : w.bodies) {
    BodyState& b = *body;
    if (std::none_of(b.attached.begin(), b.attached.end(), [](const ColliderState* c) { return c->object != nullptr; }))
      continue;  // no triggers ride on it
    Vector3 p;
    Quaternion q;
    b.ObjectPose(p, q);
    Transform* bt = b.rb->transform();
    const Quaternion inv = Quaternion::Inverse(bt->rotation());
    for (ColliderState* c : b.attached) {
      if (!c->object) continue;
      Transform* ct = c->collider->transform();
      // The trigger keeps its place on the body.
      const Vector3 rel = inv * (ct->position() - bt->position());
      const Quaternion relRot = inv * ct->rotation();
      btTransform world(Bt(q * relRot), Bt(p + q * rel));
      c->object->setWorldTransform(world * c->shapeOffset);
    }
  }
}

void WriteBack(PhysicsWorld::Impl& w) {
  for (auto& b : w.bodies) {
    BodyState& s = *b;
    if (!s.body->isActive() && !s.rb->isKinematic()) continue;
    Vector3 p;
    Quaternion q;
    s.ObjectPose(p, q);
    if (SamePose(p, q, s.lastPosition, s.lastRotation)) continue;
    if (!std::isfinite(p.x + p.y + p.z + q.x + q.y + q.z + q.w)) {
      // The solver blew up (absurd forces): put the body back where it was, at rest.
      if (s.rb->TakeBadInputReport())
        Log::Error("physics", s.rb->sceneObject()->name() + ": simulation went non-finite, body reset");
      w.Teleport(s);
      s.body->setLinearVelocity(btVector3(0, 0, 0));
      s.body->setAngularVelocity(btVector3(0, 0, 0));
      continue;
    }
    Transform* t = s.rb->transform();
    t->SetPositionAndRotation(p, q);
    // A root transform keeps exactly what it was given; a child's world pose is recomputed.
    s.lastPosition = t->parent() ? t->position() : p;
    s.lastRotation = t->parent() ? t->rotation() : q;
  }
}

void ApplyDragAndLimits(PhysicsWorld::Impl& w, float dt) {
  for (auto& b : w.bodies) {
    BodyState& s = *b;
    if (s.rb->isKinematic()) continue;
    btRigidBody& body = *s.body;
    btVector3 v = body.getLinearVelocity();
    btVector3 av = body.getAngularVelocity();
    if (!std::isfinite(v.x() + v.y() + v.z() + av.x() + av.y() + av.z())) {
      // The solver blew up (absurd forces or contacts): back to the last good pose, at rest.
      if (s.rb->TakeBadInputReport())
        Log::Error("physics", s.rb->sceneObject()->name() + ": simulation went non-finite, body reset");
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      body.forceActivationState(ACTIVE_TAG);
      w.Teleport(s);
      continue;
    }
    if (!body.isActive()) continue;
    v *= std::max(0.0f, 1.0f - s.rb->drag() * dt);
    av *= std::max(0.0f, 1.0f - s.rb->angularDrag() * dt);
    const float maxAv = std::max(0.0f, s.rb->maxAngularVelocity());
    const float len = av.length();
    if (len > maxAv && len > 0) av *= maxAv / len;
    body.setLinearVelocity(v);
    body.setAngularVelocity(av);
  }
}

}  // namespace

void PhysicsWorld::FixedPreStep(Runtime& runtime) {
  Impl& w = *m_impl;
  w.dt = runtime.time().fixedDeltaTime;
  Flush();
  PushTransforms(w);
  Flush();
  ApplyKinematicMoves(w);
  UpdateTriggerPoses(w);
  // Wheels: sprung masses from each body's centre of mass, then one suspension step each.
  std::vector<WheelCollider*> wheels;
  std::vector<Vector3> points;
  for (auto& b : w.bodies) {
    BodyState& s = *b;
    wheels.clear();
    for (ColliderState* c : s.attached)
      if (c->isWheel) wheels.push_back(static_cast<WheelCollider*>(c->collider));
    if (wheels.empty()) continue;
    Transform* bt = s.rb->transform();
    const Quaternion inv = Quaternion::Inverse(bt->rotation());
    points.clear();
    for (WheelCollider* wc : wheels)
      points.push_back(inv * (wc->transform()->TransformPoint(wc->center) - bt->position()));
    const std::vector<float> masses = SplitSprungMass(points, s.com, s.rb->mass());
    for (std::size_t i = 0; i < wheels.size(); ++i) {
      wheels[i]->SetSprungMass(masses[i]);
      wheels[i]->StepSuspension(*s.rb);
    }
  }
}

void PhysicsWorld::FixedStep(Runtime& runtime) {
  Impl& w = *m_impl;
  w.dt = runtime.time().fixedDeltaTime;
  Flush();
  for (auto& b : w.bodies) {
    BodyState& s = *b;
    s.preStepVelocity = FromBt(s.body->getLinearVelocity());
    if (s.rb->isKinematic()) {
      s.force.setZero();
      s.torque.setZero();
      continue;
    }
    if (!s.force.fuzzyZero() || !s.torque.fuzzyZero()) {
      s.body->applyCentralForce(s.force);
      s.body->applyTorque(s.torque);
      s.force.setZero();
      s.torque.setZero();
    }
  }
  w.world.stepSimulation(w.dt, 0, w.dt);
  ApplyDragAndLimits(w, w.dt);
  WriteBack(w);
  // Joints that needed more than they may hold let go.
  std::vector<Ref<Joint>> broken;
  for (auto& j : w.joints) {
    if (!j->constraint || j->broken) continue;
    const float f = j->feedback.m_appliedForceBodyA.length();
    const float tq = j->AnchorTorque().length();
    if (f > j->joint->breakForce() || tq > j->joint->breakTorque()) {
      w.world.removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->broken = true;
      if (j->a) j->a->body->activate(true);
      if (j->b) j->b->body->activate(true);
      broken.emplace_back(j->joint);
    }
  }
  for (const Ref<Joint>& ref : broken) {
    Joint* joint = ref.get();
    if (!joint) continue;
    const float force = joint->breakForce();
    SceneObject* o = joint->sceneObject();
    for (Behaviour* b : o->GetComponents<Behaviour>())
      if (!b->IsDestroyed() && o->activeInHierarchy()) b->OnJointBreak(force);
    if (Joint* still = ref.get()) still->scene().Destroy(still);
  }
}

void PhysicsWorld::FixedPostStep(Runtime&) {
  Impl& w = *m_impl;
  std::unordered_map<std::uint64_t, Impl::PairRecord> current;
  btDispatcher& d = w.dispatcher;
  const int count = d.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* oa = m->getBody0();
    const btCollisionObject* ob = m->getBody1();
    const bool trigger = Impl::IsTriggerObject(oa) || Impl::IsTriggerObject(ob);
    BodyState* ba = Impl::BodyOf(oa);
    BodyState* bb = Impl::BodyOf(ob);
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > (trigger ? 0.0f : kTouchDistance)) continue;
      ColliderState* ca = Impl::ColliderOf(oa, pt.m_index0);
      ColliderState* cb = Impl::ColliderOf(ob, pt.m_index1);
      if (!ca || !cb) continue;
      if (!LayersCollide(ca->collider->sceneObject()->layer(), cb->collider->sceneObject()->layer())) continue;
      const auto key = PairKey(ca->collider->GetInstanceID(), cb->collider->GetInstanceID());
      auto [it, added] = current.try_emplace(key);
      Impl::PairRecord& rec = it->second;
      if (added) {
        rec.a = ca->collider;
        rec.b = cb->collider;
        rec.trigger = trigger;
        const Vector3 va = ba ? ba->preStepVelocity : Vector3();
        const Vector3 vb = bb ? bb->preStepVelocity : Vector3();
        auto fill = [](Collision& c, ColliderState* other, const Vector3& rel) {
          c.collider = other->collider;
          c.rigidbody = other->owner ? other->owner->rb : nullptr;
          c.sceneObject = other->collider->sceneObject();
          c.transform = other->collider->transform();
          c.relativeVelocity = rel;
        };
        fill(rec.forA, cb, vb - va);
        fill(rec.forB, ca, va - vb);
      }
      if (trigger) continue;
      // Keep the record's A as the first collider seen for this key.
      const bool flipped = rec.a.get() != ca->collider;
      const Vector3 normalOnB = FromBt(pt.m_normalWorldOnB);  // from B towards A
      const Vector3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      const Vector3 impulse = normalOnB * pt.getAppliedImpulse();
      ContactPoint forA{point, flipped ? -normalOnB : normalOnB, pt.getDistance(),
                        flipped ? cb->collider : ca->collider, flipped ? ca->collider : cb->collider};
      ContactPoint forB{point, flipped ? normalOnB : -normalOnB, pt.getDistance(), forA.otherCollider,
                        forA.thisCollider};
      rec.forA.contacts.push_back(forA);
      rec.forB.contacts.push_back(forB);
      rec.forA.impulse = rec.forA.impulse + (flipped ? -impulse : impulse);
      rec.forB.impulse = rec.forB.impulse + (flipped ? impulse : -impulse);
    }
  }
  // Enter and stay for what touches now, exit for what touched before and no longer does.
  struct Event {
    Impl::PairRecord rec;
    Phase phase;
  };
  std::vector<Event> events;
  events.reserve(current.size() + w.pairs.size());
  for (auto& [key, rec] : current) {
    auto old = w.pairs.find(key);
    events.push_back({rec, old == w.pairs.end() ? Phase::Enter : Phase::Stay});
  }
  for (auto& [key, rec] : w.pairs)
    if (!current.count(key)) events.push_back({rec, Phase::Exit});
  w.pairs = std::move(current);
  for (Event& e : events) {
    Collider* a = e.rec.a.get();
    Collider* b = e.rec.b.get();
    if (a) Deliver(*a, b, e.rec.trigger, e.rec.forA, e.phase);
    if (b && e.rec.b.get()) Deliver(*b, e.rec.a.get(), e.rec.trigger, e.rec.forB, e.phase);
  }
}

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
  std::vector<RaycastHit> hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return !IsIgnored(ignore, proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const btCollisionObject* obj = r.m_collisionObject;
    ColliderState* c = PhysicsWorld::Impl::ColliderOf(obj, ChildIndexOf(r.m_localShapeInfo, obj));
    if (!Admits(filter, matrixLayer, c)) return m_closestHitFraction;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    float f = r.m_hitFraction;
    RefineRayHit(obj, ChildIndexOf(r.m_localShapeInfo, obj), from, to, f, n);
    const btVector3 p = from.lerp(to, f);
    hits.push_back(MakeHit(c, p, n, f * length));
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
  if (cb.hits.empty()) return false;
  SortByDistance(cb.hits);
  if (hit) *hit = cb.hits.front();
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
  if (cb.hits.empty()) return false;
  SortByDistance(cb.hits);
  if (hit) *hit = cb.hits.front();
  return true;
}

// --- Sprung masses -----------------------------------------------------------------------------
std::vector<float> PhysicsWorld::SplitSprungMass(const std::vector<Vector3>& points, const Vector3& centerOfMass,
                                                 float mass) {
  const std::size_t n = points.size();
  std::vector<float> out(n, 0.0f);
  if (n == 0) return out;
  const double total = mass;
  // Minimum-norm split in the ground plane (x, z): m_i = M/n + M * u_i' S^+ c, with u_i the
  // wheel offsets from their mean, S their scatter and c the centre of mass offset.
  double mx = 0, mz = 0;
  for (const Vector3& p : points) {
    mx += p.x;
    mz += p.z;
  }
  mx /= static_cast<double>(n);
  mz /= static_cast<double>(n);
  double sxx = 0, sxz = 0, szz = 0;
  for (const Vector3& p : points) {
    const double ux = p.x - mx, uz = p.z - mz;
    sxx += ux * ux;
    sxz += ux * uz;
    szz += uz * uz;
  }
  const double cx = centerOfMass.x - mx, cz = centerOfMass.z - mz;
  const double trace = sxx + szz;
  double ixx = 0, ixz = 0, izz = 0;  // pseudo-inverse of S
  const double det = sxx * szz - sxz * sxz;
  if (trace > 1e-9 && det > 1e-9 * trace * trace) {
    ixx = szz / det;
    izz = sxx / det;
    ixz = -sxz / det;
  } else if (trace > 1e-9) {
    // Wheels in a line: only the offset along that line can be balanced.
    const double half = 0.5 * (sxx - szz);
    const double lambda = 0.5 * trace + std::sqrt(half * half + sxz * sxz);
    double dx = sxz, dz = lambda - sxx;
    if (std::fabs(dx) + std::fabs(dz) < 1e-12) {
      dx = lambda - szz;
      dz = sxz;
    }
    const double len = std::sqrt(dx * dx + dz * dz);
    if (len > 1e-12) {
      dx /= len;
      dz /= len;
      ixx = dx * dx / lambda;
      ixz = dx * dz / lambda;
      izz = dz * dz / lambda;
    }
  }
  const double ax = ixx * cx + ixz * cz, az = ixz * cx + izz * cz;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double ux = points[i].x - mx, uz = points[i].z - mz;
    double m = total / static_cast<double>(n) + total * (ux * ax + uz * az);
    if (!(m > 0)) m = 0;  // a centre of mass outside the wheels cannot pull a wheel down
    out[i] = static_cast<float>(m);
    sum += m;
  }
  if (sum <= 0) {
    std::fill(out.begin(), out.end(), static_cast<float>(total / static_cast<double>(n)));
  } else {
    for (float& m : out) m = static_cast<float>(m * total / sum);
  }
  return out;
}

}  // namespace engine
