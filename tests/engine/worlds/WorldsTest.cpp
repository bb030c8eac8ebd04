#include "engine/worlds/Worlds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

// The fixture attaches the worlds as the program does; one physics step per frame.
class ParticleWorld : public zindle::test::SceneFixture {
 protected:
  ParticleWorld() { frameTime = 0.02; }
  PhysicsWorld& world() { return *PhysicsWorld::Get(runtime); }
};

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
  EXPECT_EQ(RenderWorld::Of(runtime).gravity, (Vector3{0, -3, 0}));
  ps->collision.enabled = true;
  ps->collision.type = ParticleSystemCollisionType::World;
  ps->collision.lifetimeLoss = 1;
  ParticleSystem::EmitParams forward;
  forward.SetVelocity({0, 0, 60});
  ps->Emit(forward, 1);
  int hits = 0;
  for (int i = 0; i < 5; ++i) {
    Step();
    std::vector<ParticleCollisionEvent> events;
    hits += ps->GetCollisionEvents(nullptr, events);
    for (auto& e : events) EXPECT_EQ(e.otherObject, wall);
  }
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(ps->particleCount(), 0) << "the particle died on the wall";
}

// The particles' gravity follows every accepted change, by either door, and a second attach
// (a scene loaded again) keeps the same world and the link.
TEST_F(ParticleWorld, ParticleGravityFollowsEveryPhysicsGravityChange) {
  RenderWorld& render = RenderWorld::Of(runtime);
  EXPECT_EQ(render.gravity, world().gravity()) << "in step from the start";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* what;
    bool throughPhysics;  // Physics::SetGravity rather than the world's own setter
    bool attachAgainFirst;
    Vector3 set;
    Vector3 expected;
  };
  const Row rows[] = {
      {"world setter", false, false, {0, -3, 0}, {0, -3, 0}},
      {"static setter", true, false, {1, 0, 0}, {1, 0, 0}},
      {"non-finite value is refused", false, false, {0, nan, 0}, {1, 0, 0}},
      {"after a second attach", true, true, {0, -20, 0}, {0, -20, 0}},
  };
  for (const Row& r : rows) {
    if (r.attachAgainFirst) {
      EXPECT_EQ(&AttachWorlds(runtime), &world()) << r.what;
    }
    if (r.throughPhysics)
      Physics::SetGravity(r.set);
    else
      world().SetGravity(r.set);
    EXPECT_EQ(render.gravity, r.expected) << r.what;
    EXPECT_EQ(world().gravity(), r.expected) << r.what;
  }
}

}  // namespace
