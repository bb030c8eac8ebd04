// The navigation-mesh driving agent: its top-speed ramp, routes (wanted location and runaway),
// stops, obstacle probes, damage, wheels driven in the physics step, and the car and bike
// animations that turn damage into a crash.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/jobs/ControllerStopTimer.h"
#include "game/world/AIBikeAnimation.h"
#include "game/world/AICarAnimation.h"
#include "game/world/AICarGenerator.h"
#include "game/world/AINavAgent.h"
#include "tests/game/world/TrafficTestScene.h"
#include "tests/support/GameFixture.h"

namespace {

using engine::Vector3;

constexpr int kObstacleLayer = 0;

// Every test calls BuildScene before anything else, because the agent pointer is null until the
// scene callback has run. Tests then drive the agent either by stepping frames or by writing its
// fields and calling its methods directly.
class AINavAgentTest : public zindle::test::GameFixture {
 protected:
  AINavAgent* agent = nullptr;

  /// A road `length` m long northwards from the origin (12 m wide, with its navigation mesh), and
  /// a car-shaped agent at its south end facing north.
  void BuildScene(float length, const std::function<void(engine::Scene&)>& extra = {}) {
    // The fixed seed makes the random draws the same in each run, so a route or a drive that
    // passes once passes again.
    engine::Random::InitState(9);
    Build([&](engine::Scene& s) {
      zindle::test::BuildRoadGround(s, 4000);
      // The agent is made before the extra callback runs, because callbacks such as the smoke and
      // the rider ones attach their objects to the agent's transform.
      agent = MakeAgent(s, {0, 0, 5});
      if (extra) extra(s);
    });
    const std::vector<Vector3> strip = {{-6, 0, 0}, {6, 0, 0}, {6, 0, length}, {-6, 0, length}};
    // The two triangles share the diagonal from (-6, 0, 0) to (6, 0, length). Mesh data is added
    // to what is already registered rather than replacing it, so a test that builds more than one
    // scene has to remove the old mesh first.
    engine::NavMesh::AddNavMeshData(engine::NavMeshData::Build(strip, {0, 1, 2, 0, 2, 3}));
  }

  static AINavAgent* MakeAgent(engine::Scene& s, Vector3 at) {
    engine::SceneObject* car = s.CreateObject("Agent");
    car->transform()->SetPosition(at);
    auto* body = car->AddComponent<engine::Rigidbody>();
    body->SetMass(1200);
    auto* box = car->AddComponent<engine::BoxCollider>();
    // With a height of 0.9 the box spans 0.6 to 1.5 m above the agent's origin. A wheel mounted at
    // 0.5 m reaches down to 0.5 - 0.3 - 0.35 = -0.15 m, so the wheels meet the road well before
    // the box does.
    box->SetCenter({0, 1.05f, 0});
    box->SetSize({1.8f, 0.9f, 4.2f});
    auto* agent = car->AddComponent<AINavAgent>();
    agent->SelfRigidbody = body;
    // The mask holds just the obstacle layer: 1 << 0 is 1. It decides what the probes can see, and
    // the damage test relies on contacts outside it doing no harm.
    agent->RayHitLayers = 1 << kObstacleLayer;
    for (int i = 0; i < 4; ++i) {
      // Even indices sit on the left and odd ones on the right, with the first two in front: 0 is
      // (-0.8, 0.5, 1.3) and 3 is (0.8, 0.5, -1.3). The split into FrontWheels and RearWheels
      // below uses the same i < 2 rule and must change with it.
      const Vector3 local((i % 2 == 0 ? -0.8f : 0.8f), 0.5f, i < 2 ? 1.3f : -1.3f);
      engine::SceneObject* mount = s.CreateObject("Wheel", car->transform());
      mount->SetLayer(content::kTrafficLayer);
      mount->transform()->SetLocalPosition(local);
      auto* wheel = mount->AddComponent<engine::WheelCollider>();
      wheel->radius = 0.35f;
      wheel->suspensionDistance = 0.3f;
      (i < 2 ? agent->FrontWheels : agent->RearWheels).emplace_back(wheel);
      engine::SceneObject* visual = s.CreateObject("Visual", car->transform());
      // The visual hangs 0.15 m below its mount, half of the 0.3 m suspension travel. The visuals
      // are appended in the order of the colliders, front pair first.
      visual->transform()->SetLocalPosition(local - Vector3(0, 0.15f, 0));
      agent->WheelTransforms.emplace_back(visual->transform());
    }
    return agent;
  }

