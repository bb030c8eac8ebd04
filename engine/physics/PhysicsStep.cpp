/*
 * Runs a fixed step in three calls that belong in order: FixedPreStep, FixedStep and
 * FixedPostStep. The first carries transform changes and requested moves into Bullet and steps the
 * wheels; the second applies forces, simulates, damps, writes poses back and breaks joints; the
 * third compares touching pairs with those of the previous step to send events. The last known
 * pose in each body and collider state links the phases, as it tells a move made by game code from
 * one the simulation wrote.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/detail/WorldImpl.h"

// One fixed step of the world: pushes game moves in, steps the simulation, writes poses back,
// breaks joints, then sends contact and trigger events.

namespace engine {

using namespace detail;

namespace {
constexpr float kTouchDistance = 0.01f;  // m; manifold points farther apart are not contacts

// Orders the ids first, so (7, 3) and (3, 7) both give 3 in the upper half and 7 in the lower.
// Keys are distinct as long as both ids fit in 32 unsigned bits.
std::uint64_t PairKey(std::int64_t a, std::int64_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) ^ static_cast<std::uint64_t>(b);
}
}  // namespace

// --- Contact and trigger events ---------------------------------------------------------------
namespace {

/// Behaviours that hear a collider's events: on its object and on its body's object.
void CollectReceivers(const Collider& c, std::vector<Behaviour*>& out) {
  out.clear();
  SceneObject* o = c.sceneObject();
  // An inactive collider object silences the body's object too, since this returns before looking
  // at it.
  if (!o || !o->activeInHierarchy()) return;
  for (Behaviour* b : o->GetComponents<Behaviour>()) out.push_back(b);
  Rigidbody* rb = c.attachedRigidbody();
  // When the collider sits on the body's own object, its behaviours are already listed and would
  // otherwise hear each event twice.
  if (rb && rb->sceneObject() != o && rb->sceneObject()->activeInHierarchy())
    for (Behaviour* b : rb->sceneObject()->GetComponents<Behaviour>()) out.push_back(b);
}

enum class Phase { Enter, Stay, Exit };

// Works from a list collected up front, so handlers can add or remove components without
// disturbing the loop. For an exit, other may be null.
void Deliver(const Collider& self, Collider* other, bool trigger, const Collision& collision, Phase phase) {
  std::vector<Behaviour*> receivers;
  CollectReceivers(self, receivers);
  for (Behaviour* b : receivers) {
    // An earlier handler in this loop may have destroyed this behaviour.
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

// Sends an exit to one side of a pair. When the other collider is gone, the references stored with
// it are cleared so handlers do not receive stale pointers.
void PhysicsWorld::Impl::SendExit(Collider& self, Collider* other, bool trigger, Collision& collision) {
  collision.collider = other;
  if (!other) {
    collision.rigidbody = nullptr;
    collision.sceneObject = nullptr;
    collision.transform = nullptr;
  }
  Deliver(self, other, trigger, collision, Phase::Exit);
}

// --- Steps -------------------------------------------------------------------------------------
namespace {

// Taken means the collider's transform was dealt with and its changed flag may be cleared.
// LookAgain keeps the flag for the next push, and Nothing means the collider had no use for the
// move.
enum class Pushed { Nothing, Taken, LookAgain };

/// Pushes the pose game code gave to a collider's transform into the simulation.
Pushed PushCollider(PhysicsWorld::Impl& w, Transform& t, ColliderState& s) {
  // For a collider owned by a body, lastPosition and lastRotation are relative to that body; for a
  // static one they are in world space.
  if (s.owner) {
    // A collider on a child of the body: moving it on the body reshapes the body.
    if (&t == s.owner->transform || s.isWheel) return Pushed::Nothing;
    // The relative pose stays the same when the whole body moves, so only a move of the child on
    // its body triggers a rebuild.
    Transform* bt = s.owner->transform;
    const Quaternion inv = Quaternion::Inverse(bt->rotation());
    const Vector3 rel = inv * (t.position() - bt->position());
    const Quaternion relRot = inv * t.rotation();
    // Triggers are not part of the solid compound, and UpdateTriggerPoses places them on each
    // step.
    if (!s.collider->isTrigger() && !SamePose(rel, relRot, s.lastPosition, s.lastRotation)) {
      s.owner->compoundDirty = true;
      w.needsFlush = true;
    }
    // A new scale changes the collider's own shape as well as the compound that holds it, so both
    // are marked.
    if (!SameVector(t.lossyScale(), s.lastScale)) {
      s.shapeDirty = true;
      s.owner->compoundDirty = true;
      w.needsFlush = true;
    }
    return Pushed::Taken;
  }
  if (s.isWheel || !s.object) return Pushed::Nothing;
  Vector3 p;
  Quaternion q;
  WorldPose(t, p, q);
  if (!SameVector(t.lossyScale(), s.lastScale)) {
    s.shapeDirty = true;
    w.needsFlush = true;
    return Pushed::LookAgain;  // rebuilt with its new pose in the flush
  }
  if (!SamePose(p, q, s.lastPosition, s.lastRotation)) {
    // The new pose must be set before the bounds are updated, because Bullet computes them from
    // the object's current transform.
    s.object->setWorldTransform(PhysicsWorld::Impl::ShapeWorld(s));
    w.world.updateSingleAabb(s.object.get());
    w.WakeStatic(s);
    s.lastPosition = p;
    s.lastRotation = q;
  }
  return Pushed::Taken;
}

/// Pushes poses that game code gave to transforms into the simulation: the colliders' transforms
/// that moved (the scene lists them) or that the last flush or step left to look at, then the
/// bodies.
void PushTransforms(PhysicsWorld::Impl& w, Scene& scene) {
  // Last round's leftovers join the list, and recheck is emptied before the loop so that it can
  // collect new ones.
  scene.TakeMovedTransforms(w.moved);
  w.moved.insert(w.moved.end(), w.recheck.begin(), w.recheck.end());
  w.recheck.clear();
  for (Transform* t : w.moved) {
    // Also skips a transform listed twice, once its first visit has cleared the flag.
    if (!t->hasChanged) continue;
    auto at = w.watchedAt.find(t);
    if (at == w.watchedAt.end()) continue;
    bool taken = false, again = false;
    // Entries for one transform lie next to each other in watched, and watchedAt gives the first
    // of the run. An object with several colliders therefore has them all pushed before its flag
    // is settled.
    for (std::size_t i = at->second; i < w.watched.size() && w.watched[i].first == t; ++i) {
      const Pushed pushed = PushCollider(w, *t, *w.watched[i].second);
      taken = taken || pushed == Pushed::Taken;
      again = again || pushed == Pushed::LookAgain;
    }
    // One collider that took the move is enough to clear the flag. The transform is queued again
    // only if none did and at least one asked for another look.
    if (taken)
      t->hasChanged = false;
    else if (again)
      w.recheck.push_back(t);
  }
  // Runs after the colliders because a collider on the body's own transform reports Nothing, which
  // leaves the flag set for this loop.
  for (auto& b : w.bodies) {
    BodyState& s = *b;
    Transform* t = s.transform;
    if (!t->hasChanged) continue;
    t->hasChanged = false;
    Vector3 p;
    Quaternion q;
    WorldPose(*t, p, q);
    // A pose equal to the last known one, such as one WriteBack just stored, is not a teleport and
    // must not wake the body.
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

// Applies move requests once and clears them. If only a position or only a rotation was requested,
// the other half comes from the body's current pose.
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
    if (!s.kinematic) {
      // Setting the interpolation pose as well makes this a jump for a dynamic body, with no
      // velocity derived from it.
      s.body->setInterpolationWorldTransform(t);
      w.world.updateSingleAabb(s.body.get());
    }
    // Kinematic: Bullet takes the velocity from the move when it saves the kinematic state.
    s.body->activate(true);
  }
}

// Carries triggers along with their bodies. The offset comes from the transforms but is applied to
// the simulated pose: a body at (5, 0, 0) without rotation and a trigger offset of (0, 1, 0) put
// the trigger at (5, 1, 0).
void UpdateTriggerPoses(PhysicsWorld::Impl& w) {
  for (auto& body : w.bodies) {
    BodyState& b = *body;
    if (b.riding.empty()) continue;  // no triggers ride on it
    Vector3 p;
    Quaternion q;
    b.ObjectPose(p, q);
    Transform* bt = b.transform;
    const Quaternion inv = Quaternion::Inverse(bt->rotation());
    for (ColliderState* c : b.riding) {
      Transform* ct = c->collider->transform();
      // The trigger keeps its place on the body.
      const Vector3 rel = inv * (ct->position() - bt->position());
      const Quaternion relRot = inv * ct->rotation();
      btTransform world(Bt(q * relRot), Bt(p + q * rel));
      c->object->setWorldTransform(world * c->shapeOffset);
    }
  }
}

/// Sprung masses from each body's centre of mass, then one suspension step per wheel.
void StepWheels(PhysicsWorld::Impl& w) {
  // A buffer kept in the world and refilled for each body with its wheel centres in that body's
  // frame, without the body's scale.
  std::vector<Vector3>& points = w.wheelPoints;
  for (auto& b : w.bodies) {
    BodyState& s = *b;
    if (s.wheels.empty()) continue;
    Transform* bt = s.transform;
    const Quaternion inv = Quaternion::Inverse(bt->rotation());
    points.clear();
    for (WheelCollider* wc : s.wheels)
      points.push_back(inv * (wc->transform()->TransformPoint(wc->center) - bt->position()));
    // The split changes only when the wheels, the centre of mass or the mass do.
    const float mass = s.rb->mass();
    // The sizes are compared first, so the array comparison never reads past the shorter list.
    // Each point counts as three floats, so four wheels compare 12. There is at least one wheel
    // here, so points[0] exists.
    const bool same = points.size() == s.sprungPoints.size() && SameBits(&mass, &s.sprungMass, 1) &&
                      SameBits(&s.com.x, &s.sprungCom.x, 3) &&
                      SameBits(&points[0].x, &s.sprungPoints[0].x, static_cast<int>(3 * points.size()));
    if (!same) {
      s.sprungPoints = points;
      s.sprungCom = s.com;
      s.sprungMass = mass;
      s.sprungMasses = PhysicsWorld::SplitSprungMass(points, s.com, mass);
    }
    // Masses and wheels share one index order, and a wheel gets its mass before its suspension
    // step uses it.
    for (std::size_t i = 0; i < s.wheels.size(); ++i) {
      s.wheels[i]->SetSprungMass(s.sprungMasses[i]);
      s.wheels[i]->StepSuspension(*s.rb);
    }
  }
}

void WriteBack(PhysicsWorld::Impl& w) {
  for (auto& b : w.bodies) {
    BodyState& s = *b;
    // A sleeping dynamic body has not moved, so its transform is left alone. Kinematic bodies are
    // checked regardless of activity.
    if (!s.body->isActive() && !s.kinematic) continue;
    Vector3 p;
    Quaternion q;
    s.ObjectPose(p, q);
    if (SamePose(p, q, s.lastPosition, s.lastRotation)) continue;
    if (!std::isfinite(p.x + p.y + p.z + q.x + q.y + q.z + q.w)) {
      // The solver blew up (absurd forces): put the body back where it was, at rest.
      if (s.rb->TakeBadInputReport())
        Log::Error("physics", s.rb->sceneObject()->name() + ": simulation went non-finite, body reset");
      w.Teleport(s);
      // The velocities are cleared along with the pose, or the next step would integrate the bad
      // values again.
      s.body->setLinearVelocity(btVector3(0, 0, 0));
      s.body->setAngularVelocity(btVector3(0, 0, 0));
      continue;
    }
    Transform* t = s.transform;
    // The pose stored after this call is the one PushTransforms compares with, so the step's own
    // write does not return as a move by game code.
    t->SetPositionAndRotation(p, q);
    // A root transform keeps exactly what it was given; a child's world pose is recomputed.
    s.lastPosition = t->parent() ? t->position() : p;
    s.lastRotation = t->parent() ? t->rotation() : q;
  }
}

// Runs after the simulation and before WriteBack, so a body reset here has its good pose back
// before poses are copied to transforms.
void ApplyDragAndLimits(PhysicsWorld::Impl& w, float dt) {
  for (auto& b : w.bodies) {
    BodyState& s = *b;
    if (s.kinematic) continue;
    btRigidBody& body = *s.body;
    btVector3 v = body.getLinearVelocity();
    btVector3 av = body.getAngularVelocity();
    // Tested before the activity check, so a body with bad velocities is reset even if it is
    // asleep.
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
    // Drag 2 with a step of 0.02 s scales the velocity by 0.96. A drag of 60 would give -0.2, and
    // clamping to 0 stops the body instead of reversing it.
    v *= std::max(0.0f, 1.0f - s.rb->drag() * dt);
    av *= std::max(0.0f, 1.0f - s.rb->angularDrag() * dt);
    const float maxAv = std::max(0.0f, s.rb->maxAngularVelocity());
    const float len = av.length();
    // Shortens the spin but keeps its axis: 14 rad/s against a limit of 7 is halved. A limit of 0
    // stops rotation, and the len test avoids dividing by zero.
    if (len > maxAv && len > 0) av *= maxAv / len;
    body.setLinearVelocity(v);
    body.setAngularVelocity(av);
  }
}

}  // namespace

// The first flush brings the lists PushTransforms relies on up to date, and the second applies the
// rebuilds it asked for. Triggers and wheels come last so that they work from the moved bodies.
void PhysicsWorld::FixedPreStep(Runtime& runtime) {
  Impl& w = *m_impl;
  w.dt = runtime.time().fixedDeltaTime;
  Flush();
  PushTransforms(w, runtime.scene());
  Flush();
  ApplyKinematicMoves(w);
  UpdateTriggerPoses(w);
  StepWheels(w);
}

void PhysicsWorld::FixedStep(Runtime& runtime) {
  Impl& w = *m_impl;
  w.dt = runtime.time().fixedDeltaTime;
  Flush();
  for (auto& b : w.bodies) {
    BodyState& s = *b;
    // Saved before the solver changes it, because FixedPostStep reports the relative velocity from
    // before the impact.
    s.preStepVelocity = FromBt(s.body->getLinearVelocity());
    if (s.kinematic) {
      // Forces on a kinematic body are discarded, so they do not pile up and act at once if it
      // becomes dynamic.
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
  // With zero substeps Bullet advances by exactly this time step, without splitting or
  // interpolating it.
  w.world.stepSimulation(w.dt, 0, w.dt);
  w.SleepStatics();
  ApplyDragAndLimits(w, w.dt);
  WriteBack(w);
  // Joints that needed more than they may hold let go.
  std::vector<Ref<Joint>> broken;
  for (auto& j : w.joints) {
    if (!j->constraint || j->broken) continue;
    const float f = j->feedback.m_appliedForceBodyA.length();
    const float tq = j->AnchorTorque().length();
    if (f > j->joint->breakForce() || tq > j->joint->breakTorque()) {
      // The constraint has to leave the world before it is freed, or Bullet would keep a dangling
      // pointer.
      w.world.removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->broken = true;
      // Bodies resting on the joint may be asleep and would otherwise hang in place. A side
      // without a body is skipped.
      if (j->a) j->a->body->activate(true);
      if (j->b) j->b->body->activate(true);
      broken.emplace_back(j->joint);
    }
  }
  for (const Ref<Joint>& ref : broken) {
    Joint* joint = ref.get();
    // A handler for an earlier joint may have destroyed this one.
    if (!joint) continue;
    // Handlers receive the joint's force limit rather than the measured force, also when torque
    // broke it. It is read before they run, since they may change or destroy the joint.
    const float force = joint->breakForce();
    SceneObject* o = joint->sceneObject();
    for (Behaviour* b : o->GetComponents<Behaviour>())
      if (!b->IsDestroyed() && o->activeInHierarchy()) b->OnJointBreak(force);
    // Looked up again because a handler may already have destroyed the joint.
    if (Joint* still = ref.get()) still->scene().Destroy(still);
  }
}

// Builds one record per touching pair from Bullet's manifolds, then compares it with the previous
// step's table. Contacts and impulses are summed per collider pair, even if they come from several
// manifolds.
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
      // A solid gap of 0.005 m still counts as touching, which keeps resting contacts from
      // flickering. A trigger must really touch or overlap.
      if (pt.getDistance() > (trigger ? 0.0f : kTouchDistance)) continue;
      ColliderState* ca = Impl::ColliderOf(oa, pt.m_index0);
      ColliderState* cb = Impl::ColliderOf(ob, pt.m_index1);
      if (!ca || !cb) continue;
      // Checked per contact, because colliders of one body can sit on objects with different
      // layers.
      if (!LayersCollide(ca->collider->sceneObject()->layer(), cb->collider->sceneObject()->layer())) continue;
      const auto key = PairKey(ca->collider->GetInstanceID(), cb->collider->GetInstanceID());
      auto [it, added] = current.try_emplace(key);
      Impl::PairRecord& rec = it->second;
      // Only the first accepted point fills in the pair's identity and velocities; later points
      // add contacts and impulse.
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
        // Each side gets the other's velocity relative to its own. If A falls at (0, -5, 0) onto a
        // static B, A sees (0, 5, 0) and B sees (0, -5, 0).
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
  // Events hold copies of the records, so handlers that alter the pair table cannot invalidate
  // this list. An exit carries the contacts and impulse from the last step in which the pair
  // touched.
  std::vector<Event> events;
  events.reserve(current.size() + w.pairs.size());
  for (auto& [key, rec] : current) {
    auto old = w.pairs.find(key);
    events.push_back({rec, old == w.pairs.end() ? Phase::Enter : Phase::Stay});
  }
  for (auto& [key, rec] : w.pairs)
    if (!current.count(key)) events.push_back({rec, Phase::Exit});
  // The new table is in place before any handler runs, so code called from an event sees the
  // current pairs.
  w.pairs = std::move(current);
  for (Event& e : events) {
    // Either side may have been destroyed since the record was made. The survivor still gets its
    // event, with null for the other.
    Collider* a = e.rec.a.get();
    Collider* b = e.rec.b.get();
    if (a) Deliver(*a, b, e.rec.trigger, e.rec.forA, e.phase);
    // Both references are read again because A's handlers may have destroyed either collider.
    if (b && e.rec.b.get()) Deliver(*b, e.rec.a.get(), e.rec.trigger, e.rec.forB, e.phase);
  }
}

}  // namespace engine
