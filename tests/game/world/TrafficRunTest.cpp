// The traffic of the default scene's maps, run headless: thirty cars drive the road networks for
// five minutes of game time without overlapping, without leaving their lanes and without locking
// up at the junctions, and they stop and queue behind a player who stands on their lane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "game/content/Maps.h"
#include "tests/game/world/TrafficTestScene.h"
#include "tests/support/GameFixture.h"

namespace {

using engine::Vector3;
using Blockage = TrafficLaneManager::BlockageType;

/// Where a car's slot is: its lane and progress.
struct SlotPlace {
  const TrafficLaneData* lane = nullptr;
  const AIVehicleLaneData* slot = nullptr;
};

std::map<int, SlotPlace> SlotsByCar(TrafficLaneManager& manager) {
  std::map<int, SlotPlace> out;
  for (const TrafficRoadData& road : manager.ActiveMapTrafficData()->RoadData)
    for (const TrafficLaneData& lane : road.Lanes)
      for (const AIVehicleLaneData& slot : lane.ActiveAIVehicles) out[slot.VehicleID] = {&lane, &slot};
  return out;
}

/// True when the footprints (the body colliders seen from above) of two cars overlap.
bool Overlap(const VehicleTrafficData& a, const VehicleTrafficData& b) {
  struct Box {
    Vector3 c, f, r;
    float hl, hw;
  };
  auto box = [](const VehicleTrafficData& car) {
    const engine::Transform* t = car.VehicleObj->transform();
    const Vector3 size = car.VehicleObj->GetComponent<engine::BoxCollider>()->size();
    const Vector3 f = t->forward(), r = t->right();
    return Box{Vector3(t->position().x, 0, t->position().z), Vector3(f.x, 0, f.z).normalized(),
               Vector3(r.x, 0, r.z).normalized(), size.z * 0.5f - 0.05f, size.x * 0.5f - 0.05f};
  };
  const Box p = box(a), q = box(b);
  const Vector3 d = q.c - p.c;
  for (const Vector3& axis : {p.f, p.r, q.f, q.r}) {
    auto reach = [&](const Box& k) {
      return k.hl * std::fabs(Vector3::Dot(k.f, axis)) + k.hw * std::fabs(Vector3::Dot(k.r, axis));
    };
    if (std::fabs(Vector3::Dot(d, axis)) > reach(p) + reach(q)) return false;
  }
  return true;
}

class TrafficRunTest : public zindle::test::GameFixture {
 protected:
  TrafficLaneManager* manager = nullptr;
  /// Lanes each car moved on to during the last Drive.
  std::map<int, int> laneChanges;

  /// Both maps as the default scene has them, map `map` the one in play.
  void BuildMaps(int map) {
    engine::Random::InitState(11 + static_cast<std::uint32_t>(map));
    Build([&](engine::Scene& s) {
      manager = s.CreateObject("TrafficLaneManager")->AddComponent<TrafficLaneManager>();
      for (int i = 0; i < 2; ++i) {
        engine::SceneObject* root = s.CreateObject("Map" + std::to_string(i + 1));
        root->transform()->SetPosition({2000.0f * static_cast<float>(i), 0, 0});
        root->SetActive(i == map);
      }
      content::BuildMapWorlds(s);
    });
    manager->SetActiveMap(map);
  }

  /// Level entry's way: nothing watched, spawn until `count` cars (or 400 attempts).
  void Spawn(int count) {
    manager->ClearMonitoredTransforms();
    for (int i = 0; i < 400 && manager->TotalAIVehicles < count; ++i) manager->SpawnRandomTrafficVehicle(-1, -1);
    ASSERT_EQ(manager->TotalAIVehicles, count);
  }

  /// Watchers at the block centres in `xs` x `zs` (map-local), so that every car is simulated
  /// near one, as it is near the player.
  void Watch(const std::vector<float>& xs, const std::vector<float>& zs, float originX) {
    for (float x : xs)
      for (float z : zs) {
        engine::Transform* t = scene().CreateObject("Watcher")->transform();
        t->SetPosition({originX + x, 1, z});
        manager->AddMonitoredTransform(t);
      }
  }