  Vector3 AgentPosition() const { return agent->transform()->position(); }

  // Carries just the other object and a relative velocity whose magnitude is the given speed, so
  // damage can be tested through OnCollisionEnter without staging a real crash.
  static engine::Collision Contact(engine::SceneObject* other, float speed) {
    engine::Collision c;
    c.sceneObject = other;
    c.relativeVelocity = Vector3(0, 0, speed);
    return c;
  }
};

TEST_F(AINavAgentTest, TheTopSpeedRampsFromLowToHigh) {
  BuildScene(100);
  // At 0.1 s a frame each step closes a hundredth of the gap to 100, which keeps the expected
  // values easy to work out.
  frameTime = 0.1;
  EXPECT_FLOAT_EQ(agent->MaxSpeed(), 20);
  Step(1);
  EXPECT_FLOAT_EQ(agent->MaxSpeed(), 20.8f) << "20 + (100 - 20) x 0.1 / 10";
  Step(1);
  EXPECT_NEAR(agent->MaxSpeed(), 20.8f + 79.2f * 0.01f, 1e-4f);
  // About 600 more frames leave 0.99^600, or some 0.24 percent, of the 78.4 that was missing. That
  // is roughly 0.19 below the top, inside the 99.5 limit.
  StepSeconds(60);
  EXPECT_GT(agent->MaxSpeed(), 99.5f) << "closing in on the top";
  EXPECT_LE(agent->MaxSpeed(), 100) << "never past it";
}

TEST_F(AINavAgentTest, AFreshAgentWithoutWaypointsStandsStill) {
  BuildScene(100);
  StepSeconds(2);
  EXPECT_EQ(agent->InputAcceleration, 0);
  // The distance includes height, so the 0.2 m leaves room for the car to settle on its springs
  // but not for it to roll away.
  EXPECT_LT(Vector3::Distance(AgentPosition(), {0, 0, 5}), 0.2f);
  for (const auto& wheel : agent->RearWheels) EXPECT_EQ(wheel->motorTorque(), 0);
}

TEST_F(AINavAgentTest, AWantedLocationPathIsDrivenToItsEndWithAStopForBoarding) {
  engine::SceneObject* holdObject = nullptr;
  // Only the empty object is made here. The timer component joins it after the path exists, so the
  // half second of settling and the path generation run without a hold.
  BuildScene(400, [&](engine::Scene& s) { holdObject = s.CreateObject("ControllerStopTimer"); });
  StepSeconds(0.5);
  agent->WantedLocation = {0, 0, 150};
  ASSERT_TRUE(agent->GeneratedWantedLocationPath());
  EXPECT_TRUE(log.Contains("Path has 2 corners.. calculating values.."));
  ASSERT_GE(agent->GeneratedPaths.size(), 2u);
  EXPECT_LT(Vector3::Distance(agent->GeneratedPaths.back(), {0, 0, 150}), 0.5f) << "the last waypoint is the goal";
  for (const Vector3& w : agent->GeneratedPaths) EXPECT_LT(std::fabs(w.x), 6.0f) << w.ToString();

  // The boarding hold stops it; it drives on afterwards.
  auto* hold = holdObject->AddComponent<ControllerStopTimer>();
  // The shared pointer is set by hand, so the agent finds this hold whatever the component does
  // when it starts.
  ControllerStopTimer::self = hold;
  hold->stopTimer = 1;
  StepSeconds(1);
  EXPECT_EQ(agent->InputBrake, 1);
  EXPECT_EQ(agent->InputAcceleration, 0);
  // The agent started at z = 5, so during the held second it may creep less than a metre.
  EXPECT_LT(AgentPosition().z, 6);
  hold->stopTimer = 0;
  // The loop ends as soon as the goal is reached and gives up after 2400 frames, forty seconds at
  // sixty frames a second. The assertion after it turns running out of time into a failure.
  for (int i = 0; i < 60 * 40 && !agent->HasReachedDestination(); ++i) Step(1);
  ASSERT_TRUE(agent->HasReachedDestination());
  // Arrival is reported while the car is still rolling, so the check allows 20 m here and leaves
  // standing still to the check six seconds later.
  EXPECT_LT(Vector3::Distance(AgentPosition(), {0, 0, 150}), 20);
  // It arrives at speed and brakes to a stop.
  StepSeconds(6);
  EXPECT_EQ(agent->InputBrake, 1) << "at the goal it brakes";
  EXPECT_LT(agent->SelfRigidbody->velocity().magnitude(), 1);
}

TEST_F(AINavAgentTest, AWantedLocationPathWithoutWaypointsIsRefused) {
  BuildScene(400);
  struct Row {
    const char* what;
    Vector3 wanted;
  };
  const Row rows[] = {
      {"no mesh near the goal", {500, 0, 500}},
      // The path exists, but it is too short for a point and the goal is too high for its last ray.
      {"a path with no waypoint", {0, 60, 9}},
  };
  for (const Row& r : rows) {
    // Both rows use the same agent, so the second request also shows that a refused one does not
    // stop the agent from taking another. Neither may leave waypoints behind.
    agent->WantedLocation = r.wanted;
    EXPECT_FALSE(agent->GeneratedWantedLocationPath()) << r.what;
    EXPECT_TRUE(agent->GeneratedPaths.empty()) << r.what;
  }
}

TEST_F(AINavAgentTest, ARunawayRouteNeedsNineTenthsOfItsPoints) {
  // Each point lies 10 m on from the last: the road's length decides how many of the hundred fit.
  struct Row {
    float length;
    int points;
    bool longEnough;
  };
  // The first row shows the cap: 1500 m has room for about 150 steps of ten metres, yet the route
  // stops at 100 points.
  const Row rows[] = {
      {1500, 100, true},
      {890, 90, true},   // nine tenths are enough
      {880, 89, false},  // one fewer is not
      {300, 30, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.length);
    // Without this the 1500 m strip of the first row would still be there, and the shorter roads
    // after it would also yield a hundred points.
    engine::NavMesh::RemoveAllNavMeshData();
    BuildScene(r.length);
    log.Clear();
    const bool ok = agent->GenerateRunawayPath();
    const int count = static_cast<int>(agent->GeneratedPaths.size());
    EXPECT_EQ(count, r.points);
    EXPECT_EQ(ok, r.longEnough) << count << " points";
    EXPECT_TRUE(log.Contains("Finished generating paths! " + std::to_string(count) + " paths!"));
    // The message and the return value have to agree in both directions: it is logged on a failure
    // and absent on a success. Clearing the log for each row keeps an earlier failure from
    // counting.
    EXPECT_EQ(log.Contains("Failed to generate a path long enough.."), !ok);
    for (const Vector3& w : agent->GeneratedPaths) {
      EXPECT_LT(std::fabs(w.x), 6.0f);
      EXPECT_LT(w.z, r.length + 1);
    }
  }
  // Five attempts on the short road, then the error.
  log.Clear();
  // This runs on the scene of the last row, where 300 m gives only 30 of the 90 points needed, so
  // no attempt can succeed.
  agent->DoNewRunawayPathGenerationAttempt();
  EXPECT_EQ(log.Count("Failed to generate a path long enough.."), 5);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no valid runaway path"));
  EXPECT_FALSE(agent->IsWantedPathTypeAI);
}

TEST_F(AINavAgentTest, ARunawayRouteIsDrivenAndStartsAgainWhenFinished) {
  BuildScene(1500);
  ASSERT_TRUE(agent->GenerateRunawayPath());
  StepSeconds(0.5);
  // The position is checked after each of the 600 frames, so a short swerve off the 12 m road
  // fails even if the car comes back.
  for (int i = 0; i < 60 * 10; ++i) {
    Step(1);
    ASSERT_LT(std::fabs(AgentPosition().x), 6.0f) << "off the road at " << AgentPosition().ToString();
  }
  EXPECT_GE(agent->CurPathId, 10) << "it follows its waypoints";
  EXPECT_GT(AgentPosition().z, 100);
  // Past the last waypoint the route starts again at waypoint 1.
  agent->Path.reset();
  // An id equal to the number of waypoints is one past the last valid index. Together with the
  // dropped path it puts the agent at the end of its route without driving the whole road.
  agent->CurPathId = static_cast<int>(agent->GeneratedPaths.size());
  Step(2);
  EXPECT_EQ(agent->CurPathId, 1);
  EXPECT_FALSE(agent->HasReachedDestination());
}

TEST_F(AINavAgentTest, AnInvalidPathIsDroppedAndTheInputsZeroed) {
  BuildScene(100);
  agent->GeneratedPaths = {{0, 0, 50}};
  // A default-constructed path has the invalid status. The inputs set after it are non-zero so
  // that the zeros expected below must have been written by the agent during the step.
  agent->Path = engine::NavMeshPath();  // invalid: leads nowhere
  agent->InputAcceleration = 0.7f;
  agent->InputHorizontal = 0.4f;
  Step(1);
  // This holds both when the path is empty and when a valid one has taken its place; just an
  // invalid path left standing fails.
  EXPECT_FALSE(agent->Path && agent->Path->status() == engine::NavMeshPathStatus::PathInvalid);
  EXPECT_EQ(agent->InputAcceleration, 0);
  EXPECT_EQ(agent->InputHorizontal, 0);
}

TEST_F(AINavAgentTest, TheProbesLookStraightAhead) {
  BuildScene(400, [](engine::Scene& s) {
    engine::SceneObject* post = s.CreateObject("Post");
    post->SetLayer(kObstacleLayer);
    post->transform()->SetPosition({0, 0.5f, 17});
    post->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 1, 0.4f});
  });
  agent->GeneratedPaths = {{0, 0, 60}};
  agent->IsWantedPathTypeAI = true;
  Step(20);  // every probe once: thirteen, -30 to 30 degrees
  ASSERT_EQ(agent->RaycastHitDistance.size(), 13u);
  // The post's centre is 12 m ahead; less half its depth and the 1 m offset the test allows for,
  // that gives 10.8 m. Thirteen probes over 60 degrees are 5 degrees apart, so index 6 points
  // straight ahead.
  EXPECT_NEAR(agent->RaycastHitDistance[6], 17 - 5 - 0.2f - 1, 0.6f) << "the middle probe sees the post ahead";
  // A negative distance marks a probe that hit nothing. At 30 degrees the ray is more than 6 m to
  // the side by the time it is level with the post.
  EXPECT_LT(agent->RaycastHitDistance[0], 0) << "the outer probes do not";
  EXPECT_LT(agent->RaycastSpeedAdjustment, 1) << "an obstacle ahead slows it down";
}

