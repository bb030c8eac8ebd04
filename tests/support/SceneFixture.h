#pragma once
// A test fixture around one Runtime: builds a scene with the game's builders, steps frames of a
// fixed frame time, moves real time on its own, and reads the log.
//
//   class MyTest : public zindle::test::SceneFixture {};
//   TEST_F(MyTest, Spawns) {
//     Build([](engine::Scene& s) { s.CreateObject("spawner")->AddComponent<Spawner>(); });
//     Step(10);
//     EXPECT_TRUE(log.Contains("spawned"));
//   }

#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/worlds/Worlds.h"
#include "tests/support/LogCapture.h"

namespace zindle::test {

class SceneFixture : public ::testing::Test {
 protected:
  // The worlds come before any scene, as in the program, so the colliders a test builds find theirs.
  SceneFixture() { engine::AttachWorlds(runtime); }

  /// Frame time of Step(): 1/60 s unless a test changes it.
  double frameTime = 1.0 / 60.0;

  engine::Runtime runtime;
  LogCapture log;

  engine::Scene& scene() { return runtime.scene(); }
  void Build(const std::function<void(engine::Scene&)>& builder) { runtime.Build(builder); }
  /// Runs `frames` frames of `frameTime` real seconds.
  void Step(int frames = 1) { runtime.Frames(frames, frameTime); }
  /// Runs frames until at least `seconds` of real time have passed.
  void StepSeconds(double seconds) {
    int frames = static_cast<int>(seconds / frameTime + 0.999999);
    Step(frames < 1 ? 1 : frames);
  }
  /// The scene goes before the test's own members, which its OnDestroy callbacks may use.
  void TearDown() override { runtime.scene().Clear(); }
  /// Real time passes without a frame.
  void AdvanceRealtime(double seconds) { runtime.AdvanceRealtime(seconds); }
};

}  // namespace zindle::test
