// The maps of the default scene collide where they are drawn: ground, roads and buildings.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Program.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/Terrain.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/world/TrafficLaneManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/LogCapture.h"

namespace {

// Starts the default scene (or the one `build` builds) and enters map `map` as the player would.
void EnterMap(engine::Runtime& runtime, int map, void (*build)(engine::Scene&) = zindle::app::BuildStartScene) {
  runtime.Build(build);
  auto* game = runtime.scene().FindObjectOfType<GameManager>();
  auto* screens = runtime.scene().FindObjectOfType<ScreenManager>();
  ASSERT_TRUE(game && screens);
  runtime.Frames(5, 1.0 / 60);
  game->StartGameMap(map);
  for (int i = 0; i < 600 && !screens->IsIngame(); ++i) runtime.Frame(1.0 / 60);
  ASSERT_TRUE(screens->IsIngame());
}

struct Probe {
  const char* what;
  int map;
  float x, z;        // map-local, m
  const char* hits;  // name of the collider's object
  float minY, maxY;  // where the ray meets it, m
};

TEST(Maps, RaysDownMeetGroundRoadsAndBuildingsOfTheMapInPlay) {
  content::TerrainSettings coastGround;
  coastGround.seaSide = 160;
  coastGround.hillHeight = 24;
  const float hill = content::TerrainHeight(content::TerrainSettings{}, 380, 380);
  const float shore = content::TerrainHeight(coastGround, 300, -300);
  const Probe probes[] = {
      {"city main street", 0, 0, 50, "Roads", 0.03f, 0.1f},
      {"city main street at its north end", 0, 0, 328, "Roads", 0.03f, 0.1f},
      {"city cross street at its east end", 0, 328, 100, "Roads", 0.03f, 0.1f},
      {"city building by the centre", 0, 31, 31, "Buildings", 8, 80},
      {"city hills past the streets", 0, 380, 380, "TerrainCollider", hill - 0.5f, hill + 0.5f},
      {"coast shore road", 1, 120, 10, "Roads", 0.03f, 0.1f},
      {"coast shore road at its south end", 1, 120, -318, "Roads", 0.03f, 0.1f},
      {"coast slope under the sea", 1, 300, -300, "TerrainCollider", shore - 0.5f, shore + 0.5f},
  };
  for (int map = 0; map < 2; ++map) {
    zindle::test::GameRuntime runtime;
    EnterMap(runtime, map);
    const float offsetX = map * 2000.0f;  // the coast root sits 2 km east of the city's
    for (const Probe& p : probes) {
      if (p.map != map) continue;
      engine::RaycastHit hit;
      ASSERT_TRUE(engine::Physics::Raycast({p.x + offsetX, 200, p.z}, {0, -1, 0}, hit, 400)) << p.what;
      EXPECT_EQ(hit.collider->sceneObject()->name(), p.hits) << p.what;
      EXPECT_GE(hit.point.y, p.minY) << p.what;
      EXPECT_LE(hit.point.y, p.maxY) << p.what;
    }
    // The other map's colliders are out of the world while it is inactive.
    const float otherX = (1 - map) * 2000.0f;
    EXPECT_FALSE(engine::Physics::Raycast({otherX, 200, 50}, {0, -1, 0}, 400)) << "map " << map;
  }
}

// A body dropped on the street comes to rest on it rather than falling through the world.
TEST(Maps, ABodyDroppedOnTheStreetRestsOnIt) {
  zindle::test::GameRuntime runtime;
  EnterMap(runtime, 0);
  engine::SceneObject* crate = runtime.scene().CreateObject("Crate");
  crate->transform()->SetPosition({0, 3, 50});
  crate->AddComponent<engine::BoxCollider>();
  crate->AddComponent<engine::Rigidbody>();
  runtime.Frames(180, 1.0 / 60);
  EXPECT_NEAR(crate->transform()->position().y, 0.56f, 0.05f);
}

// Leaving a map for the menu and entering the other one replaces the player's vehicle between
// two physics steps; nothing of the first map's vehicle or ground may be reached afterwards.
TEST(Maps, TheCityThenTheMenuThenTheCoastPlaysOn) {
  zindle::test::GameRuntime runtime;
  EnterMap(runtime, 0);
  runtime.Frames(120, 1.0 / 60);
  auto* game = runtime.scene().FindObjectOfType<GameManager>();
  auto* screens = runtime.scene().FindObjectOfType<ScreenManager>();
  game->GoMainMenu();
  runtime.Frames(60, 1.0 / 60);
  ASSERT_FALSE(screens->IsIngame());
  game->StartGameMap(1);
  for (int i = 0; i < 600 && !screens->IsIngame(); ++i) runtime.Frame(1.0 / 60);
  ASSERT_TRUE(screens->IsIngame());
  runtime.Frames(120, 1.0 / 60);
}

// The bare start scene, which the app benchmark measures the city's own frame on, plays the city
// with its ground, roads and buildings and nothing living on it: no vehicle (the player's spawn
// says so), no traffic.
TEST(Maps, TheBareStartScenePlaysTheCityWithoutVehiclesOrTraffic) {
  zindle::test::GameRuntime runtime;
  zindle::test::LogCapture log;
  EnterMap(runtime, 0, zindle::app::BuildBareStartScene);
  runtime.Frames(60, 1.0 / 60);
  EXPECT_TRUE(engine::Physics::Raycast({0, 200, 50}, {0, -1, 0}, 400));
  auto* traffic = runtime.scene().FindObjectOfType<TrafficLaneManager>(true);
  ASSERT_NE(traffic, nullptr);  // the framework's manager, with no network and no cars
  EXPECT_EQ(traffic->MapCount(), 0);
  EXPECT_TRUE(traffic->CarObjects.empty());
  EXPECT_TRUE(runtime.scene().FindObjectsOfType<VehicleHandler>(true).empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no roster entry 0 to spawn"));
}

}  // namespace
