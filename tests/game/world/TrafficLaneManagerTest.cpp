// The lane manager's rules on small hand-made networks: detail levels, lane speed, waiting at
// lane ends, joining, spawning, despawning, the ray budget, monitored transforms and sparks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/world/AICarHandler.h"
#include "tests/game/world/TrafficTestScene.h"
#include "tests/support/GameFixture.h"

namespace {

using zindle::test::AddLane;
using zindle::test::AddRoad;
using zindle::test::AddStraightRoad;
using zindle::test::LaneOf;
using zindle::test::LinkRoads;
using engine::Vector3;
using Blockage = TrafficLaneManager::BlockageType;

// Each test lays out its own roads through BuildScene and then sets slots, counters and timers by
// hand to reach the state it needs. The three pointers are null until BuildScene has run.
class TrafficLaneManagerTest : public zindle::test::GameFixture {
 protected:
  TrafficLaneManager* manager = nullptr;
  zindle::test::CallInUpdate* caller = nullptr;
  engine::Transform* player = nullptr;

  void BuildScene(const std::function<void(engine::Scene&)>& roads) {
    engine::Random::InitState(7);
    Build([&](engine::Scene& s) {
      zindle::test::BuildRoadGround(s, 2000);
      manager = zindle::test::BuildTrafficManager(s);
      caller = s.CreateObject("Caller")->AddComponent<zindle::test::CallInUpdate>();
      player = s.CreateObject("Player")->transform();
      // The roads are added last in the build, because the helpers that make them need the manager
      // to exist already.
      roads(s);
    });
    manager->SetActiveMap(0);
    // The tier scales both the distance bands and the ray budget, so it is fixed here; the tests
    // that depend on it set their own values per row.
    manager->CachedGraphicsTier = 1;
  }

  /// One car on road `road` with its slot moved to `progress`; returns its slot.
  AIVehicleLaneData& SpawnAt(int road, float progress) {
    TrafficLaneData& lane = LaneOf(*manager, road);
    const std::size_t before = lane.ActiveAIVehicles.size();
    // A spawn may be refused, for instance when the place drawn for it is taken, so the call is
    // repeated until the list grows or a thousand attempts are used up.
    for (int attempt = 0; attempt < 1000 && lane.ActiveAIVehicles.size() == before; ++attempt)
      manager->SpawnRandomTrafficVehicle(road, 0);
    // This is an EXPECT because the ASSERT macros work only in functions that return nothing.
    EXPECT_EQ(lane.ActiveAIVehicles.size(), before + 1) << "no room on road " << road;
    // The reference points into the lane's vector, so it holds only until a slot is added to or
    // removed from that lane. Tests that step frames note the VehicleID and fetch the slot again.
    AIVehicleLaneData& slot = lane.ActiveAIVehicles.back();
    // Only the slot is moved. The car's object stays where the spawn left it until the manager
    // places it again.
    slot.VehicleProgress = progress;
    return slot;
  }

