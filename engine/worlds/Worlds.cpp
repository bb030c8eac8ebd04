/*
 * Joins a runtime's physics and render worlds so that particles can hit colliders and fall with
 * physics gravity. AttachWorlds obtains both worlds first, then ConnectParticles installs the
 * ray-cast query and the gravity listener between them.
 */
#include "engine/worlds/Worlds.h"

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {

/// Particle segments are ray casts against solid colliders.
RenderWorld::WorldQuery ParticleQuery(const std::shared_ptr<PhysicsWorld>& physics) {
  // The weak pointer keeps the query from extending the physics world's life; once that world is
  // gone, segments simply hit nothing.
  return [weak = std::weak_ptr<PhysicsWorld>(physics)](Vector3 from, Vector3 to, int layerMask,
                                                        ParticleWorldHit& out) {
    auto world = weak.lock();
    if (!world) return false;
    const Vector3 delta = to - from;
    const float length = delta.magnitude();
    // Written as a negation so that a NaN length is rejected along with zero, which has no
    // direction to normalise.
    if (!(length > 0.0f)) return false;
    RaycastHit hit;
    // A segment from the origin to (0, -2, 0) is cast along (0, -1, 0) for 2 units.
    if (!world->Raycast(from, delta * (1.0f / length), length, layerMask, QueryTriggerInteraction::Ignore, &hit))
      return false;
    out.point = hit.point;
    out.normal = hit.normal;
    out.collider = hit.collider;
    out.object = hit.collider ? hit.collider->sceneObject() : nullptr;
    return true;
  };
}

void ConnectParticles(Runtime& runtime, RenderWorld& render, PhysicsWorld& physics) {
  render.particleWorldQuery = ParticleQuery(physics.shared_from_this());
  render.gravity = physics.gravity();
  // Looked up on each change rather than held: the render world may go before the physics one.
  physics.gravityChanged.Add(&runtime, [&runtime](Vector3 gravity) {
    if (auto* r = runtime.GetSystem<RenderWorld>()) r->gravity = gravity;
  });
}

}  // namespace

PhysicsWorld& AttachWorlds(Runtime& runtime) {
  RenderWorld& render = RenderWorld::Of(runtime);
  PhysicsWorld& physics = PhysicsWorld::Attach(runtime);
  ConnectParticles(runtime, render, physics);
  return physics;
}

}  // namespace engine
