// Traffic cars that are hit: the impact (spark, sound, damage, report), the damage states, the
// hazard lights of a car that stops, and the drive back to the lane and onto it again.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/world/AICarHandler.h"
#include "tests/game/world/TrafficTestScene.h"
#include "tests/support/GameFixture.h"
#include "tests/support/GameRecorders.h"

namespace {

using engine::Vector3;
using Hit = TrafficLaneManager::ActionWhenHit;

// Tests disturb the car with made-up contacts, a real physics collision, direct damage or
// DebugBringOffRoad(). BuildScene() must come first, as it fills every pointer used. car and
// handler point into objects the traffic manager holds, and calls gathers what the recording
// vehicle manager is told.
class AICarHandlerTest : public zindle::test::GameFixture {
 protected:
  TrafficLaneManager* manager = nullptr;
  engine::Transform* watcher = nullptr;
  engine::SceneObject* player = nullptr;
  int road = 0;
  VehicleTrafficData* car = nullptr;
  AICarHandler* handler = nullptr;

  /// An 800 m lane north along x = 0 over a road 12 m wide (and pavements) with its navigation mesh, one car on
  /// it near the south end and a watcher beside it.
  void BuildScene(Hit action) {
    // Spawning draws random numbers, so a fixed seed keeps the spawned car the same from run to
    // run.
    engine::Random::InitState(3);
    Build([&](engine::Scene& s) {
      zindle::test::BuildRoadGround(s, 2000);
      manager = zindle::test::BuildTrafficManager(s);
      manager->TrafficActionWhenHit = action;
      road = zindle::test::AddStraightRoad(s, *manager, {0, 0, -400}, {0, 0, 400});
      AddRecorder<zindle::test::RecordingVehicles>(s, "VehicleManager");
      player = s.CreateObject("PlayerCar");
      player->SetLayer(content::kPlayerLayer);
      watcher = s.CreateObject("Watcher")->transform();
    });
    // Covers the 12 m of roadway and 10 m beyond both lane ends, as two triangles, so a car off
    // its lane can find a path along the whole of it.
    const std::vector<Vector3> strip = {{-6, 0, -410}, {6, 0, -410}, {6, 0, 410}, {-6, 0, 410}};
    engine::NavMesh::AddNavMeshData(engine::NavMeshData::Build(strip, {0, 1, 2, 0, 2, 3}));
    manager->SetActiveMap(0);
    for (int i = 0; i < 1000 && manager->TotalAIVehicles < 1; ++i) manager->SpawnRandomTrafficVehicle(road, 0);
    ASSERT_EQ(manager->TotalAIVehicles, 1);
    // 0.05 of the 800 m lane is 40 m from its south end, near z = -360, which puts the car about
    // 16 m from the watcher placed below.
    zindle::test::LaneOf(*manager, road).ActiveAIVehicles[0].VehicleProgress = 0.05f;
    car = manager->CarObjects[0].get();
    handler = car->CarHandler.get();
    watcher->SetPosition({15, 1, -355});
    manager->AddMonitoredTransform(watcher);
    Step(10);
  }

  Vector3 CarPosition() const { return car->VehicleObj->transform()->position(); }

  // The whole relative velocity lies along x, so its magnitude equals `speed`, from which the
  // expected volumes and damage are worked out. The contact point is 1 m to the -x side of the car
  // and 0.8 m up.
  engine::Collision Contact(engine::SceneObject* other, float speed) const {
    engine::Collision c;
    c.sceneObject = other;
    c.transform = other->transform();
    c.relativeVelocity = Vector3(speed, 0, 0);
    engine::ContactPoint point;
    point.point = CarPosition() + Vector3(-1, 0.8f, 0);
    c.contacts.push_back(point);
    return c;
  }