  VehicleTrafficData& CarOf(const AIVehicleLaneData& slot) {
    // A slot's VehicleID is the car's index in CarObjects.
    return *manager->CarObjects[static_cast<std::size_t>(slot.VehicleID)];
  }
};

TEST_F(TrafficLaneManagerTest, DetailLevelsFollowTheDistanceAndSetTheBodyFlags) {
  int road = 0;
  BuildScene([&](engine::Scene& s) { road = AddStraightRoad(s, *manager, {0, 0, 0}, {400, 0, 0}); });
  AIVehicleLaneData& slot = SpawnAt(road, 0.5f);
  manager->AddMonitoredTransform(player);
  TrafficLaneData& lane = LaneOf(*manager, road);
  VehicleTrafficData& car = CarOf(slot);
  engine::Rigidbody* body = car.VehicleRigidbody.get();
  engine::WheelCollider* wheel = car.CarHandler->Config.FrontWheels[0].get();
  // Progress 0.5 on the 400 m lane, the place where the car has to appear whenever it is not
  // parked.
  const Vector3 point{200, 0, 0};

  struct Row {
    int tier;
    float distance;   // m from the car, across the lane
    int level;
    float interval;   // s to the next check
    bool collisions;
  };
  // Bands: 31.6, 141.4 and 200 m; at the lowest tier a third of the squared distances.
  const Row rows[] = {
      {1, 10, 0, 5, true},      // near: collides, smoothed
      {1, 25, 0, 5, true},
      {1, 35, 1, 0.05f, true},  // past 31.6 m: still collides
      {1, 100, 1, 0.05f, true},
      {1, 150, 2, 0.2f, false},  // past 141.4 m: placed without collisions
      {1, 210, 3, 0.5f, false},  // past 200 m: parked under the map
      {0, 15, 0, 5, true},       // the lowest tier: 18.2, 81.6 and 115.4 m
      {0, 25, 1, 0.05f, true},
      {0, 90, 2, 0.2f, false},
      {0, 120, 3, 0.5f, false},
      {1, 10, 0, 5, true},       // and back
  };
  // The rows run in order on the same car, so each one also tests the change from the level before
  // it, including the way back from parked to near.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.distance);
    manager->CachedGraphicsTier = r.tier;
    // The lane runs along x, so moving the watcher along z makes the distance to the car exactly
    // the value in the row.
    player->SetPosition(point + Vector3(0, 0, r.distance));
    // No frame is stepped in this loop. The level, the counters, the body flags and the car's
    // position must all be up to date when this call returns.
    EXPECT_FLOAT_EQ(manager->UpdateAICalculationMode(slot, lane, point), r.interval);
    EXPECT_EQ(slot.CalculationMode, r.level);
    const int counts[4] = {manager->CalcMode0Count, manager->CalcMode1Count, manager->CalcMode2Count,
                           manager->CalcMode3Count};
    // There is one car, so its level must count one and the others none. A change of level that
    // failed to take the car out of its old counter would show here.
    for (int level = 0; level < 4; ++level) EXPECT_EQ(counts[level], level == r.level ? 1 : 0) << level;
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(body->useGravity());
    EXPECT_EQ(body->detectCollisions(), r.collisions);
    EXPECT_FALSE(wheel->enabled()) << "a car on its lane has its wheel colliders off";
    // Smoothing between physics steps is on just at the nearest level.
    EXPECT_EQ(body->interpolation() == engine::RigidbodyInterpolation::Interpolate, r.level == 0);
    const Vector3 at = car.VehicleObj->transform()->position();
    if (r.level == 3) EXPECT_EQ(at, manager->DespawnCarPosition);
    else EXPECT_LT(Vector3::Distance(at, point), 0.01f) << "placed on its lane at once";
  }
}

TEST_F(TrafficLaneManagerTest, AFullSpeedSlotCoversFifteenMeasuredMetresASecond) {
  int road = 0;
  BuildScene([&](engine::Scene& s) { road = AddStraightRoad(s, *manager, {0, 0, 0}, {0, 0, 100}); });
  AIVehicleLaneData& slot = SpawnAt(road, 0.1f);
  // At 60 to 75 m from the stretch driven here the watcher keeps the car at level 1, so it is
  // placed on the lane and not parked.
  player->SetPosition({60, 0, 50});
  manager->AddMonitoredTransform(player);
  const int id = slot.VehicleID;
  Step(60);
  const AIVehicleLaneData& moved = LaneOf(*manager, road).ActiveAIVehicles[0];
  ASSERT_EQ(moved.VehicleID, id);
  // The lane measures 90 m, so one second at full speed is a sixth of it: 16.7 m/s on the road.
  EXPECT_NEAR(moved.VehicleProgress, 0.1f + 15.0f / 90.0f, 0.003f);
  // Progress ends near 0.1 + 0.167 = 0.267, which puts the car at about z = 26.7 on the 100 m
  // lane.
  const float z = CarOf(moved).VehicleObj->transform()->position().z;
  EXPECT_NEAR(z, 100 * moved.VehicleProgress, 0.5f) << "the car sits on its slot";
}