TEST_F(AINavAgentTest, TheWheelsTakeTheirTorquesInThePhysicsStep) {
  BuildScene(400);
  agent->GeneratedPaths = {{0, 0, 200}};
  agent->IsWantedPathTypeAI = true;
  frameTime = 0.002;  // frames shorter than a physics step
  Step(1);
  EXPECT_GT(agent->WantedRPM, 0) << "the inputs ask for torque";
  EXPECT_EQ(agent->RearWheels[0]->motorTorque(), 0) << "but no physics step has run";
  // With the first frame this makes 42 ms, long enough for a physics step to run and pass the
  // wanted torque to the wheels.
  Step(20);
  EXPECT_GT(agent->RearWheels[0]->motorTorque(), 0);
  EXPECT_TRUE(agent->Grounded());
}

TEST_F(AINavAgentTest, SpringsCarryTheirShareWithoutDividingByNoTravel) {
  BuildScene(100);
  agent->FrontWheels[0]->suspensionDistance = 0;
  // All four wheels are made alike, so the rear wheel's starting spring also serves as the
  // expected untouched value of the front wheel that has no travel.
  const float spring = agent->RearWheels[0]->suspensionSpring.spring;
  StepSeconds(0.5);
  EXPECT_EQ(agent->FrontWheels[0]->suspensionSpring.spring, spring) << "no travel: left as it is";
  EXPECT_TRUE(std::isfinite(agent->FrontWheels[0]->suspensionSpring.targetPosition));
  // The spring that holds up the wheel's share of the weight over the full 0.3 m of travel. If the
  // 1200 kg were shared equally, this would be 9.81 x 300 / 0.3 = 9810. The larger of this and the
  // starting spring is expected.
  const float carried = 9.81f * agent->RearWheels[0]->sprungMass() / 0.3f;
  EXPECT_NEAR(agent->RearWheels[0]->suspensionSpring.spring, std::max(spring, carried), 1);
}