  /// Runs `seconds` of game time, checking every tenth frame that every car is on its lane, at
  /// its slot and clear of the others; returns, per car, the last time its slot moved.
  std::map<int, double> Drive(double seconds) {
    laneChanges.clear();
    std::map<int, double> lastMoved;
    std::map<int, std::pair<const TrafficLaneData*, float>> last;
    int overlaps = 0, offLane = 0;
    const int frames = static_cast<int>(seconds / frameTime);
    for (int f = 0; f < frames; ++f) {
      Step(1);
      if (f % 10 != 0) continue;
      const double now = engine::Time::timeAsDouble();
      const auto slots = SlotsByCar(*manager);
      std::vector<const VehicleTrafficData*> placed;
      for (const auto& [id, place] : slots) {
        const VehicleTrafficData& car = *manager->CarObjects[static_cast<std::size_t>(id)];
        const auto it = last.find(id);
        if (it == last.end() || it->second.first != place.lane || it->second.second != place.slot->VehicleProgress)
          lastMoved[id] = now;
        if (it != last.end() && it->second.first != place.lane) ++laneChanges[id];
        last[id] = {place.lane, place.slot->VehicleProgress};
        if (!car.IsOnRoad) ++offLane;
        if (place.slot->CalculationMode > 2) continue;
        placed.push_back(&car);
        // Placed where its slot was at the start of this frame's movement: at most a frame behind.
        const Vector3 at = car.VehicleObj->transform()->position();
        const Vector3 lanePoint = place.lane->Bezier->GetPosition(place.slot->VehicleProgress, true);
        if (Vector3::Distance(Vector3(at.x, 0, at.z), Vector3(lanePoint.x, 0, lanePoint.z)) > 0.6f) {
          ++offLane;
          ADD_FAILURE() << "car " << id << " is " << Vector3::Distance(at, lanePoint) << " m off its slot";
        }
      }
      for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j)
          if (Overlap(*placed[i], *placed[j]) && ++overlaps <= 3)
            ADD_FAILURE() << placed[i]->VehicleObj->name() << " overlaps " << placed[j]->VehicleObj->name() << " at "
                          << placed[i]->VehicleObj->transform()->position().ToString() << " after " << now << " s";
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(offLane, 0);
    return lastMoved;
  }

  void ExpectEveryCarStillMoves(const std::map<int, double>& lastMoved, double within) {
    const double now = engine::Time::timeAsDouble();
    ASSERT_EQ(static_cast<int>(lastMoved.size()), manager->TotalAIVehicles);
    for (const auto& [id, when] : lastMoved)
      EXPECT_GT(when, now - within) << "car " << id << " has stood still since " << when << " s";
  }

  /// Every car went through at least `lanes` lanes (roads and turns): five minutes at 16.7 m/s
  /// is some 5 km.
  void ExpectLoopsDriven(int lanes) {
    ASSERT_EQ(static_cast<int>(laneChanges.size()), manager->TotalAIVehicles);
    for (const auto& [id, changes] : laneChanges) EXPECT_GE(changes, lanes) << "car " << id;
  }

  /// The player stops on the lane of a car 14 m ahead of it: that car stops short of him,
  /// blocked by the player, and no car runs into him.
  void ExpectACarStopsForThePlayer() {
    engine::Transform* player = scene().CreateObject("Player")->transform();
    manager->AddMonitoredTransform(player);
    const int first = StandInFrontOfACar(player, 14);
    ASSERT_GE(first, 0);
    Drive(20);
    const auto slots = SlotsByCar(*manager);
    EXPECT_EQ(slots.at(first).slot->LastBlockageReason, Blockage::Player);
    EXPECT_EQ(slots.at(first).slot->VehicleSpeed, 0);
    for (const auto& [id, place] : slots) {
      const VehicleTrafficData& car = *manager->CarObjects[static_cast<std::size_t>(id)];
      if (place.slot->CalculationMode > 2) continue;
      EXPECT_GT(Vector3::Distance(car.VehicleObj->transform()->position(), player->position()), 4) << "car " << id;
    }
  }