TEST_F(TrafficLaneManagerTest, ASlotWaitingAtTheLaneEndChecksAgainByItsDetailLevel) {
  int a = 0, b = 0;
  BuildScene([&](engine::Scene& s) {
    a = AddStraightRoad(s, *manager, {0, 0, 0}, {0, 0, 50});
    b = AddStraightRoad(s, *manager, {0, 0, 50}, {0, 0, 100});
    LinkRoads(*manager, a, b);
  });
  // Progress 0.02 is 1 m into the 50 m lane. Even at full speed the four frames of this test carry
  // the slot only about another metre, so it keeps blocking the start.
  SpawnAt(b, 0.02f);  // holds the start of the successor
  AIVehicleLaneData* waiting = &SpawnAt(a, 1);
  const int id = waiting->VehicleID;
  // The watcher is more than 600 m away, which would put the cars at level 3 if their distance
  // were checked.
  player->SetPosition({500, 0, 500});
  manager->AddMonitoredTransform(player);
  struct Row {
    int level;
    float expected;  // s, before this frame's time is taken off
  };
  const Row rows[] = {
      {0, 0.1f},
      {1, 0.25f},
      {2, 0.5f},  // the refused join sets the same
      {3, 1.0f},  // the refused join sets 1 s over the check's 1.5 s
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    waiting = &LaneOf(*manager, a).ActiveAIVehicles[0];
    ASSERT_EQ(waiting->VehicleID, id);
    waiting->VehicleProgress = 1;
    waiting->VehicleSpeed = 0;
    // Zero makes the progress check due in this very frame, while the 100 s on the distance check
    // keeps the manager from replacing the level set by hand below.
    waiting->TimeUntilNextProgressCheck = 0;
    waiting->TimeUntilNextDistanceCheck = 100;
    waiting->CalculationMode = r.level;
    Step(1);
    waiting = &LaneOf(*manager, a).ActiveAIVehicles[0];
    // The frame's own time comes off after the wait is set: at level 0 and sixty frames a second,
    // 0.1 - 0.0167 = 0.0833 s.
    EXPECT_NEAR(waiting->TimeUntilNextProgressCheck, r.expected - static_cast<float>(frameTime), 1e-5f);
    EXPECT_EQ(waiting->VehicleSpeed, 0);
    EXPECT_EQ(waiting->VehicleProgress, 1);
  }
}

TEST_F(TrafficLaneManagerTest, ALaneEndWaitsForEverySuccessorAndTheStartsOfLanes) {
  int a = 0, b = 0, c = 0;
  BuildScene([&](engine::Scene& s) {
    a = AddStraightRoad(s, *manager, {0, 0, 0}, {0, 0, 50});
    b = AddStraightRoad(s, *manager, {0, 0, 50}, {0, 0, 100});
    c = AddStraightRoad(s, *manager, {0, 0, 50}, {50, 0, 50});
    LinkRoads(*manager, a, b);
    LinkRoads(*manager, a, c);
  });
  // Progress 0.05 is 2.5 m into the lane, inside the stretch that a joining car needs free. The
  // other successor stays empty, so this slot alone holds the waiting car back.
  AIVehicleLaneData& blocker = SpawnAt(c, 0.05f);
  const int blockerId = blocker.VehicleID;
  AIVehicleLaneData& waiting = SpawnAt(a, 1);
  const int id = waiting.VehicleID;
  waiting.VehicleSpeed = 0;
  player->SetPosition({500, 0, -500});
  manager->AddMonitoredTransform(player);
  Step(5);
  ASSERT_EQ(LaneOf(*manager, a).ActiveAIVehicles.size(), 1u) << "the second successor refuses, so it waits";
  EXPECT_EQ(LaneOf(*manager, a).ActiveAIVehicles[0].VehicleSpeed, 0);

  // Once the second successor's start is free the slot moves on to one of them at progress 0.
  for (AIVehicleLaneData& s : LaneOf(*manager, c).ActiveAIVehicles)
    if (s.VehicleID == blockerId) s.VehicleProgress = 0.6f;
  Step(1);
  EXPECT_TRUE(LaneOf(*manager, a).ActiveAIVehicles.empty());
  EXPECT_EQ(LaneOf(*manager, a).TotalActiveAIVehicles, 0);
  // The successor is picked by the manager, so both lanes are searched. A total of one shows that
  // the slot was neither lost nor copied in the move.
  int found = 0;
  for (int road : {b, c})
    for (const AIVehicleLaneData& s : LaneOf(*manager, road).ActiveAIVehicles)
      if (s.VehicleID == id) {
        ++found;
        EXPECT_LT(s.VehicleProgress, 0.05f);
        // The lane's counter is kept apart from its list, and a move must update both on the lane
        // it leaves and on the lane it enters.
        EXPECT_EQ(LaneOf(*manager, road).TotalActiveAIVehicles, static_cast<int>(LaneOf(*manager, road).ActiveAIVehicles.size()));
      }
  EXPECT_EQ(found, 1);
}

