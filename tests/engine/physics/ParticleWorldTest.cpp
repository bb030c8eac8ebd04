/*
 * Fires one particle at a wall to check that particle systems see the colliders and the gravity of
 * the physics world, then counts the collision events and the particles left.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

class ParticleWorld : public zindle::test::PhysicsFixture {};

// Particles with world collisions hit physics colliders and fall with the physics gravity.
TEST_F(ParticleWorld, ParticlesHitCollidersOfThePhysicsWorld) {
  SceneObject* wall = nullptr;
  ParticleSystem* ps = nullptr;
  Build([&](Scene& s) {
    wall = s.CreateObject("wall");
    wall->transform()->SetPosition({0, 0, 2.5f});
    wall->AddComponent<BoxCollider>()->SetSize({10, 10, 1});
    ps = s.CreateObject("jet")->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;  // only the particle emitted below
  });
  world().SetGravity({0, -3, 0});
  // Gravity is set on the physics world only; the render world must report the same value.
  EXPECT_EQ(RenderWorld::Of(runtime).gravity, (Vector3{0, -3, 0}));
  ps->collision.enabled = true;
  ps->collision.type = ParticleSystemCollisionType::World;
  // A loss of 1 takes the whole lifetime at the first hit, so there can be no second event from a
  // bounce.
  ps->collision.lifetimeLoss = 1;
  ParticleSystem::EmitParams forward;
  forward.SetVelocity({0, 0, 60});
  ps->Emit(forward, 1);
  int hits = 0;
  // The wall's near face is at 2.5 - 0.5 = 2 m and the particle covers 60 * 0.02 = 1.2 m per step,
  // so it hits in the second step. The other steps show that an event is not reported again.
  for (int i = 0; i < 5; ++i) {
    Step();
    std::vector<ParticleCollisionEvent> events;
    hits += ps->GetCollisionEvents(nullptr, events);
    for (auto& e : events) EXPECT_EQ(e.otherObject, wall);
  }
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(ps->particleCount(), 0) << "the particle died on the wall";
}

}  // namespace