TEST_F(AINavAgentTest, WaterAndHardContactsDamageItUntilItCrashes) {
  engine::SceneObject *water = nullptr, *wall = nullptr, *other = nullptr;
  BuildScene(100, [&](engine::Scene& s) {
    water = s.CreateObject("Sea");
    water->SetTag("Water");
    water->SetLayer(4);
    wall = s.CreateObject("Wall");
    wall->SetLayer(kObstacleLayer);
    other = s.CreateObject("Ghost");
    other->SetLayer(content::kTrafficLayer);
    engine::SceneObject* smoke = s.CreateObject("Smoke", agent->transform());
    auto* particles = smoke->AddComponent<engine::ParticleSystem>();
    particles->main.playOnAwake = false;
    particles->emission.enabled = false;
    agent->SmokeParticles = particles;
    // The agent itself only adds up damage; this component is what turns the total into a crash,
    // so the test needs it on the car.
    agent->sceneObject()->AddComponent<AICarAnimation>()->SelfVehicle = agent->transform();
  });
  struct Row {
    engine::SceneObject* with;
    float speed;
    float damage;  // in total after the contact
  };
  // The damage is the contact speed held between 30 and 75: 10 counts as 30, 50 as 50 and 200 as
  // 75, which makes 30, 80 and 155. The last row adds nothing.
  const Row rows[] = {
      {wall, 10, 30},    // at least 30
      {wall, 50, 80},
      {wall, 200, 155},  // at most 75
      {other, 200, 155}, // not an obstacle layer
  };
  for (const Row& r : rows) agent->OnCollisionEnter(Contact(r.with, r.speed));
  EXPECT_FLOAT_EQ(agent->DamageAmount(), 155);
  // The contact counter takes in all four contacts, even the one that did no damage, and goes down
  // by one on each exit.
  EXPECT_EQ(agent->TotalWorldCollisions, 4);
  agent->OnCollisionExit(Contact(wall, 0));
  EXPECT_EQ(agent->TotalWorldCollisions, 3);
  EXPECT_FALSE(agent->SmokeParticles->emission.enabled);
  for (int i = 0; i < 9; ++i) agent->OnCollisionEnter(Contact(wall, 100));  // 155 + 675 = 830
  EXPECT_TRUE(agent->SmokeParticles->emission.enabled) << "smoke past 800";
  EXPECT_FALSE(agent->Crashed());
  // The speed is zero and the water's layer is outside the mask, so the damage must come from the
  // tag. It has to add at least 170 to the 830 to reach the crash limit.
  agent->OnCollisionEnter(Contact(water, 0));
  // The crash is decided in the frame update and not inside the collision call, so a step is
  // needed before it shows.
  Step(1);
  EXPECT_TRUE(agent->Crashed()) << "the car animation crashes it at 1000";
  // With a waypoint ahead the agent would have a reason to drive, so the full brake shows that the
  // crash overrides the route.
  agent->GeneratedPaths = {{0, 0, 90}};
  Step(5);
  EXPECT_EQ(agent->InputBrake, 1);
  EXPECT_EQ(agent->InputAcceleration, 0);
}