TEST_F(TrafficLaneManagerTest, JoiningNeedsAFreeStartAndAClearIntersection) {
  int road = 0, piece = 0;
  int wait1 = 0, wait2 = 0, free = 0, plain = 0;
  BuildScene([&](engine::Scene& s) {
    road = AddStraightRoad(s, *manager, {0, 0, 0}, {0, 0, 50});
    // One piece with four parallel lanes 10 m apart. Two wait for a clear intersection, one is not
    // waited for by others and the last has neither flag, so every pairing can be tried on the
    // same road.
    piece = AddRoad(*manager, 0);
    wait1 = AddLane(s, *manager, piece, {0, 0, 60}, {0, 0, 80});
    wait2 = AddLane(s, *manager, piece, {10, 0, 60}, {10, 0, 80});
    free = AddLane(s, *manager, piece, {20, 0, 60}, {20, 0, 80});
    plain = AddLane(s, *manager, piece, {30, 0, 60}, {30, 0, 80});
    LaneOf(*manager, piece, wait1).WaitForClearIntersection = true;
    LaneOf(*manager, piece, wait2).WaitForClearIntersection = true;
    LaneOf(*manager, piece, free).DontWaitForThisLane = true;
  });
  // The asking slot has the id 99 and the occupying ones -1, so it cannot be mistaken for one of
  // them. None of these has a car, as joining is decided from the lane lists.
  AIVehicleLaneData asking(99, 1, 0, 0);
  auto occupy = [&](int r, int lane, float progress) {
    LaneOf(*manager, r, lane).ActiveAIVehicles.emplace_back(-1, progress, 0, 0);
  };
  auto clear = [&] {
    for (TrafficRoadData& r : manager->TrafficData[0].RoadData)
      for (TrafficLaneData& l : r.Lanes) l.ActiveAIVehicles.clear();
  };
  auto canJoin = [&](int r, int lane) { return manager->CanJoinLane(LaneOf(*manager, r, lane), asking, 0, true); };

  // A slot that joined this very pass, at progress 0, already holds the start of an ordinary road.
  occupy(road, 0, 0);
  // A slot at exactly 0 falls outside the open range from 0 to 0.2, so the block state alone would
  // let a second car in on top of it. The refusal that follows shows that joining looks at the
  // start separately.
  EXPECT_EQ(manager->GetTrafficBlockState(LaneOf(*manager, road), 0, 0.2f), Blockage::None) << "strictly inside only";
  EXPECT_FALSE(canJoin(road, 0));
  clear();
  // On the 50 m road this is 15 m in.
  occupy(road, 0, 0.3f);
  EXPECT_TRUE(canJoin(road, 0)) << "past the first 10 m";
  clear();

  struct Row {
    const char* what;
    int occupiedLane;  // -1: none
    float progress;
    int joining;
    bool accepted;
  };
  // A waiting lane is held back by a busy waiting or plain lane but not by one marked as not
  // waited for. A plain lane yields to a busy waiting lane. The last two rows show that a lane's
  // own traffic blocks just near its start: at progress 0 it refuses, at 0.6, or 12 m, it accepts.
  const Row rows[] = {
      {"an empty piece", -1, 0, wait1, true},
      {"a waiting lane while another waiting lane is busy", wait2, 0.5f, wait1, false},
      {"a waiting lane while a plain lane is busy", plain, 0.5f, wait1, false},
      {"a waiting lane while only a lane that is not waited for is busy", free, 0.5f, wait1, true},
      {"a lane that is not waited for, whatever is busy", wait2, 0.5f, free, true},
      {"a plain lane while a waiting lane is busy", wait1, 0.5f, plain, false},
      {"a plain lane while only another plain-kind lane is busy", free, 0.5f, plain, true},
      {"a waiting lane's own start just taken", wait1, 0, wait1, false},
      {"the same lane further along", wait1, 0.6f, wait1, true},
  };
  for (const Row& r : rows) {
    // The lists are emptied for every row, so an occupant from an earlier row cannot decide a
    // later one.
    clear();
    if (r.occupiedLane >= 0) occupy(piece, r.occupiedLane, r.progress);
    EXPECT_EQ(canJoin(piece, r.joining), r.accepted) << r.what;
  }
  clear();
  // The piece is empty at this point, so the refusal can only come from the closing.
  manager->CloseIntersection(0);
  EXPECT_FALSE(canJoin(piece, wait1)) << "closed";
  manager->SetActiveMap(0);
  EXPECT_TRUE(canJoin(piece, wait1)) << "reopened by choosing the map";
}

