/*
 * Checks how raw steering, acceleration and handbrake axes become the inputs of a vehicle
 * controller. The first test calls the static rule with plain numbers and needs no scene; the
 * others drive the rig car, where Controls() sets the axes and a Step() is needed before the
 * controller shows the result. Three overriding states, on foot, boarding and in the garage, live
 * in the game manager and in statics.
 */
#include <gtest/gtest.h>

#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/vehicles/physics/VehicleStandardInput.h"
#include "tests/game/vehicles/physics/VehicleRig.h"

using namespace engine;
using Tandrel::VehicleStandardInput;

namespace zindle::test {
namespace {

TEST(VehicleStandardInputRule, SpeedDecidesBetweenThrottleReverseBrakeAndSlide) {
  struct Row {
    float v, s, a, h;
    float throttle, brake, handbrake;
    const char* what;
  };
  // In a slide the handbrake takes over the strength of the reverse input: 12 m/s with steering
  // 0.5 and -0.8 gives handbrake 0.8, not the 0.3 held, and brake 0. At 8 m/s a full reverse input
  // goes to the brake instead.
  const Row rows[] = {
      {0.5f, 0, -1, 0, -1, 0, 0, "rolling forward slowly, reverse: reverses at once"},
      {5, 0, -1, 0, 0, 1, 0, "rolling forward at 5 m/s, reverse: brakes"},
      {12, 0.5f, -1, 0, 0, 0, 1, "12 m/s, reverse with the wheel turned: handbrake slide"},
      {12, 0.05f, -1, 0, 0, 1, 0, "12 m/s, reverse nearly straight: brakes"},
      {8, 0.5f, -1, 0, 0, 1, 0, "below 10 m/s no slide, however far the wheel is turned"},
      {-2, 0, 1, 0, 0, 1, 0, "forward while reversing: brakes, no throttle"},
      {-2, 0, -0.6f, 0, -0.6f, 0, 0, "reverse while reversing: throttle"},
      {-2, 0, 0, 0, 0, 0.1f, 0, "coasting backwards: light brake"},
      {15, 0, 0, 0, 0, 0.1f, 0, "coasting forwards: light brake"},
      {15, 0, 0, 0.7f, 0, 0, 0.7f, "coasting with the handbrake: handbrake only"},
      {20, 0, 1, 1, 1, 0, 1, "handbrake while accelerating: both"},
      {5, 0, -1, 0.3f, 0, 1, 0.3f, "braking with the handbrake held"},
      {12, 0.5f, -0.8f, 0.3f, 0, 0, 0.8f, "a slide keeps its own handbrake value"},
  };
  for (const Row& row : rows) {
    const VehicleStandardInput::Inputs in = VehicleStandardInput::Drive(row.v, row.s, row.a, row.h);
    EXPECT_FLOAT_EQ(in.steer, row.s) << row.what;
    EXPECT_FLOAT_EQ(in.throttle, row.throttle) << row.what;
    EXPECT_FLOAT_EQ(in.brake, row.brake) << row.what;
    EXPECT_FLOAT_EQ(in.handbrake, row.handbrake) << row.what;
  }
}

class VehicleStandardInputTest : public VehicleRigFixture {
 protected:
  void SetUp() override {
    Car(CarSpec(), nullptr, [&](Scene& s) {
      input = s.CreateObject("input")->AddComponent<InputManager>();
      input->SetEnabled(false);  // only its getters are used
      game = s.CreateObject("game")->AddComponent<GameManager>();
      game->SetEnabled(false);   // published in Awake; its start-up is not under test
      // Without it the component treats the player as on foot and holds the brakes.
      game->IsInVehicleMode = true;
      stop = s.CreateObject("stop")->AddComponent<ControllerStopTimer>();
      scene().Find("car")->AddComponent<VehicleStandardInput>();
    });
    // The timer is published by hand here; the rig's TearDown() clears the pointer so the next
    // test does not see a dead object.
    ControllerStopTimer::self = stop;
    StepSeconds(0.5);
  }
  void Controls(float steer, float accel, float handbrake = 0) {
    input->SetAxis("Horizontal_TouchInput", steer);
    input->SetAxis("Vertical_TouchInput", accel);
    input->touchHandbrakeValue = handbrake;
  }
  InputManager* input = nullptr;
  GameManager* game = nullptr;
  ControllerStopTimer* stop = nullptr;
};

TEST_F(VehicleStandardInputTest, ReadsTheInputManagerAndTheControllerSpeed) {
  Controls(0.5f, -1);
  // Set along the body's forward axis, so 12 m/s with half steering and full reverse meets the
  // slide case: the handbrake is pulled and the brake stays at 0.
  body->SetVelocity(body->transform()->forward() * 12.0f);
  Step();
  EXPECT_FLOAT_EQ(controller->steerInput, 0.5f);
  EXPECT_FLOAT_EQ(controller->throttleInput, 0.0f);
  EXPECT_FLOAT_EQ(controller->brakeInput, 0.0f);
  EXPECT_FLOAT_EQ(controller->handbrakeInput, 1.0f);
}

TEST_F(VehicleStandardInputTest, HoldsTheVehicleOnFootWhileBoardingAndInTheGarage) {
  Controls(-0.4f, 1);
  Step();
  ASSERT_FLOAT_EQ(controller->throttleInput, 1.0f);

  // On foot: brakes on, no throttle, steering as it was.
  game->IsInVehicleMode = false;
  Controls(0.9f, -1);
  Step();
  EXPECT_FLOAT_EQ(controller->brakeInput, 1.0f);
  EXPECT_FLOAT_EQ(controller->handbrakeInput, 1.0f);
  EXPECT_FLOAT_EQ(controller->steerInput, -0.4f);
  EXPECT_FLOAT_EQ(controller->throttleInput, 0.0f);
  game->IsInVehicleMode = true;

  // A passenger boards: no throttle, steering free.
  ControllerStopTimer::SetStopTime(2);
  // The axes still read 0.9 and -1 from the case before, yet the steering must stay at -0.4 and
  // the reverse input must not reach the throttle.
  Step();
  EXPECT_FLOAT_EQ(controller->throttleInput, 0.0f);
  EXPECT_FLOAT_EQ(controller->brakeInput, 1.0f);
  EXPECT_FLOAT_EQ(controller->handbrakeInput, 1.0f);
  EXPECT_FLOAT_EQ(controller->steerInput, -0.4f);
  ControllerStopTimer::SetStopTime(0);

  // The garage: the wheels stand at 0.14 whatever the player steers.
  GarageManager::inGarage = true;
  // None of the three values equals 0.14, so steering passed through from the axes would be
  // caught.
  for (float steer : {1.0f, -1.0f, 0.0f}) {
    Controls(steer, 1);
    Step();
    EXPECT_FLOAT_EQ(controller->steerInput, 0.14f);
    EXPECT_FLOAT_EQ(controller->throttleInput, 0.0f);
    EXPECT_FLOAT_EQ(controller->brakeInput, 1.0f);
  }
}

}  // namespace
}  // namespace zindle::test
