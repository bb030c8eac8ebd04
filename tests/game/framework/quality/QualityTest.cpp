// Quality switch, frame-rate watch, terrain detail and per-layer cull distances.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Terrain.h"
#include "engine/ui/UILabel.h"
#include "game/controls/CameraManager.h"
#include "game/framework/quality/AverageFramerate.h"
#include "game/framework/quality/DisableFoliage.h"
#include "game/framework/quality/LimitRenderDistance.h"
#include "game/framework/quality/QualityThingie.h"
#include "game/world/CObjectManager.h"
#include "tests/support/GameFixture.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// Runs the quality switch, the frame-rate watch and the per-camera cull limits inside small scenes
// built for each test. Components are added in Build, frames are advanced with Step, and results
// are read from the log, the runtime's target frame rate and the components themselves. The static
// flags lowQuality and forceLow tie the parts together: the graphics tier, a test or a low
// measured average can turn quality low, and the dispatch then passes that on to camera, foliage
// and fence colliders.
class QualityTest : public zindle::test::GameFixture {
 protected:
  Ref<QualityThingie> quality;
  Ref<CameraManager> camera;
  Ref<engine::Terrain> terrain;
  Ref<SceneObject> bushes;

  void BuildScene() {
    Build([&](engine::Scene& s) {
      quality = s.CreateObject("Quality")->AddComponent<QualityThingie>();
      camera = s.CreateObject("Camera")->AddComponent<CameraManager>();
      SceneObject* ground = s.CreateObject("Terrain");
      terrain = ground->AddComponent<engine::Terrain>();
      ground->AddComponent<DisableFoliage>();
      // The bushes must be created after the terrain, because the forced-low test relies on their
      // DisableFoliage being the last one started.
      bushes = s.CreateObject("Bushes");
      bushes->AddComponent<DisableFoliage>();
    });
  }
};

TEST_F(QualityTest, LowestTierStartsLowOnTheFirstFrame) {
  engine::QualitySettings::SetGraphicsTier(0);
  // The flag already reads true before any scene exists, so it follows the tier without a
  // QualityThingie having run.
  EXPECT_TRUE(QualityThingie::lowQuality);
  BuildScene();
  Step(1);
  EXPECT_EQ(log.Count("Dispatched Quality? True"), 1);
  EXPECT_TRUE(CObjectManager::deletedFenceColliders);
  EXPECT_EQ(runtime.targetFrameRate, 25);  // half of 1 / 0.02 s
  EXPECT_TRUE(camera->UseFixedUpdate);
  EXPECT_EQ(terrain->detailObjectDensity, 0);
  EXPECT_EQ(terrain->detailObjectDistance, 0);
  EXPECT_EQ(terrain->basemapDistance, 130);
  EXPECT_FALSE(bushes->activeSelf());
  // Five more frames add no second dispatch: one is logged when the state is first seen or
  // changes, not in each frame.
  Step(5);
  EXPECT_EQ(log.Count("Dispatched Quality?"), 1);
}

TEST_F(QualityTest, NormalFirstThenLowOnceForced) {
  BuildScene();
  Step(1);
  EXPECT_EQ(log.Count("Dispatched Quality? False"), 1);
  EXPECT_EQ(runtime.targetFrameRate, 60);
  EXPECT_TRUE(camera->UseFixedUpdate);
  EXPECT_FALSE(CObjectManager::deletedFenceColliders);
  EXPECT_EQ(terrain->detailObjectDensity, 1);
  EXPECT_TRUE(bushes->activeSelf());

  // The cap follows the physics rate.
  engine::Time::SetFixedDeltaTime(0.025f);
  // The new physics step is set before the force, so the dispatch computes its cap from it: 1 /
  // 0.025 s is 40, and half of that is 20.
  QualityThingie::forceLow = true;
  Step(3);
  EXPECT_EQ(log.Count("Dispatched Quality? True"), 1);
  EXPECT_EQ(runtime.targetFrameRate, 20);
  EXPECT_TRUE(CObjectManager::deletedFenceColliders);
  // The instance is the last one started: the bushes were built after the terrain.
  EXPECT_FALSE(bushes->activeSelf());
}

// A missing camera manager or foliage component costs a warning each, but the frame-rate cap is
// still applied.
TEST_F(QualityTest, DispatchWithoutItsManagersIsSkippedWithAWarning) {
  Build([&](engine::Scene& s) { s.CreateObject("Quality")->AddComponent<QualityThingie>(); });
  QualityThingie::forceLow = true;
  Step(1);
  EXPECT_TRUE(log.Contains("Dispatched Quality? True"));
  EXPECT_TRUE(log.Contains("no DisableFoliage"));
  EXPECT_TRUE(log.Contains("no CameraManager"));
  EXPECT_EQ(runtime.targetFrameRate, 25);
}

class FramerateTest : public zindle::test::GameFixture {
 protected:
  Ref<AverageFramerate> watch;
  void BuildWatch() {
    Build([&](engine::Scene& s) { watch = s.CreateObject("Fps")->AddComponent<AverageFramerate>(); });
  }
};

