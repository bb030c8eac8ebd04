/*
 * Steps a particle system frame by frame and checks how many particles live, where they are and
 * how they move. Expected counts are rate times simulated time, with 60 steps to the second.
 * Particles come either from playing, which emits at the set rate as frames pass, or from Emit,
 * which adds them at once without playing. The collision tests add a second object to be hit and
 * read the results as messages and as events.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/RenderWorld.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::ParticleSystem;
using engine::Vector3;

// One particle system at the origin that does not play by itself; frames of 1/60 s.
class ParticleTest : public zindle::test::SceneFixture {
 protected:
  ParticleSystem* ps = nullptr;
  void SetUp() override {
    Build([&](engine::Scene& s) {
      ps = s.CreateObject("fx")->AddComponent<ParticleSystem>();
      ps->main.playOnAwake = false;
      // Outlasts the runs of a second or two below, so a count shows what was emitted, unless a
      // test shortens it.
      ps->main.startLifetime = 10;
    });
  }
};

TEST_F(ParticleTest, EmissionRateGivesWholeCountsPerSecond) {
  struct Case {
    const char* what;
    float rate;
    bool enabled;
    int maxParticles;
    int frames;
    int expected;
  } cases[] = {
      {"10 per second for 1 s", 10, true, 1000, 60, 10},
      {"10 per second for half a second", 10, true, 1000, 30, 5},
      {"60 per second: one a frame", 60, true, 1000, 60, 60},
      {"capped by maxParticles", 100, true, 25, 60, 25},
      {"absurd rate: capped at once, no long loop", 1e12f, true, 50, 1, 50},
      {"emission switched off", 10, false, 1000, 60, 0},
      {"rate 0", 0, true, 1000, 60, 0},
  };
  // The absurd rate asks for about 1.7e10 particles in a single frame, more than a 32-bit int
  // holds, and must still end at 50.
  for (const auto& c : cases) {
    // One system serves all cases, so particles left by the last case must go before the next
    // count.
    ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->emission.rateOverTime = c.rate;
    ps->emission.enabled = c.enabled;
    ps->main.maxParticles = c.maxParticles;
    ps->Play();
    Step(c.frames);
    EXPECT_EQ(ps->particleCount(), c.expected) << c.what;
  }
}

TEST_F(ParticleTest, EmitWorksWithoutPlayingAndParticlesDieWithTheirLifetime) {
  // Half a second is 30 frames: after 20 all five live, after 35 none does. Neither check falls on
  // the frame of death itself, where rounding could decide.
  ps->main.startLifetime = 0.5f;
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 5);
  EXPECT_FALSE(ps->isPlaying());
  Step(20);
  EXPECT_EQ(ps->particleCount(), 5);
  Step(15);
  EXPECT_EQ(ps->particleCount(), 0);

  ParticleSystem::EmitParams params;
  params.SetPosition({1, 2, 3});
  params.SetVelocity({0, 0, 0});
  params.SetStartLifetime(2);
  params.SetStartSize(0.25f);
  params.SetStartColor(engine::Color32(10, 20, 30, 40));
  ps->Emit(params, 2);
  ASSERT_EQ(ps->particleCount(), 2);
  const auto& p = ps->particles()[0];
  EXPECT_EQ(p.position, Vector3(1, 2, 3));
  EXPECT_EQ(p.startLifetime, 2);
  EXPECT_EQ(p.startSize, 0.25f);
  EXPECT_EQ(p.startColor.g, 20);
  params.SetStartLifetime(0);  // born dead: not kept
  ps->Emit(params, 3);
  EXPECT_EQ(ps->particleCount(), 2);
}

TEST_F(ParticleTest, StopKeepsLiveParticlesAndClearRemovesThem) {
  ps->Play();
  Step(60);
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_EQ(ps->particleCount(), 10);
  Step(60);
  EXPECT_EQ(ps->particleCount(), 10);  // no new ones, old ones still alive
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, OneShotSystemEmitsForItsDurationThenStops) {
  ps->main.loop = false;
  ps->main.duration = 0.5f;
  // The last particles are born by 0.5 s and gone by about 0.75 s, so a full second leaves time
  // for everything to end.
  ps->main.startLifetime = 0.25f;
  ps->Play();
  Step(60);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, PauseFreezesAndTimeScaleSlows) {
  ps->Play();
  Step(30);
  ps->Pause();
  Step(60);
  EXPECT_EQ(ps->particleCount(), 5);
  ps->Play();  // resumes
  // At half speed 60 frames are only half a second of simulation, which adds 5 particles to the 5
  // already there.
  engine::Time::SetTimeScale(0.5f);
  Step(60);
  EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleTest, GravityModifierPullsParticlesDown) {
  ps->main.gravityModifier = 2;
  // Without a start speed the velocity is gravity's alone: 2 * 9.81 over one second is 19.62 m/s
  // downwards.
  ps->main.startSpeed = 0;
  ps->Emit(1);
  Step(60);
  EXPECT_NEAR(ps->particles()[0].velocity.y, -2 * 9.81f, 0.01f);
  ps->main.gravityModifier = 0;
  // Makes particles()[0] the new particle below, not the one that already fell.
  ps->Clear();
  ps->Emit(1);
  Step(60);
  EXPECT_EQ(ps->particles()[0].velocity.y, 0.0f);
}

TEST_F(ParticleTest, LocalSpaceParticlesMoveWithTheSystem) {
  ps->main.startSpeed = 0;
  // With neither shape nor speed the particle stays at the system's origin, so x shows only how
  // the system moved.
  ps->shape.enabled = false;
  ps->Emit(1);
  Step();
  ps->transform()->SetPosition({5, 0, 0});
  Step();
  EXPECT_NEAR(ps->particles()[0].position.x, 5, 1e-4f);
  // The live particle keeps its place when the space changes: it stays at x = 5 while the system
  // goes back to 0.
  ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  ps->transform()->SetPosition({0, 0, 0});
  Step();
  EXPECT_NEAR(ps->particles()[0].position.x, 5, 1e-4f);
}

TEST_F(ParticleTest, PlayAndStopReachChildSystems) {
  auto* child = scene().CreateObject("child", ps->transform())->AddComponent<ParticleSystem>();
  // A child that started by itself would be playing before the parent's Play and prove nothing.
  child->main.playOnAwake = false;
  Step();
  ps->Play();
  EXPECT_TRUE(child->isPlaying());
  ps->Stop();
  EXPECT_FALSE(child->isPlaying());
  ps->Play(false);
  EXPECT_FALSE(child->isPlaying());
}

// Records who got particle collision calls, with what.
class HitRecorder : public engine::Behaviour {
  ENGINE_COMPONENT(HitRecorder)
 public:
  std::vector<std::string> hits;
  // Each call adds an entry, so repeated messages would show up as extra names.
  void OnParticleCollision(engine::SceneObject* other) override { hits.push_back(other->name()); }
};

TEST_F(ParticleTest, CollisionWithTheGroundPlaneBouncesAndTellsBothSides) {
  auto* ground = scene().CreateObject("ground");
  auto* groundHits = ground->AddComponent<HitRecorder>();
  auto* ownHits = ps->sceneObject()->AddComponent<HitRecorder>();
  ps->transform()->SetPosition({0, 1, 0});
  ps->collision.enabled = true;
  ps->collision.planes.push_back(ground->transform());
  ps->collision.bounce = 0.5f;
  ps->collision.sendCollisionMessages = true;
  ParticleSystem::EmitParams down;
  down.SetPosition({0, 0, 0});  // local: at the system, 1 m up
  down.SetVelocity({0, -6.5f, 0});
  ps->Emit(down, 3);
  Step(9);  // 1 m at 6.5 m/s: the hit comes in the 10th frame
  EXPECT_TRUE(groundHits->hits.empty());
  Step();
  EXPECT_EQ(groundHits->hits, std::vector<std::string>{"fx"});  // once per object, not per particle
  EXPECT_EQ(ownHits->hits, std::vector<std::string>{"ground"});
  std::vector<engine::ParticleCollisionEvent> events;
  EXPECT_EQ(ps->GetCollisionEvents(ground, events), 3);
  EXPECT_NEAR(events[0].intersection.y, 0, 1e-4f);
  EXPECT_EQ(events[0].normal, Vector3(0, 1, 0));
  EXPECT_NEAR(events[0].velocity.y, -6.5f, 1e-3f);
  // The hit reverses the downward speed and the bounce of 0.5 halves it: 6.5 becomes 3.25.
  EXPECT_NEAR(ps->particles()[0].velocity.y, 3.25f, 1e-3f);
  EXPECT_GT(ps->particles()[0].position.y, 0);
  Step();
  EXPECT_EQ(ps->GetCollisionEvents(ground, events), 0);  // events are per step
}

TEST_F(ParticleTest, WorldCollisionUsesTheInstalledQuery) {
  auto* wall = scene().CreateObject("wall");
  auto& world = engine::RenderWorld::Of(runtime);
  // A wall at z = 2 facing the emitter.
  world.particleWorldQuery = [&](Vector3 from, Vector3 to, int, engine::ParticleWorldHit& hit) {
    // Only a step that crosses z = 2 from the near side hits, which keeps the divisor below above
    // zero. From z = 1 to z = 3, s is 0.5 and the point lies halfway.
    if (from.z >= 2 || to.z < 2) return false;
    float s = (2 - from.z) / (to.z - from.z);
    hit.point = from + (to - from) * s;
    hit.normal = {0, 0, -1};
    hit.object = wall;
    return true;
  };
  ps->collision.enabled = true;
  ps->collision.type = engine::ParticleSystemCollisionType::World;
  ps->collision.lifetimeLoss = 1;  // a hit kills the particle
  ParticleSystem::EmitParams forward;
  forward.SetVelocity({0, 0, 60});
  ps->Emit(forward, 1);
  Step(2);
  std::vector<engine::ParticleCollisionEvent> events;
  // Null asks for events without naming an object, and the event can still be read after the hit
  // has killed its particle.
  EXPECT_EQ(ps->GetCollisionEvents(nullptr, events), 1);
  EXPECT_EQ(events[0].otherObject, wall);
  EXPECT_EQ(ps->particleCount(), 0);
}

}  // namespace
