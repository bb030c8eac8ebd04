// The program's start scene as the GL renderer draws it: each map entered through the game
// manager shows its sky, ground, roads and sea.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Program.h"
#include "engine/core/Runtime.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "tests/engine/render/gl/RendererFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using namespace zindle::test;

// The renderer's fixture, run as a test run of the game (state reset, a store attached).
class StartSceneTest : public RendererTest {
 public:
  void SetUp() override {
    StartGameRun(runtime);
    RendererTest::SetUp();
  }
  void TearDown() override { EndGameRun(runtime); }
};

// Starts the default scene, enters map `map` through the game manager and draws the first
// in-game frame.
engine::RgbaImage EnterMap(StartSceneTest& t, int map) {
  t.runtime.Build(zindle::app::BuildStartScene);
  auto* game = t.runtime.scene().FindObjectOfType<GameManager>();
  auto* screens = t.runtime.scene().FindObjectOfType<ScreenManager>();
  if (!game || !screens) {
    ADD_FAILURE() << "no game manager or screen manager";
    return {};
  }
  t.runtime.Frames(5, 1.0 / 60);
  game->StartGameMap(map);
  for (int i = 0; i < 600 && !screens->IsIngame(); ++i) t.runtime.Frame(1.0 / 60);
  EXPECT_TRUE(screens->IsIngame());
  return t.Capture();
}

TEST_F(StartSceneTest, EnteringTheCityShowsSkyGroundAndRoads) {
  engine::RgbaImage image = EnterMap(*this, 0);
  double sky = Share(image, [](Rgb p) { return Near(p, {135, 189, 237}, 10); });
  double grass = Share(image, [](Rgb p) { return p.g > p.r + 25 && p.g > p.b + 25; });
  double road = Share(image, [](Rgb p) { return p.r >= 40 && p.r <= 85 && std::abs(p.r - p.g) < 8 && std::abs(p.g - p.b) < 12; });
  EXPECT_GT(sky, 0.03) << "sky";
  EXPECT_GT(grass, 0.02) << "ground";
  EXPECT_GT(road, 0.02) << "road";
}

TEST_F(StartSceneTest, EnteringTheCoastShowsSkyGroundRoadsAndSea) {
  engine::RgbaImage image = EnterMap(*this, 1);
  double sky = Share(image, [](Rgb p) { return Near(p, {135, 189, 237}, 10); });
  double grass = Share(image, [](Rgb p) { return p.g > p.r + 25 && p.g > p.b + 25; });
  double road = Share(image, [](Rgb p) { return p.r >= 40 && p.r <= 85 && std::abs(p.r - p.g) < 8 && std::abs(p.g - p.b) < 12; });
  double sea = Share(image, [](Rgb p) { return p.b > p.g + 30 && p.g > p.r + 30 && p.r < 60; });
  EXPECT_GT(sky, 0.03) << "sky";
  EXPECT_GT(grass, 0.02) << "ground";
  EXPECT_GT(road, 0.01) << "road";
  EXPECT_GT(sea, 0.02) << "sea";
}

}  // namespace