  /// Puts the player on the lane of a near car, `ahead` m in front of it; returns the car's id.
  int StandInFrontOfACar(engine::Transform* player, float ahead) {
    for (const auto& [id, place] : SlotsByCar(*manager)) {
      const TrafficRoadData& road =
          manager->ActiveMapTrafficData()->RoadData[static_cast<std::size_t>(place.lane->RoadID)];
      LaneBezierHandler* curve = place.lane->Bezier.get();
      const float trueLength = Vector3::Distance(curve->GetPoint(0), curve->GetPoint(3));
      const float stand = place.slot->VehicleProgress + ahead / trueLength;
      if (road.IntersectionID >= 0 || place.slot->CalculationMode > 1 || stand > 0.9f) continue;
      player->SetPosition(curve->GetPosition(stand, true) + Vector3(0, 1, 0));
      return id;
    }
    return -1;
  }
};

TEST_F(TrafficRunTest, ThirtyCarsDriveTheCityForFiveMinutes) {
  BuildMaps(0);
  Spawn(30);
  const std::vector<float> blocks = {-250, -150, -50, 50, 150, 250};
  Watch(blocks, blocks, 0);
  const auto lastMoved = Drive(300);
  ExpectEveryCarStillMoves(lastMoved, 30);
  ExpectLoopsDriven(40);
  EXPECT_EQ(manager->CalcMode0Count + manager->CalcMode1Count + manager->CalcMode2Count + manager->CalcMode3Count, 30);
  ExpectACarStopsForThePlayer();
}

TEST_F(TrafficRunTest, ThirtyCarsDriveTheCoastForFiveMinutes) {
  BuildMaps(1);
  Spawn(30);
  Watch({-40, 60, 160}, {-165, -55, 55, 165}, 2000);
  const auto lastMoved = Drive(300);
  ExpectEveryCarStillMoves(lastMoved, 30);
  ExpectLoopsDriven(40);
  ExpectACarStopsForThePlayer();
}

TEST_F(TrafficRunTest, CarsStopAndQueueBehindAStoppedPlayerAndHonk) {
  // One square block, so that every car driving one way round comes to the player.
  engine::Random::InitState(5);
  Build([&](engine::Scene& s) {
    zindle::test::BuildRoadGround(s, 1000);
    manager = zindle::test::BuildTrafficManager(s);
    content::RoadGrid grid;
    grid.nodes = {{0, 0, 0}, {200, 0, 0}, {200, 0, 200}, {0, 0, 200}};
    grid.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    manager->TrafficData[0] = content::BuildRoadNetwork(s, nullptr, Vector3::zero, grid);
  });
  manager->SetActiveMap(0);
  Spawn(12);
  engine::Transform* player = scene().CreateObject("Player")->transform();
  Watch({100}, {100}, 0);  // keeps every car near: the block is 200 m across
  manager->AddMonitoredTransform(player);
  player->SetPosition({500, 0, 500});
  Drive(20);

  const int first = StandInFrontOfACar(player, 14);
  ASSERT_GE(first, 0);
  const auto lastMoved = Drive(60);
  // The car in front stops with the player in its way; the ones behind queue, blocked by the
  // player too.
  const auto slots = SlotsByCar(*manager);
  const SlotPlace& front = slots.at(first);
  EXPECT_EQ(front.slot->VehicleSpeed, 0);
  EXPECT_EQ(front.slot->LastBlockageReason, Blockage::Player);
  EXPECT_LT(lastMoved.at(first), engine::Time::timeAsDouble() - 30) << "the car in front stands";
  int queued = 0, honking = 0;
  for (const auto& [id, place] : slots) {
    const VehicleTrafficData& car = *manager->CarObjects[static_cast<std::size_t>(id)];
    const float gap = Vector3::Distance(car.VehicleObj->transform()->position(), player->position());
    EXPECT_GT(gap, 4) << "car " << id << " drove into the player";
    if (place.slot->LastBlockageReason != Blockage::Player) continue;
    ++queued;
    EXPECT_EQ(place.slot->VehicleSpeed, 0) << "car " << id;
    // Near cars honk again every 1 to 5 s while the player blocks them.
    if (place.slot->CalculationMode <= 1 && place.slot->TimeUntilHornCanBeUsedAgain > 0) {
      ++honking;
      EXPECT_GE(car.HornAudio->pitch, 0.9f);
      EXPECT_LE(car.HornAudio->pitch, 1.1f);
    }
  }
  EXPECT_GE(queued, 3) << "the cars behind queue up";
  EXPECT_GE(honking, 1) << "and honk at the player";

  // The player drives on: the queue moves again.
  player->SetPosition({500, 0, 500});
  const auto resumed = Drive(30);
  ExpectEveryCarStillMoves(resumed, 10);
}

}  // namespace
