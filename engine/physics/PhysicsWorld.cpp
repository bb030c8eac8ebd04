/*
 * Keeps the registry that ties collider, body and joint components to their Bullet counterparts,
 * along with gravity and the layer collision matrix. Registration creates a state object that the
 * world owns and the component points to, and mostly sets dirty flags. Flush later turns those
 * flags into work in a fixed order: owners, shapes and compounds, joints, then the per-body lists
 * and the transforms to watch. Removal acts at once, because Bullet must let go of an object
 * before its state is destroyed. Poses pass through BodyState, which converts between the object's
 * origin and the centre of mass that Bullet uses.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/detail/WorldImpl.h"

// The world's making, settings and registrations. The step (PhysicsStep.cpp), the queries
// (PhysicsQueries.cpp) and the sprung masses (SprungMass.cpp) live apart, sharing
// detail/WorldImpl.h.

namespace engine {

using namespace detail;

// ---------------------------------------------------------------------------------------------
btTransform BodyState::ComTransform(const Vector3& position, const Quaternion& rotation) const {
  // Bullet places a body at its centre of mass, so the origin is shifted by the rotated com. With
  // com (0, 1, 0), no rotation and the object at (0, 5, 0), the body sits at (0, 6, 0); ObjectPose
  // subtracts the same offset to get back to 5.
  const btQuaternion q = Bt(rotation);
  // The matrix is rebuilt only when the quaternion differs from the last one seen, so an unchanged
  // rotation gives exactly the same basis again.
  if (!(q == rotationSeen)) {
    rotationSeen = q;
    basisOfRotationSeen.setRotation(q);
  }
  btTransform t;
  t.setBasis(basisOfRotationSeen);
  const bool centred = com.x == 0.0f && com.y == 0.0f && com.z == 0.0f;
  t.setOrigin(Bt(centred ? position : position + rotation * com));
  return t;
}

void BodyState::ObjectPose(Vector3& position, Quaternion& rotation) const {
  const btTransform& t = body->getWorldTransform();
  // The reverse cache: while the body's basis is unchanged, the same quaternion is returned and no
  // conversion rounding creeps into a resting pose.
  if (!(t.getBasis() == basisSeen)) {
    basisSeen = t.getBasis();
    btQuaternion q;
    basisSeen.getRotation(q);
    rotationOfBasisSeen = FromBt(q);
  }
  rotation = rotationOfBasisSeen;
  const bool centred = com.x == 0.0f && com.y == 0.0f && com.z == 0.0f;
  position = centred ? FromBt(t.getOrigin()) : FromBt(t.getOrigin()) - rotation * com;
}

// ---------------------------------------------------------------------------------------------
PhysicsWorld::PhysicsWorld() {
  // Row i holds one bit per layer, and a set bit means the two layers collide, so at first all
  // pairs do.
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
  // The raw pointer is taken before the move, which leaves w empty. From then on the runtime's
  // system list holds the world.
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
  // One infinite or NaN component makes the whole sum non-finite, since opposite infinities add up
  // to NaN, so a single test covers all three.
  if (!std::isfinite(value.x + value.y + value.z)) {
    Log::Error("physics", "gravity must be finite, ignored");
    return;
  }
  m_gravity = value;
  m_impl->world.setGravity(Bt(value));
  // Gravity is also held per body, so it is applied again to each one. Waking them matters because
  // a sleeping body would otherwise stay at rest under the new gravity.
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
  // The matrix is kept symmetric by writing both rows, as LayersCollide reads just one. Ignoring
  // layers 3 and 5 clears bit 5 of row 3 and bit 3 of row 5.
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
  // Out of range answers false here and in LayersCollide alike, so the two are opposites only for
  // layers 0 to 31.
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return !LayersCollide(layer1, layer2);
}

bool PhysicsWorld::LayersCollide(int layer1, int layer2) const {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return (m_layerCollides[layer1] >> layer2) & 1u;
}

// --- Registration ------------------------------------------------------------------------------
void PhysicsWorld::AddCollider(Collider& collider) {
  // A non-null state marks the collider as registered, which makes a second call harmless.
  if (collider.state()) return;
  // The state is allocated on its own so that the pointer given to the collider stays valid when
  // the vector grows or is erased from.
  auto s = std::make_unique<ColliderState>();
  s->collider = &collider;
  s->transform = collider.transform();
  s->world = m_impl.get();
  s->isWheel = dynamic_cast<WheelCollider*>(&collider) != nullptr;
  collider.SetState(s.get());
  m_impl->colliders.push_back(std::move(s));
  // No shape is made yet. Flush finds the owning body first, since that decides whether the shape
  // joins a compound or gets its own object.
  m_impl->attachDirty = true;
  m_impl->needsFlush = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  ColliderState* s = collider.state();
  if (!s) return;
  // Read before the detach below, because the former owner's compound still has to be rebuilt
  // without this shape.
  BodyState* owner = s->owner;
  m_impl->needsFlush = true;  // also refreshes the watched list before it is read again
  m_impl->Attach(*s, nullptr);
  // The body's compound must not keep the shape that goes with this state.
  if (owner) m_impl->RebuildCompound(*owner);
  m_impl->RemoveOwnObject(*s);
  collider.SetState(nullptr);
  auto& list = m_impl->colliders;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == s; });
  // Taking the state out of the list without destroying it keeps it alive until the function
  // returns, after EndPairsOf has run.
  std::unique_ptr<ColliderState> keep;
  if (it != list.end()) {
    keep = std::move(*it);
    list.erase(it);
  }
  m_impl->EndPairsOf(collider, false);
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
  if (ColliderState* s = collider.state()) {
    // Both levels are marked: the collider's own shape, and the compound of the body that contains
    // it. The rebuild waits for Flush, so several changes in a row cost one rebuild.
    s->shapeDirty = true;
    if (s->owner) s->owner->compoundDirty = true;
    m_impl->needsFlush = true;
  }
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (rb.state()) return;
  auto s = std::make_unique<BodyState>();
  s->rb = &rb;
  s->transform = rb.transform();
  s->world = m_impl.get();
  Transform* t = rb.transform();
  s->lastPosition = t->position();
  s->lastRotation = t->rotation();
  // The body starts with the empty shape and a unit inertia, as its colliders are attached only in
  // Flush. There is no motion state, so poses are read from and written to the body directly.
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, &s->empty, btVector3(1, 1, 1));
  info.m_linearDamping = 0;  // drag is ours
  info.m_angularDamping = 0;
  info.m_friction = 0.6f;
  info.m_linearSleepingThreshold = 0.05f;
  info.m_angularSleepingThreshold = 0.05f;
  info.m_startWorldTransform = s->ComTransform(s->lastPosition, s->lastRotation);
  s->body = std::make_unique<btRigidBody>(info);
  // The pointer and the index let code that holds just the Bullet object tell what it is and find
  // its BodyState.
  s->body->setUserPointer(s.get());
  s->body->setUserIndex(kBodyObject);
  // Velocities set or saved while the component had no body take effect here; RemoveBody stores
  // them for the next time.
  s->body->setLinearVelocity(Bt(rb.storedVelocity()));
  s->body->setAngularVelocity(Bt(rb.storedAngularVelocity()));
  rb.SetState(s.get());
  m_impl->AddBodyToWorld(*s);
  m_impl->bodies.push_back(std::move(s));
  m_impl->attachDirty = true;
  m_impl->needsFlush = true;
  m_impl->jointsDirty = true;
  // BuildJoint clears the dirty flag even when it gives up for want of a body, so all joints are
  // marked again in case this is the body one was waiting for.
  for (auto& j : m_impl->joints) j->dirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  BodyState* s = rb.state();
  if (!s) return;
  // Joints on this body let go first.
  for (auto& j : m_impl->joints) {
    // A constraint refers to both of its bodies, so it must leave the world before either does.
    // The joint stays registered and dirty, ready to be rebuilt when a body is added.
    if (j->a == s || j->b == s) {
      if (j->constraint) m_impl->world.removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->a = j->b = nullptr;
      j->dirty = true;
    }
  }
  // Saved while the Bullet body still exists, because the component reads its stored fields once
  // its state is null.
  rb.StoreVelocities(FromBt(s->body->getLinearVelocity()), FromBt(s->body->getAngularVelocity()));
  // A copy is walked because detaching a collider changes the body's own list.
  auto attached = s->attached;
  for (ColliderState* c : attached) m_impl->Attach(*c, nullptr);
  m_impl->world.removeRigidBody(s->body.get());
  rb.SetState(nullptr);
  std::erase_if(m_impl->bodies, [&](const auto& p) { return p.get() == s; });
  // The freed colliders look for an owner again in the next Flush, and become objects of their own
  // if there is none.
  m_impl->attachDirty = true;
  m_impl->needsFlush = true;
}

void PhysicsWorld::AddJoint(Joint& joint) {
  if (joint.state()) return;
  auto s = std::make_unique<JointState>();
  s->joint = &joint;
  joint.SetState(s.get());
  m_impl->joints.push_back(std::move(s));
  // The constraint is left to Flush, so a joint may be registered before the bodies it links.
  m_impl->jointsDirty = true;
  m_impl->needsFlush = true;
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
  JointState* s = joint.state();
  if (!s) return;
  // The constraint has to be out of the world before erasing the state destroys it.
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

// The recorded pairs are dropped without going through EndPairsOf, unlike when a single collider
// is removed.
void PhysicsWorld::SceneUnloading(Runtime&) { m_impl->pairs.clear(); }

// --- Flush: registrations, shapes, attachments, joints -----------------------------------------
namespace {

// Rebuilds a joint from nothing: the old constraint goes, the bodies are looked up, a frame is
// placed in each and the limits and drives are copied. An early return leaves the joint registered
// but inactive until something marks it dirty again.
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
  // Makes three perpendicular axes, keeping the main one and correcting the secondary. Axis (1, 0,
  // 0) with secondary (1, 1, 0) gives third (0, 0, 1), and the secondary becomes (0, 1, 0).
  Vector3 third = Vector3::Cross(axis, secondary);
  // Parallel axes have no usable cross product. World up replaces the secondary, or right when the
  // axis itself is nearly vertical.
  if (third.sqrMagnitude() < 1e-12f)
    third = Vector3::Cross(axis, std::fabs(axis.y) < 0.9f ? Vector3::up : Vector3::right);
  third = third.normalized();
  secondary = Vector3::Cross(third, axis).normalized();
  // The constructor takes its elements row by row, so the three axes end up as the columns.
  btMatrix3x3 basis(axis.x, secondary.x, third.x, axis.y, secondary.y, third.y, axis.z, secondary.z, third.z);
  btTransform jointLocal(basis, Bt(joint.anchor()));
  // Joint frame in world space, then in each body's centre-of-mass frame.
  btTransform objA(Bt(ta->rotation()), Bt(ta->position()));
  btTransform jointWorld = objA * jointLocal;
  // objA carries rotation and position alone, so the origin is replaced by the anchor as the
  // transform itself converts it.
  jointWorld.setOrigin(Bt(worldAnchor));
  btTransform frameA = j.a->body->getWorldTransform().inverse() * jointWorld;
  // By default both frames coincide in the current pose, which makes that pose the joint's rest
  // pose.
  btTransform connectedWorld = jointWorld;
  if (!joint.autoConfigureConnectedAnchor())
    connectedWorld.setOrigin(
        Bt(rbB ? rbB->transform()->TransformPoint(joint.connectedAnchor()) : joint.connectedAnchor()));
  // Without a connected body the joint is tied to Bullet's fixed body, whose frame is the world's,
  // so the world transform serves unchanged as frame B.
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
    // Limits are in degrees and Bullet wants radians. The x axis has separate low and high ends,
    // while y and z are symmetric: 30 becomes about -0.524 to 0.524.
    limit(3, cj->angularXMotion, cj->lowAngularXLimit.limit * rad, cj->highAngularXLimit.limit * rad);
    limit(4, cj->angularYMotion, -cj->angularYLimit.limit * rad, cj->angularYLimit.limit * rad);
    limit(5, cj->angularZMotion, -cj->angularZLimit.limit * rad, cj->angularZLimit.limit * rad);
    const JointDrive* drives[6] = {&cj->xDrive,        &cj->yDrive,         &cj->zDrive,
                                   &cj->angularXDrive, &cj->angularYZDrive, &cj->angularYZDrive};
    // The angular springs have a target of zero, so they pull towards the orientation in which the
    // frames line up.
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
      // The motor depends on the target velocity alone, so it can run on an axis without a spring.
      if (velocities[i] != 0.0f) {
        c->enableMotor(i, true);
        c->setTargetVelocity(i, velocities[i]);
        // An unlimited force is passed as a very large finite number, which keeps infinity out of
        // the solver's arithmetic.
        c->setMaxMotorForce(i, std::isfinite(drive.maximumForce) ? drive.maximumForce : 1e30f);
      }
    }
    const float bounce = cj->linearLimit.bounciness;
    for (int i = 0; i < 3; ++i) c->setBounce(i, bounce);
  } else {
    // Any other kind of joint locks all six axes and so holds the bodies rigidly together.
    for (int i = 0; i < 6; ++i) c->setLimit(i, 0, 0);
  }
  j.feedback = btJointFeedback();
  // Bullet keeps this pointer and writes the joint's forces through it, so the JointState must
  // outlive the constraint.
  c->setJointFeedback(&j.feedback);
  c->enableFeedback(true);
  // The second argument disables collision between the linked bodies, hence the negation.
  w.world.addConstraint(c.get(), !joint.enableCollision());
  j.constraint = std::move(c);
  j.a->body->activate(true);
}

}  // namespace

void PhysicsWorld::Flush() {
  Impl& w = *m_impl;
  if (!w.needsFlush) return;
  // Cleared before the work starts, so a request raised meanwhile is kept for the next call.
  w.needsFlush = false;
  if (w.attachDirty) {
    w.attachDirty = false;
    for (auto& c : w.colliders) w.Attach(*c, Impl::FindOwner(*c->collider));
  }
  for (auto& c : w.colliders) {
    // A collider with an owner is part of that body's compound, rebuilt below, so only those
    // without one are handled here.
    if (c->owner) continue;
    if (c->shapeDirty) {
      w.BuildShape(*c);
      w.MakeOwnObject(*c);
    } else if (!c->object && c->shape) {
      // The shape is still good but has no object, as after the collider's body was removed.
      w.MakeOwnObject(*c);
    }
  }
  for (auto& b : w.bodies)
    if (b->compoundDirty) w.RebuildCompound(*b);
  // Joints follow the compounds because their frames are relative to the centre of mass, which a
  // rebuild may move.
  if (w.jointsDirty) {
    w.jointsDirty = false;
    // A broken joint is not rebuilt, even when it is marked dirty.
    for (auto& j : w.joints)
      if (j->dirty && !j->broken) BuildJoint(w, *j);
  }
  for (auto& b : w.bodies) {
    b->riding.clear();
    b->wheels.clear();
    for (ColliderState* c : b->attached) {
      if (c->object) b->riding.push_back(c);
      if (c->isWheel) b->wheels.push_back(static_cast<WheelCollider*>(c->collider));
    }
  }
  // The transforms to watch for moves by game code, grouped by transform. The scene reports
  // their moves from now on; each is looked at once in the next step, as it may have moved
  // before it was watched.
  w.watched.clear();
  for (auto& c : w.colliders) {
    if (c->isWheel) continue;
    // A collider on its body's own transform moves with the body and needs no watching. One on
    // another transform can be moved relative to it, and one without a body is watched once it has
    // an object.
    if (c->owner ? c->transform != c->owner->transform : c->object != nullptr)
      w.watched.emplace_back(c->transform, c.get());
  }
  // std::less gives unrelated pointers a total order, and the stable sort keeps registration order
  // within a transform.
  std::stable_sort(w.watched.begin(), w.watched.end(),
                   [](const auto& a, const auto& b) { return std::less<const Transform*>()(a.first, b.first); });
  w.watchedAt.clear();
  w.recheck.clear();
  for (std::size_t i = 0; i < w.watched.size(); ++i) {
    Transform* t = w.watched[i].first;
    // Only the first index of each run is recorded: transforms A, A, B give A at 0 and B at 2,
    // with the rest of a run following its first entry.
    if (i > 0 && w.watched[i - 1].first == t) continue;
    w.watchedAt.emplace(t, static_cast<std::uint32_t>(i));
    t->ReportMoves();
    w.recheck.push_back(t);
  }
}

}  // namespace engine