TEST_F(AINavAgentTest, ABikeRiderFallsOffOnceAndLetsGoOfTheBars) {
  AIBikeAnimation* bike = nullptr;
  engine::Animator* animator = nullptr;
  engine::SceneObject *rider = nullptr, *sound = nullptr;
  BuildScene(100, [&](engine::Scene& s) {
    rider = s.CreateObject("Rider", agent->transform());
    rider->transform()->SetLocalPosition({0, 1.2f, -0.2f});
    animator = rider->AddComponent<engine::Animator>();
    engine::SceneObject* limb = s.CreateObject("Arm", rider->transform());
    limb->AddComponent<engine::SphereCollider>();
    limb->AddComponent<engine::Rigidbody>();
    sound = s.CreateObject("CrashSound", agent->transform());
    auto* source = sound->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    // The clip holds 22050 samples at 22050 a second. One second of sound outlasts the single step
    // after the crash, so the source is still playing when it is checked.
    source->clip = engine::AudioClip::Create("crash", 22050, 1, 22050);
    bike = rider->AddComponent<AIBikeAnimation>();
    bike->SelfBike = agent->transform();
    bike->Rider = rider->transform();
    bike->CrashSound = sound;
    engine::SceneObject* grip = s.CreateObject("Grip", agent->transform());
    // One grip stands in for all four points, since the test reads the weights and not where the
    // limbs end up.
    bike->IKPoints.LeftHand = bike->IKPoints.RightHand = bike->IKPoints.RightFoot = bike->IKPoints.LeftFoot =
        grip->transform();
  });
  EXPECT_EQ(bike->BikeScript(), agent);
  auto* limbCollider = rider->transform()->GetChild(0)->sceneObject()->GetComponent<engine::SphereCollider>();
  EXPECT_FALSE(limbCollider->enabled()) << "the ragdoll starts off";
  EXPECT_TRUE(rider->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Rigidbody>()->isKinematic());

  using engine::AvatarIKGoal;
  const AvatarIKGoal limbs[] = {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand, AvatarIKGoal::RightFoot,
                                AvatarIKGoal::LeftFoot};
  bike->IKActive = true;
  bike->OnAnimatorIK(0);
  for (AvatarIKGoal g : limbs) EXPECT_EQ(animator->GetIKPositionWeight(g), 1);
  bike->IKActive = false;
  bike->OnAnimatorIK(0);
  for (AvatarIKGoal g : limbs) {
    // Both weights must be written back to zero, because a weight left at 1 would keep the limb
    // pulled towards the grip.
    EXPECT_EQ(animator->GetIKPositionWeight(g), 0) << static_cast<int>(g);
    EXPECT_EQ(animator->GetIKRotationWeight(g), 0) << static_cast<int>(g);
  }

  agent->SetDamageAmount(1000);
  Step(1);
  EXPECT_TRUE(agent->Crashed());
  EXPECT_EQ(rider->transform()->parent(), nullptr) << "thrown off";
  EXPECT_TRUE(limbCollider->enabled()) << "as a ragdoll";
  EXPECT_FALSE(animator->enabled());
  auto* source = sound->GetComponent<engine::AudioSource>();
  EXPECT_TRUE(source->isPlaying());
  // The damage stays at 1000, so a crash that fired again in the next five frames would restart
  // the stopped source and be noticed.
  source->Stop();
  Step(5);
  EXPECT_FALSE(source->isPlaying()) << "the crash sounds once";
}

TEST_F(AINavAgentTest, TheGeneratorMakesAgentsFromItsTemplates) {
  AICarGenerator* generator = nullptr;
  BuildScene(100, [&](engine::Scene& s) {
    engine::SceneObject* shape = s.CreateTemplate("AgentCar");
    shape->AddComponent<AINavAgent>();
    generator = s.CreateObject("AICarGenerator")->AddComponent<AICarGenerator>();
    generator->aiVehicles.emplace_back(shape);
  });
  EXPECT_EQ(AICarGenerator::Instance.get(), generator);
  AINavAgent* made = generator->GenerateAIVehicleUncached();
  ASSERT_NE(made, nullptr);
  // The clone suffix shows that the generator returned a copy and not the template itself.
  EXPECT_EQ(made->sceneObject()->name(), "AgentCar(Clone)");
  EXPECT_TRUE(made->GeneratedPaths.empty()) << "it waits for a route";
}

}  // namespace