TEST_F(FramerateTest, LowAverageForcesLowQualityOnceEightSecondsAreCounted) {
  struct Row {
    double fps;
    double seconds;
    bool low;
  };
  const Row rows[] = {
      {34, 10, true},     // below the minimum
      {35, 10, false},    // at the minimum
      {34.6, 10, true},   // 34 whole frames in each second
      {35.4, 10, false},
      {20, 7.5, false},   // 7 seconds recorded: not checked yet
      {20, 8.5, true},    // the 8th second is recorded
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.fps) + " fps for " + std::to_string(r.seconds) + " s");
    zindle::test::GameRuntime local;
    Ref<AverageFramerate> w;
    local.Build([&](engine::Scene& s) { w = s.CreateObject("Fps")->AddComponent<AverageFramerate>(); });
    // The cast drops a partial frame: 7.5 s at 20 fps is 150 frames and 8.5 s is 170, which puts
    // the two short rows on either side of the eighth recorded second.
    local.Frames(static_cast<int>(r.seconds * r.fps), 1.0 / r.fps);
    // Low and normal rows alternate and the loop never clears the flag itself, so each new
    // GameRuntime has to start with it off.
    EXPECT_EQ(static_cast<bool>(QualityThingie::lowQuality), r.low);
    // Rows of ten seconds still keep at most five entries, so the list is a sliding window and not
    // the whole history.
    EXPECT_LE(w->framerateList.size(), 5u);
  }
}

TEST_F(FramerateTest, EachSecondHoldsTheFramesInsideIt) {
  BuildWatch();
  frameTime = 1.0 / 34;
  // Three seconds are 102 frames; the 103rd carries the clock past the third boundary so that
  // second is recorded.
  Step(34 * 3 + 1);
  ASSERT_EQ(watch->framerateList.size(), 3u);
  for (int frames : watch->framerateList) EXPECT_EQ(frames, 34);
  EXPECT_EQ(watch->numSecondsCounted, 3);
}

TEST_F(FramerateTest, AverageDividesByTheSecondsRecorded) {
  BuildWatch();
  EXPECT_EQ(watch->getAverageFramerate(), 0);  // nothing recorded: divided by 1
  watch->framerateList = {30, 61};
  // (30 + 61) / 2 is 45.5, where integer division would give 45.
  EXPECT_FLOAT_EQ(watch->getAverageFramerate(), 45.5f);
}

TEST_F(FramerateTest, LabelShowsTheAverageUntilItIsHidden) {
  Ref<engine::UILabel> label;
  Build([&](engine::Scene& s) {
    label = s.CreateObject("FpsLabel")->AddComponent<engine::UILabel>();
    watch = s.CreateObject("Fps")->AddComponent<AverageFramerate>();
    watch->drawLabel = label;
  });
  frameTime = 1.0 / 60;
  Step(60 * 2 + 1);
  EXPECT_EQ(label->text(), "FPS: 60");
  label->sceneObject()->SetActive(false);
  Step(1);
  EXPECT_FALSE(watch->drawLabel);
  // Forgotten for good: showing it again does not bring the updates back.
  label->sceneObject()->SetActive(true);
  label->SetText("x");
  // 61 frames complete another second, so a label still in use would have had its marker text
  // overwritten.
  Step(61);
  EXPECT_EQ(label->text(), "x");
}

class RenderDistanceTest : public zindle::test::GameFixture {
 protected:
  static constexpr int kLayer = 27;
  RenderDistanceTest() { engine::Layers::SetName(kLayer, "Buildings"); }
  // Layer names are set through a static call and not on this test's runtime, so the name is taken
  // back for later tests.
  ~RenderDistanceTest() override { engine::Layers::SetName(kLayer, ""); }
};

TEST_F(RenderDistanceTest, RowsSetTheirLayersAndTheRestUseTheFarPlane) {
  Ref<engine::Camera> camera;
  Build([&](engine::Scene& s) {
    SceneObject* eye = s.CreateObject("Eye");
    camera = eye->AddComponent<engine::Camera>();
    camera->farClipPlane = 1000;
    auto* limit = eye->AddComponent<LimitRenderDistance>();
    limit->RenderLimitData = {{"Buildings", 300}, {"NoSuchLayer", 50}};
    // This object has no camera, which must end in a logged error naming the object.
    s.CreateObject("Stray")->AddComponent<LimitRenderDistance>();
  });
  EXPECT_TRUE(camera->WithinCullDistance({0, 0, 290}, kLayer));
  EXPECT_FALSE(camera->WithinCullDistance({0, 0, 310}, kLayer));
  // Layer 0 has no row, so its limit is the far plane at 1000 and 990 is still inside.
  EXPECT_TRUE(camera->WithinCullDistance({0, 0, 990}, 0));
  EXPECT_EQ(camera->layerCullDistances[kLayer], 300);
  int set = 0;
  for (float d : camera->layerCullDistances) set += d != 0;
  // One entry is set, for Buildings; the row with the unknown layer name writes nothing, and 0
  // means the far plane applies.
  EXPECT_EQ(set, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Stray: LimitRenderDistance was not attached to a camera!"));
}

}  // namespace