  /// The one-shots the hit source sounds now.
  std::vector<engine::AudioVoice> HitVoices() {
    std::vector<engine::AudioVoice> out;
    for (const engine::AudioVoice& v : engine::AudioSystem::Of(runtime).CollectVoices())
      if (v.clip == manager->BigHitSound || v.clip == manager->SmallHitSound) out.push_back(v);
    return out;
  }
};

TEST_F(AICarHandlerTest, APlayerHitAtThirtyFiveMetresASecond) {
  BuildScene(Hit::SmartAIDynamicallyRejoin);
  manager->HitSource->spatialBlend = 0;  // the gain is then the volume
  const engine::Collision hit = Contact(player, 35);
  calls.Clear();
  handler->OnCollisionEnter(hit);

  const auto voices = HitVoices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].clip, manager->BigHitSound);
  EXPECT_NEAR(voices[0].gainLeft, 35.0f / 40, 1e-4f);
  // Playback rate over the clip's own frequency is the pitch; it may vary by a tenth either way,
  // so a range is checked.
  const double pitch = voices[0].rate / manager->BigHitSound->frequency();
  EXPECT_GE(pitch, 0.9);
  EXPECT_LE(pitch, 1.1);
  EXPECT_EQ(manager->HitSource->transform()->position(), hit.contacts[0].point);
  // The first spark used pool entry 0 and moved the counter on to 1.
  EXPECT_EQ(manager->SparkID, 1);
  EXPECT_EQ(manager->SparkPool[0].Obj->transform()->position(), hit.contacts[0].point);
  // A player's hit costs a hundredth of health per m/s: 1 - 35 / 100 = 0.65.
  EXPECT_NEAR(handler->VehicleHealth, 0.65f, 1e-5f);
  ASSERT_TRUE(handler->SmokeParticles) << "at 0.75 or less the car smokes";
  EXPECT_EQ(handler->SmokeParticles->transform()->localPosition(), Vector3(0, 0, 2.75f));
  EXPECT_NEAR(handler->SmokeParticles->GetComponent<engine::ParticleSystem>()->emission.rateOverTime, 0.7f, 1e-5f);
  EXPECT_FALSE(handler->FireParticles);
  EXPECT_EQ(calls.Calls(),
            (std::vector<std::string>{"Vehicles.PlayerCollision " + car->VehicleObj->name(), "Vehicles.RestoreVelocities"}));
  // Off the lane the car is moved by physics: the body stops being kinematic and the wheel
  // colliders come on. Rejoining reverses both.
  EXPECT_FALSE(car->IsOnRoad);
  EXPECT_FALSE(car->VehicleRigidbody->isKinematic());
  EXPECT_TRUE(handler->Config.FrontWheels[0]->enabled());

  // A second contact within 0.1 s is the same impact.
  calls.Clear();
  handler->OnCollisionEnter(Contact(player, 35));
  EXPECT_EQ(HitVoices().size(), 1u);
  EXPECT_NEAR(handler->VehicleHealth, 0.65f, 1e-5f);
  EXPECT_EQ(manager->SparkID, 1);
  EXPECT_TRUE(calls.Calls().empty());
}

TEST_F(AICarHandlerTest, APlayerCarDrivenIntoATrafficCarKnocksItOffItsLane) {
  BuildScene(Hit::SmartAIDynamicallyRejoin);
  ASSERT_TRUE(car->VehicleRigidbody->detectCollisions()) << "near cars collide";
  auto* box = player->AddComponent<engine::BoxCollider>();
  box->SetSize({1.8f, 1.2f, 4});
  auto* body = player->AddComponent<engine::Rigidbody>();
  body->SetMass(1200);
  // Without gravity the box flies level at the car, 8 m away, which takes about 0.23 s at 35 m/s.
  body->SetUseGravity(false);
  const Vector3 side = CarPosition() + Vector3(-8, 1, 0);
  player->transform()->SetPosition(side);
  body->SetPosition(side);
  body->SetVelocity({35, 0, 0});
  calls.Clear();
  for (int i = 0; i < 30 && car->IsOnRoad; ++i) Step(1);
  EXPECT_FALSE(car->IsOnRoad);
  // A real collision decides the exact contact speed, so health is only bounded around the 0.65
  // that 35 m/s would give.
  EXPECT_LT(handler->VehicleHealth, 0.8f);
  EXPECT_GT(handler->VehicleHealth, 0.5f);
  EXPECT_TRUE(calls.Has("Vehicles.PlayerCollision " + car->VehicleObj->name()));
}

TEST_F(AICarHandlerTest, HitSoundsSparksAndDamageByRelativeSpeed) {
  BuildScene(Hit::NothingIgnoreCollisions);
  manager->HitSource->spatialBlend = 0;
  engine::SceneObject* wall = scene().CreateObject("Wall");
  struct Row {
    float speed;
    bool byPlayer;
    bool big;
    float volume;
    bool spark;
    float health;  // after the hit, from 1
  };
  // Small hits sound at speed / 15, held between 0.3 and 1: 2 / 15 = 0.13 is raised to 0.3 and 29
  // / 15 = 1.93 is cut to 1. Big ones use speed / 40 up to 2, so 90 / 40 = 2.25 becomes 2. The
  // player's hits cost speed / 100 of health, the wall's none.
  const Row rows[] = {
      {2, false, false, 0.3f, false, 1},     // the quietest small hit
      {8, false, false, 8.0f / 15, false, 1},
      {12, false, false, 0.8f, true, 1},     // sparks from 10 m/s
      {29, true, false, 1, true, 0.71f},      // small sounds top out at 1
      {30, true, true, 0.75f, true, 0.7f},   // big from 30 m/s
      {90, true, true, 2, true, 0.1f},       // big sounds top out at 2
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.speed);
    handler->ResetVehicle();
    // Moves past the 0.1 s in which contacts count as one impact, since no frames run between
    // rows.
    handler->TimeSinceLastImpact = 1;
    manager->HitSource->Stop();
    const int spark = manager->SparkID;
    handler->OnCollisionEnter(Contact(r.byPlayer ? player : wall, r.speed));
    const auto voices = HitVoices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].clip, r.big ? manager->BigHitSound : manager->SmallHitSound);
    EXPECT_NEAR(voices[0].gainLeft, r.volume, 1e-4f);
    EXPECT_EQ(manager->SparkID != spark, r.spark);
    EXPECT_NEAR(handler->VehicleHealth, r.health, 1e-5f);
    EXPECT_TRUE(car->IsOnRoad) << "this manager leaves hit cars on their lanes";
  }
}

