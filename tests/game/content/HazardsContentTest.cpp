// The maps' water, restore points and wrap in the default scene, played headless: a car driven
// off the end of the coast's pier sinks, floods and comes back on the shore road.

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/FrameworkContent.h"
#include "game/content/Maps.h"
#include "game/content/Vehicles.h"
#include "game/framework/GameManager.h"
#include "game/vehicles/RestorePointManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WaterCollisionHandler.h"
#include "game/vehicles/WrapMonitor.h"
#include "tests/support/GameFixture.h"

namespace {

using namespace zindle::test;
using engine::Vector3;

class HazardsContentTest : public GameFixture {
 protected:
  HazardsContentTest() { frameTime = 0.02; }

  void BuildScene() {
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      content::BuildLaterManagers(s, fw.managers->transform());
      content::BuildVehicles(s);
      content::BuildMapWorlds(s);
    });
    Step(1);
  }

  void Enter(int id) {
    fw.game->StartGameMap(id);
    for (int i = 0; i < 500 && !fw.screens->IsIngame(); ++i) Step(1);
    ASSERT_TRUE(fw.screens->IsIngame());
    map = fw.game->MapObjects[static_cast<std::size_t>(id)]->transform();
    vehicle = VehicleManager::Instance->activeVehicle.get();
    ASSERT_TRUE(vehicle);
    StepSeconds(1);
  }

  content::FrameworkScene fw;
  engine::Transform* map = nullptr;
  VehicleHandler* vehicle = nullptr;
};

// Each map's restore points lie on it, and its wrap is round its own middle (the maps lie
// 2000 m apart): play starts unwrapped on either.
void ExpectMapSafetyNets(engine::Transform* map, VehicleHandler* vehicle) {
  engine::Transform* point = RestorePointManager::GetNearestTransform(vehicle->transform());
  ASSERT_TRUE(point);
  EXPECT_LT(map->InverseTransformPoint(point->position()).magnitude(), 400);
  const WrapMonitor* wrap = map->sceneObject()->GetComponentInChildren<WrapMonitor>();
  ASSERT_TRUE(wrap);
  EXPECT_FLOAT_EQ(wrap->rightX - wrap->leftX, 2000);
  EXPECT_FLOAT_EQ((wrap->rightX + wrap->leftX) * 0.5f, map->position().x);

}

TEST_F(HazardsContentTest, TheCityHasItsRestorePointsAndItsOwnWrap) {
  BuildScene();
  Enter(0);
  ExpectMapSafetyNets(map, vehicle);
  StepSeconds(1);
  EXPECT_LT(map->InverseTransformPoint(vehicle->transform()->position()).magnitude(), 50) << "not wrapped away";
}

TEST_F(HazardsContentTest, TheCoastHasItsRestorePointsAndItsOwnWrap) {
  BuildScene();
  Enter(1);
  ExpectMapSafetyNets(map, vehicle);
  StepSeconds(1);
  EXPECT_LT(map->InverseTransformPoint(vehicle->transform()->position()).magnitude(), 50) << "not wrapped away";
}

TEST_F(HazardsContentTest, DrivingOffThePierEndsInTheWaterAndBackOnTheShoreRoad) {
  BuildScene();
  Enter(1);
  // On the pier's deck, facing out to sea.
  engine::SceneObject* car = vehicle->sceneObject();
  RestorePointManager::PlaceVehicle(*car, map->TransformPoint({178, 1.4f, 0}), engine::Quaternion::Euler(0, 90, 0));
  vehicle->myBody->SetVelocity({});
  vehicle->myBody->SetAngularVelocity({});
  StepSeconds(1);
  ASSERT_GT(map->InverseTransformPoint(car->transform()->position()).y, 0.5f) << "standing on the deck";

  fw.input->SetAxis("Vertical_TouchInput", 1);
  WaterCollisionHandler& water = *vehicle->SelfWaterCollisionHandler;
  bool wet = false, flooded = false;
  float wetSpeed = 0;
  for (int i = 0; i < 1000 && !flooded; ++i) {
    Step(1);
    if (!wet && water.IsTouchingWater()) {
      wet = true;
      wetSpeed = vehicle->myBody->velocity().magnitude();
    }
    flooded = water.HasScriptTriggered() || (wet && !water.IsTouchingWater());
  }
  fw.input->SetAxis("Vertical_TouchInput", 0);
  ASSERT_TRUE(wet) << "drove off the end into the sea";
  EXPECT_LE(wetSpeed, 5.01f) << "slowed to wading speed";
  ASSERT_TRUE(flooded);

  // Back on the shore road by the pier, at rest, dry.
  const Vector3 local = map->InverseTransformPoint(car->transform()->position());
  EXPECT_NEAR(local.x, 120, 3);
  EXPECT_NEAR(local.z, 10, 3);
  StepSeconds(2);
  EXPECT_FALSE(water.IsTouchingWater());
  EXPECT_FLOAT_EQ(vehicle->myBody->drag(), 0);
  EXPECT_LT(vehicle->myBody->velocity().magnitude(), 2);
}

}  // namespace
