/*
 * Drives a car along x into boxes of water and checks what the water does to it: the cut in speed
 * at entry, the flooding of the engine and the release on leaving. Each test builds its volumes
 * first, then places the car with a velocity and steps until contact. The state is read from the
 * water handler and the body, the flooding from the recorded garage call.
 */
#include <gtest/gtest.h>

#include "engine/math/Vector3.h"
#include "tests/game/vehicles/HazardRig.h"

using engine::Vector3;

namespace zindle::test {
namespace {

class WaterTest : public HazardRig {
 protected:
  /// Steps until the car is in the water; false after `frames`.
  bool StepUntilWet(int frames = 200) {
    // Contact is tested before each step, so a car already wet takes none; the read after the loop
    // catches contact made by the last one.
    for (int i = 0; i < frames && !water->IsTouchingWater(); ++i) Step(1);
    return water->IsTouchingWater();
  }
};

TEST_F(WaterTest, EntrySlowsToWadingSpeedInTheSameDirection) {
  struct Case {
    Vector3 velocity;
    float speedAfter;
    const char* why;
  };
  // The second row has length 20 (256 + 144 = 400), so a cap of 5 scales it to (4, -3).
  const Case cases[] = {
      {{20, 0, 0}, 5, "20 m/s becomes 5"},
      {{16, -12, 0}, 5, "a fall in at an angle keeps its angle"},
      {{3, 0, 0}, 3, "3 m/s is kept"},
  };
  BuildScene([&](engine::Scene& s) { Water(s, 10, 60); });
  for (const Case& c : cases) {
    Place({0, 0, 0}, c.velocity);
    ASSERT_TRUE(StepUntilWet()) << c.why;
    EXPECT_NEAR(body->velocity().magnitude(), c.speedAfter, 1e-3f) << c.why;
    EXPECT_GT(Vector3::Dot(body->velocity().normalized(), c.velocity.normalized()), 0.9999f) << c.why;
    // Contact left over from this row would end the next StepUntilWet before the car had moved.
    water->VehicleResetWaterState();
  }
}

TEST_F(WaterTest, TheEngineFloodsAfterHalfASecondOfPlayOncePerImmersion) {
  BuildScene([&](engine::Scene& s) { Water(s, 10, 60); });
  // Paused: no drag and no progress; the entry's cap and splash come all the same.
  fw.screens->SetScreen(ScreenManager::ScreenType::Pause);
  Place({8, 0, 0}, {9, 0, 0});
  ASSERT_TRUE(StepUntilWet());
  EXPECT_NEAR(body->velocity().magnitude(), 5, 1e-3f);
  StepSeconds(2);
  EXPECT_FLOAT_EQ(water->EngineHydroLockPercent, 0);
  EXPECT_FLOAT_EQ(body->drag(), 0);
  EXPECT_FALSE(calls.Has("Garage.FlipButton"));

  Play();
  // 0.4 s and then 0.2 s more put the checks on either side of the half second.
  StepSeconds(0.4);
  EXPECT_FLOAT_EQ(body->drag(), 2);
  EXPECT_FLOAT_EQ(body->angularDrag(), 1.5f);
  EXPECT_FALSE(calls.Has("Garage.FlipButton")) << "not yet half a second";
  StepSeconds(0.2);
  EXPECT_TRUE(water->HasScriptTriggered());
  StepSeconds(3);
  EXPECT_EQ(calls.Count("Garage.FlipButton"), 1) << "once, however long it stays";
  EXPECT_FLOAT_EQ(body->drag(), 2) << "the drag stays while flooded";
}

TEST_F(WaterTest, OverlappingVolumesHoldTheVehicleUntilItLeavesTheLast) {
  BuildScene([&](engine::Scene& s) {
    Water(s, 10, 30);
    Water(s, 25, 45);
  });
  fw.screens->SetScreen(ScreenManager::ScreenType::Menu);  // no flooding: only the state
  Place({5, 0, 0}, {10, 0, 0});
  ASSERT_TRUE(StepUntilWet());
  // Values other than 0, so that the zeros after the exit prove a write.
  body->SetDrag(3);
  body->SetAngularDrag(4);
  // Past the end of the first volume (x = 30 plus the car's half length), inside the second.
  while (car->transform()->position().x < 36) {
    // Renewed at each step, because the loop ends only by position and the entry cap would
    // otherwise slow the car.
    body->SetVelocity({10, 0, 0});
    Step(1);
  }
  EXPECT_TRUE(water->IsTouchingWater()) << "still in the second volume";
  while (car->transform()->position().x < 52) {
    body->SetVelocity({10, 0, 0});
    Step(1);
  }
  EXPECT_FALSE(water->IsTouchingWater());
  EXPECT_FLOAT_EQ(body->drag(), 0) << "leaving sets drag to 0 whatever it was";
  EXPECT_FLOAT_EQ(body->angularDrag(), 0);

  // A new entry starts from nothing.
  Place({5, 0, 0}, {10, 0, 0});
  ASSERT_TRUE(StepUntilWet());
  EXPECT_FLOAT_EQ(water->EngineHydroLockPercent, 0);
}

}  // namespace
}  // namespace zindle::test