TEST_F(AICarHandlerTest, DamageSmokesBurnsAndExplodesUntilTheCarIsRepaired) {
  BuildScene(Hit::NothingIgnoreCollisions);
  engine::Renderer* body = handler->VehicleBodyRenderer.get();
  const auto paint = body->sharedMaterials;
  handler->DamageVehicle(100);  // health 0: fire
  ASSERT_TRUE(handler->SmokeParticles && handler->FireParticles);
  EXPECT_EQ(handler->FireParticles->transform()->localPosition(), Vector3(0, 1.5f, 2.75f));
  EXPECT_TRUE(handler->BurningAudioSource->isPlaying());
  EXPECT_NEAR(handler->FireParticles->GetComponent<engine::ParticleSystem>()->emission.rateOverTime, 5, 1e-5f);
  const auto smokeColour = handler->SmokeParticles->GetComponent<engine::ParticleSystem>()->main.startColor;
  EXPECT_NEAR(smokeColour.r, 0.5f, 1e-5f) << "darker the worse the damage";

  // Burning takes 0.05 a second: the explosion comes 10 s after the fire.
  StepSeconds(9.8);
  EXPECT_FALSE(handler->IsDestroyed);
  StepSeconds(0.4);
  EXPECT_TRUE(handler->IsDestroyed);
  EXPECT_TRUE(handler->Explosion);
  EXPECT_EQ(body->sharedMaterials[0], manager->BurntMaterial);
  EXPECT_EQ(handler->Config.RearWheels[0]->brakeTorque(), handler->Config.ForceAmount) << "a burnt-out car stands";
  const float health = handler->VehicleHealth;
  handler->DamageVehicle(50);
  handler->OnWeaponAttack(50);
  EXPECT_LE(handler->VehicleHealth, health - 0.49f) << "damage still counts";
  EXPECT_TRUE(car->IsOnRoad) << "but a destroyed car is not taken off its lane";

  // Set by hand, so the check below proves that the reset clears it.
  handler->PathData.HasReachedDestination = true;
  handler->ResetVehicle();
  Step(1);
  EXPECT_FALSE(handler->IsDestroyed);
  EXPECT_EQ(handler->VehicleHealth, 1);
  EXPECT_EQ(body->sharedMaterials, paint);
  EXPECT_FALSE(handler->SmokeParticles || handler->FireParticles || handler->Explosion);
  EXPECT_FALSE(handler->PathData.HasReachedDestination) << "a repaired car may drive back again";
  EXPECT_EQ(handler->Config.RearWheels[0]->brakeTorque(), 0);
}

TEST_F(AICarHandlerTest, ACarThatStopsBlinksItsHazardsEverySecond) {
  BuildScene(Hit::StopBecomePhysical);
  // The hazards are two transforms, one lit and one unlit, that trade a shown and a hidden place;
  // a blink is a swap of positions.
  engine::Transform* lit = handler->HazardsActiveTransform.get();
  engine::Transform* unlit = handler->HazardsDisabledTrasform.get();
  const Vector3 shown = handler->HazardsActivePos, hidden = handler->HazardsDisabledPos;
  EXPECT_EQ(lit->localPosition(), hidden);
  handler->DebugBringOffRoad();
  EXPECT_FALSE(car->IsOnRoad);
  EXPECT_FALSE(car->VehicleRigidbody->isKinematic());
  EXPECT_TRUE(car->VehicleRigidbody->useGravity());
  // Looked at half-way through each second.
  StepSeconds(0.5);
  // Reads fall at 0.5, 1.5, 2.5 and 3.5 s, away from the moments of change, and give on, off, on,
  // off.
  for (int second = 0; second < 4; ++second) {
    SCOPED_TRACE(second);
    const bool on = second % 2 == 0;
    EXPECT_EQ(lit->localPosition(), on ? shown : hidden);
    EXPECT_EQ(unlit->localPosition(), on ? hidden : shown);
    StepSeconds(1.0);
  }
  // At 4.5 s the lamps are lit again, so switching off has something to change.
  handler->SetHazardsActive(false);
  EXPECT_EQ(lit->localPosition(), hidden);
  EXPECT_EQ(unlit->localPosition(), shown);
}