TEST_F(TrafficLaneManagerTest, SpawnedCarsTakeScaledMassAndFullSpeedAndParkUntilWatched) {
  int road = 0, piece = 0;
  BuildScene([&](engine::Scene& s) {
    road = AddStraightRoad(s, *manager, {0, 0, 0}, {0, 0, 300});
    piece = AddStraightRoad(s, *manager, {0, 0, 300}, {0, 0, 320}, 3);
  });
  manager->SpawnRandomTrafficVehicle(piece, 0);
  EXPECT_EQ(manager->TotalAIVehicles, 0) << "never on an intersection piece";
  EXPECT_TRUE(LaneOf(*manager, piece).ActiveAIVehicles.empty());

  // Set before the spawn, because the mass is worked out when the car is made. At 1500 the scale
  // is 1500 / 6000, so a template of 1200 would give a car of 300.
  manager->AveragePlayerMass = 1500;
  AIVehicleLaneData& slot = SpawnAt(road, 0.5f);
  EXPECT_EQ(manager->TotalAIVehicles, 1);
  EXPECT_EQ(LaneOf(*manager, road).TotalActiveAIVehicles, 1);
  EXPECT_EQ(slot.VehicleID, 0);
  EXPECT_EQ(slot.VehicleSpeed, 1);
  VehicleTrafficData& car = CarOf(slot);
  const VehicleTrafficData* source = nullptr;
  // The spawn chooses a template at random, so the one used is found again by its name with the
  // clone suffix.
  for (const VehicleTrafficData& t : manager->CarTemplates)
    if (t.VehicleObj->name() + "(Clone)" == car.VehicleObj->name()) source = &t;
  ASSERT_NE(source, nullptr);
  const float templateMass = source->VehicleObj->GetComponent<engine::Rigidbody>()->mass();
  EXPECT_FLOAT_EQ(car.VehicleRigidbody->mass(), templateMass * 1500 / 6000);
  EXPECT_TRUE(car.IsOnRoad);
  // Nothing is watched yet: the new car is far from everything and parked.
  EXPECT_EQ(slot.CalculationMode, 3);
  EXPECT_EQ(manager->CalcMode3Count, 1);
  EXPECT_EQ(car.VehicleObj->transform()->position(), manager->DespawnCarPosition);
  EXPECT_FALSE(car.VehicleRigidbody->detectCollisions());

  // Watched from 40 m, the next distance check brings it onto its lane.
  const Vector3 at = LaneOf(*manager, road).Bezier->GetPosition(slot.VehicleProgress, true);
  // The lane runs along z, so stepping aside along x gives exactly 40 m, which lies between the
  // 31.6 and 141.4 m bands and asks for level 1.
  player->SetPosition(at + Vector3(40, 0, 0));
  manager->AddMonitoredTransform(player);
  Step(2);
  const AIVehicleLaneData& placed = LaneOf(*manager, road).ActiveAIVehicles[0];
  EXPECT_EQ(placed.CalculationMode, 1);
  // The car drives on while the two frames run, about 0.6 m at 16.7 m a second, so the check
  // allows 2 m around the point noted before.
  EXPECT_LT(Vector3::Distance(car.VehicleObj->transform()->position(), at), 2.0f);
}