TEST_F(AICarHandlerTest, AHitCarDrivesBackAfterItsSlotAndRejoinsItsLane) {
  BuildScene(Hit::SmartAIDynamicallyRejoin);
  // Looks the slot up on each call, because its progress along the lane keeps growing while the
  // car is away.
  auto slotPoint = [&] {
    const AIVehicleLaneData& slot = zindle::test::LaneOf(*manager, road).ActiveAIVehicles[0];
    return zindle::test::LaneOf(*manager, road).Bezier->GetPosition(slot.VehicleProgress, true);
  };
  // Keeps the watcher 15 m beside the car; a car left far from it would be put back on its lane
  // without driving there.
  auto follow = [&] { watcher->SetPosition(CarPosition() + Vector3(15, 1, 0)); };
  handler->DebugBringOffRoad();
  ASSERT_FALSE(car->IsOnRoad);
  StepSeconds(1.5);
  EXPECT_FALSE(handler->PathData.HasPathGenerated) << "it waits 2 s first";
  for (int i = 0; i < 300 && !handler->PathData.HasPathGenerated; ++i) Step(1);
  ASSERT_TRUE(handler->PathData.HasPathGenerated);
  EXPECT_FALSE(handler->PathData.GeneratedPath.empty());

  // It drives on its wheels after its slot, which runs on up the lane, and stays on the road
  // until it has caught up.
  const Vector3 from = CarPosition();
  float topSpeed = 0;
  for (int i = 0; i < 60 * 20 && !car->IsOnRoad; ++i) {
    follow();
    Step(1);
    topSpeed = std::max(topSpeed, handler->Inputs.Speed);
    // Half the roadway is 6 m, so this allows the car's centre to stray 1 m past the edge.
    ASSERT_LT(std::fabs(CarPosition().x), 7.0f) << "off the road after " << i << " frames";
    ASSERT_GT(car->VehicleObj->transform()->up().y, 0.9f) << "upright";
  }
  EXPECT_GT(CarPosition().z - from.z, 40) << "it drove up the lane";
  EXPECT_GT(topSpeed, 40) << "mph: faster than its slot";
  ASSERT_TRUE(car->IsOnRoad) << "back on its lane once it caught up";
  EXPECT_TRUE(car->VehicleRigidbody->isKinematic());
  EXPECT_FALSE(handler->Config.FrontWheels[0]->enabled());
  EXPECT_FALSE(handler->PathData.HasReachedDestination);
  follow();
  Step(2);
  EXPECT_LT(Vector3::Distance(CarPosition(), slotPoint()), 1.0f) << "on its slot";

  // Hit again: a navigation query that fails also puts it back on its lane.
  handler->DebugBringOffRoad();
  ASSERT_FALSE(car->IsOnRoad);
  for (int i = 0; i < 400 && !handler->PathData.HasPathGenerated; ++i) {
    follow();
    Step(1);
  }
  ASSERT_TRUE(handler->PathData.HasPathGenerated);
  // With the mesh gone and the present path dropped, the next query has nothing to work on and
  // fails. This has to come after a path was generated, so the car is already on its drive back.
  engine::NavMesh::RemoveAllNavMeshData();
  handler->PathData.Path.reset();
  Step(3);
  EXPECT_TRUE(car->IsOnRoad);
  follow();
  Step(2);
  EXPECT_LT(Vector3::Distance(CarPosition(), slotPoint()), 1.0f);
}

TEST_F(AICarHandlerTest, AHitCarFarFromEveryoneIsPutBackAndRepaired) {
  BuildScene(Hit::SmartAIDynamicallyRejoin);
  // 60 m/s by the player takes 0.6, leaving health at 0.4.
  handler->OnCollisionEnter(Contact(player, 60));
  ASSERT_FALSE(car->IsOnRoad);
  EXPECT_LT(handler->VehicleHealth, 0.5f);
  StepSeconds(1);
  // Moves the watcher more than 300 m from the car; the 3.5 s that follow are long enough to
  // contain one classification.
  watcher->SetPosition({300, 1, 0});
  StepSeconds(3.5);  // off its lane a car is classified every 3 s
  EXPECT_TRUE(car->IsOnRoad);
  EXPECT_EQ(handler->VehicleHealth, 1);
  EXPECT_TRUE(car->VehicleRigidbody->isKinematic());
  // Though counted as on its lane, the car is parked at the manager's despawn place and not at its
  // slot.
  EXPECT_EQ(CarPosition(), manager->DespawnCarPosition);
}

}  // namespace