TEST_F(TrafficLaneManagerTest, SpawnsKeepAHundredMetresFromWatchersWhereTheCarAppears) {
  int road = 0;
  BuildScene([&](engine::Scene& s) { road = AddStraightRoad(s, *manager, {0, 0, 0}, {0, 0, 400}); });
  player->SetPosition({0, 0, 0});  // at the lane's start
  manager->AddMonitoredTransform(player);
  // Refused spawns are expected here. On the 400 m lane the first quarter lies within 100 m of the
  // watcher, and the other 300 m has to take the cars.
  for (int i = 0; i < 300; ++i) manager->SpawnRandomTrafficVehicle(road, 0);
  const auto& slots = LaneOf(*manager, road).ActiveAIVehicles;
  EXPECT_GT(slots.size(), 3u) << "a watcher at the lane's start does not keep the whole lane empty";
  for (const AIVehicleLaneData& s : slots)
    EXPECT_GE(Vector3::Distance(LaneOf(*manager, road).Bezier->GetPosition(s.VehicleProgress, true), player->position()), 100);
}

TEST_F(TrafficLaneManagerTest, DespawningFortyFiveCarsTakesFourFramesInOrder) {
  std::vector<int> roads;
  BuildScene([&](engine::Scene& s) {
    for (int i = 0; i < 5; ++i) roads.push_back(AddStraightRoad(s, *manager, {i * 20.0f, 0, 0}, {i * 20.0f, 0, 600}));
  });
  // The attempts are capped, so a scene that cannot hold 45 cars fails at the assertion below
  // instead of looping for ever.
  for (int attempt = 0; attempt < 20000 && manager->TotalAIVehicles < 45; ++attempt)
    manager->SpawnRandomTrafficVehicle(-1, -1);
  ASSERT_EQ(manager->TotalAIVehicles, 45);
  // These references turn null when their object is destroyed. They are copied now because the
  // manager empties its own list as soon as the despawn begins.
  std::vector<engine::Ref<engine::SceneObject>> cars;
  for (const auto& car : manager->CarObjects) cars.emplace_back(car->VehicleObj);

  // The call is made from inside a frame's update, as game code would make it, so the first car is
  // already gone at the end of that same step.
  caller->next = [&] {
    // The counters and the list are cleared at once, while the objects are destroyed over the
    // following frames. A spawn right after the call therefore starts from an empty list.
    manager->DespawnAllTraffic();
    EXPECT_EQ(manager->TotalAIVehicles, 0);
    EXPECT_TRUE(manager->CarObjects.empty());
    for (int r : roads) EXPECT_EQ(LaneOf(*manager, r).TotalActiveAIVehicles, 0);
    // A car spawned in the same frame belongs to the new list and stays.
    while (manager->TotalAIVehicles < 1) manager->SpawnRandomTrafficVehicle(-1, -1);
  };
  auto alive = [&](int from, int to) {
    for (int i = from; i <= to; ++i)
      if (!cars[static_cast<std::size_t>(i)]) return false;
    return true;
  };
  auto gone = [&](int from, int to) {
    for (int i = from; i <= to; ++i)
      if (cars[static_cast<std::size_t>(i)]) return false;
    return true;
  };
  // The batches are 1, 20, 20 and 4 cars, which add up to the 45. Checking both the gone and the
  // remaining ones after each step fixes the order as well as the pace.
  Step(1);
  EXPECT_TRUE(gone(0, 0));
  EXPECT_TRUE(alive(1, 44));
  Step(1);
  EXPECT_TRUE(gone(1, 20));
  EXPECT_TRUE(alive(21, 44));
  Step(1);
  EXPECT_TRUE(gone(21, 40));
  EXPECT_TRUE(alive(41, 44));
  Step(1);
  EXPECT_TRUE(gone(41, 44));
  // The car spawned during the despawn is the only one left, which shows that the later batches
  // work on the old cars and not on whatever the manager's list holds by then.
  ASSERT_EQ(manager->CarObjects.size(), 1u);
  EXPECT_TRUE(manager->CarObjects[0]->VehicleObj);
  EXPECT_EQ(manager->TotalAIVehicles, 1);
}

TEST_F(TrafficLaneManagerTest, TheRayBudgetCountsEveryPlacedCarInFloatingPoint) {
  BuildScene([&](engine::Scene& s) { AddStraightRoad(s, *manager, {0, 0, 0}, {0, 0, 100}); });
  manager->AddMonitoredTransform(player);
  manager->TotalAIVehicles = 1;  // lets the passes run with no car on the lanes
  struct Row {
    int tier;
    int c0, c1, c2, c3;
    int budget;
  };
  // The budget is the number of cars at levels 0 to 2, divided by 5, times 2 at tier 1 or 1.75 at
  // tier 0, then rounded up. The nine parked cars in the first row change nothing, and a single
  // near car gives 0.4, which becomes 1.
  const Row rows[] = {
      {1, 2, 2, 2, 9, 3},  // ceil(6 / 5 x 2) = 3; integer division would give 2
      {0, 2, 2, 2, 0, 3},  // ceil(6 / 5 x 1.75) = 3
      {1, 1, 0, 0, 0, 1},  // one near car still gets a ray
      {1, 5, 0, 0, 0, 2},
      {1, 0, 0, 0, 4, 0},  // parked cars need none
  };
  for (const Row& r : rows) {
    manager->CachedGraphicsTier = r.tier;
    // No slot exists on the lane, so no change of level touches these counters and the values
    // written here are the ones the step reads.
    manager->CalcMode0Count = r.c0;
    manager->CalcMode1Count = r.c1;
    manager->CalcMode2Count = r.c2;
    manager->CalcMode3Count = r.c3;
    Step(1);
    EXPECT_EQ(manager->MaxRaycastsPerFrame, r.budget) << r.c0 << " " << r.c1 << " " << r.c2 << " at tier " << r.tier;
  }
}

TEST_F(TrafficLaneManagerTest, MonitoredTransformsAndSparks) {
  BuildScene([](engine::Scene&) {});
  engine::Transform* camera = scene().CreateObject("Camera")->transform();
  manager->AddMonitoredTransform(player);
  manager->AddMonitoredTransform(camera);
  manager->AddMonitoredTransform(camera);
  manager->AddMonitoredTransform(nullptr);
  // Four calls give three entries: the null is ignored, while the camera is kept twice.
  EXPECT_EQ(manager->CachedTrafficMonitoredTransformCount, 3);
  manager->RemoveMonitoredTransform(camera);
  EXPECT_EQ(manager->CachedTrafficMonitoredTransformCount, 1) << "both entries go";
  ASSERT_EQ(manager->TrafficMonitoredTransforms.size(), 1u);
  EXPECT_EQ(manager->TrafficMonitoredTransforms[0].get(), player);
  manager->ClearMonitoredTransforms();
  EXPECT_EQ(manager->CachedTrafficMonitoredTransformCount, 0);

  ASSERT_EQ(manager->SparkPool.size(), 5u);
  for (const SparkData& spark : manager->SparkPool) EXPECT_FALSE(spark.Particle->isPlaying());
  // The index expected after each call. It moves on by one and wraps from 4 to 0, so the sixth
  // spark uses pool entry 0 again.
  const int expected[] = {1, 2, 3, 4, 0, 1};
  for (int i = 0; i < 6; ++i) {
    const Vector3 at(static_cast<float>(i), 1, 0);
    // SparkID names the entry that the next call will use, so it has to be read before the call
    // moves it on.
    const int used = manager->SparkID;
    manager->ActivateSparkAt(at);
    EXPECT_EQ(manager->SparkID, expected[i]);
    // On the sixth call this entry may still be playing from the first, and it must be moved to
    // the new place all the same.
    EXPECT_EQ(manager->SparkPool[static_cast<std::size_t>(used)].Obj->transform()->position(), at);
    EXPECT_TRUE(manager->SparkPool[static_cast<std::size_t>(used)].Particle->isPlaying());
  }
}

}  // namespace
