// The flight model's step on a bare body: no gravity, no ground, no wheels, so every change of
// velocity is the flight model's own. The controller is there only for its grounded-wheel count,
// which each case sets.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/jobs/GarageManager.h"
#include "game/vehicles/FlightHandler.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleController.h"
#include "tests/support/GameFixture.h"

namespace zindle::test {
namespace {

using engine::Vector3;

class FlightHandlerTest : public GameFixture {
 protected:
  FlightHandlerTest() { frameTime = 0.02; }

  void SetUp() override {
    Build([&](engine::Scene& s) {
      engine::SceneObject* car = s.CreateObject("Car");
      body = car->AddComponent<engine::Rigidbody>();
      body->SetMass(1000);
      body->SetUseGravity(false);
      controller = car->AddComponent<Tandrel::VehicleController>();
      engine::SceneObject* f = s.CreateObject("Flight", car->transform());
      engine::SceneObject* w = s.CreateObject("Wings", f->transform());
      wings = w->AddComponent<WingStateHandler>();
      flight = f->AddComponent<FlightHandler>();
      flight->availableWings = {wings};
    });
    Step(1);
    // The step is driven by hand below; the controller's own step would count the wheels.
    controller->SetEnabled(false);
  }

  /// One physics step of flight with these inputs, from `velocity`.
  void Fly(Vector3 velocity, int grounded, float throttle, float steer = 0, float brake = 0) {
    body->SetRotation(engine::Quaternion::identity);
    body->SetVelocity(velocity);
    body->SetAngularVelocity(Vector3::zero);
    controller->groundedWheels = grounded;
    flight->input_player_x = steer;
    flight->input_player_y = throttle;
    flight->input_handbrake = brake;
    flight->processFlight();
    Step(1);
  }

  engine::Rigidbody* body = nullptr;
  Tandrel::VehicleController* controller = nullptr;
  WingStateHandler* wings = nullptr;
  FlightHandler* flight = nullptr;
};

TEST_F(FlightHandlerTest, LiftComesFromSpeedOnTheGroundAndFromAnyMotionInTheAir) {
  struct Row {
    float forward;  // m/s
    int grounded;
    float lift;
  } rows[] = {
      {8, 4, 0},     // the ground threshold
      {13, 4, 0.5f},
      {18, 4, 1},    // full lift from here
      {40, 2, 1},
      {0.05f, 0, 0},  // in the air the raw sum counts
      {0.2f, 0, 1},
  };
  for (const Row& r : rows) {
    body->SetVelocity({0, 0, r.forward});
    controller->groundedWheels = r.grounded;
    EXPECT_NEAR(flight->LiftFactor(), r.lift, 1e-4f) << r.forward << " m/s, " << r.grounded << " wheels";
  }
}

TEST_F(FlightHandlerTest, UpwardAccelerationGrowsWithForwardSpeedAndStopsAtGravity) {
  struct Row {
    float forward;  // m/s
    float up;       // m/s^2
  } rows[] = {
      {10, 6.4f * 9.8f * 0.1f},
      {100 / 6.4f, 9.8f},  // gravity's worth
      {50, 9.8f},          // capped
      {-10, -6.4f * 9.8f * 0.1f},  // flying backwards pulls down
  };
  for (const Row& r : rows) {
    Fly({0, 0, r.forward}, 0, 0);
    EXPECT_NEAR(body->velocity().y / 0.02f, r.up, 0.02f * std::fabs(r.up)) << r.forward << " m/s";
  }
}

TEST_F(FlightHandlerTest, AirBrakeKeepsSixteenPercentOfThrustAndLetsGoFourTimesFaster) {
  // Held for long in the air, the brake is (almost) full.
  for (int i = 0; i < 600; ++i) Fly({0, 0, 1}, 0, 0, 0, 1);
  const float held = flight->handbrakeValue;
  EXPECT_GT(held, 0.99f);

  // Thrust at a known value: of 5000 m/s^2 x dt, 16 % reaches the body.
  flight->handbrakeValue = 1;
  flight->thrustValue = flight->thrustTarg = 5000;
  Fly({0, 0, 1}, 0, 0, 0, 1);
  const float engine = 1 - 0.05f;  // full lift less the brake's share
  const float expected = 1 * 0.96f + 1000 * 0.02f * engine * 0.02f + 5000 * 0.16f * 0.02f * 0.02f;
  EXPECT_NEAR(body->velocity().z, expected, 2e-3f);

  // A step from 0 held and a step from 1 released: the release moves four times as far.
  flight->handbrakeValue = 0;
  Fly({0, 0, 1}, 0, 0, 0, 1);
  const float rose = flight->handbrakeValue;
  flight->handbrakeValue = 1;
  Fly({0, 0, 1}, 0, 0, 0, 0);
  const float fell = 1 - flight->handbrakeValue;
  EXPECT_NEAR(fell / rose, 4, 1e-3f);

  // On the ground the brake is the wheels' alone.
  flight->handbrakeValue = 0;
  Fly({0, 0, 20}, 4, 0, 0, 1);
  EXPECT_EQ(flight->handbrakeValue, 0);
}

TEST_F(FlightHandlerTest, AimsGlideNoseUpAndBankIntoTheTurn) {
  struct Row {
    int grounded;
    float throttle, steer;
    float pitch, roll;  // degrees aimed at
  } rows[] = {
      {0, 0, 0, -8, 0},     // a gentle nose-up glide
      {0, 0, -1, -8, 12},   // full left banks 12 degrees left
      {0, 1, 1, -30, -12},  // full throttle climbs
      {4, 0, 1, 0, -12},    // on the ground steering only banks
  };
  for (const Row& r : rows) {
    Fly({0, 0, 30}, r.grounded, r.throttle, r.steer);
    EXPECT_NEAR(flight->pitchTargetAngle, r.pitch, 1e-3f) << r.grounded << " " << r.throttle << " " << r.steer;
    EXPECT_NEAR(flight->rollTargetAngle, r.roll, 1e-3f) << r.grounded << " " << r.throttle << " " << r.steer;
  }
  // Small steering never yaws.
  Fly({0, 0, 30}, 0, 0, 0.1f);
  EXPECT_NEAR(body->angularVelocity().y, 0, 1e-4f);
  Fly({0, 0, 30}, 0, 0, 1);
  EXPECT_GT(body->angularVelocity().y, 0) << "positive steering yaws right";
}

TEST_F(FlightHandlerTest, ThrustHalvesOnlyWithFourWheelsDownAndNoThrottle) {
  struct Row {
    int grounded;
    float throttle;
    bool halves;
  } rows[] = {
      {4, 0, true},
      {4, -1, true},
      {4, 1, false},
      {2, 0, false},  // a motorbike never has four wheels down
      {0, 0, false},
  };
  for (const Row& r : rows) {
    flight->thrustValue = 1000;
    flight->thrustTarg = 0;
    Fly({0, 0, 0}, r.grounded, r.throttle);
    const float eased = 1000 - 1000 * 0.02f * 0.88f;
    EXPECT_NEAR(flight->thrustValue, r.halves ? eased * 0.5f : eased, 0.01f) << r.grounded << " " << r.throttle;
    EXPECT_EQ(flight->thrustTarg, r.halves ? 0 : flight->thrustMax) << r.grounded << " " << r.throttle;
  }
}

TEST_F(FlightHandlerTest, NothingActsInTheGarageNorWithoutWingSets) {
  wings->IsWingsDeployed = true;
  GarageManager::inGarage = true;
  body->SetVelocity({0, 0, 30});
  controller->groundedWheels = 0;
  Step(1);
  EXPECT_NEAR(body->velocity().z, 30, 1e-4f);
  EXPECT_FALSE(flight->IsFlying);

  // Out of the garage, in the air with the wings out, it flies.
  GarageManager::inGarage = false;
  Step(1);
  EXPECT_TRUE(flight->IsFlying);

  // No sets: no wings chosen and no flight, and the shared choice is left alone.
  FlightHandler::selectedWing = 2;
  flight->isMenuVehicle = true;
  flight->availableWings.clear();
  flight->UpdateWings();
  EXPECT_FALSE(flight->myWings);
  Step(1);
  EXPECT_FALSE(flight->IsFlying);
  // A display vehicle with fewer sets shows its first and keeps the player's choice.
  flight->availableWings = {wings};
  flight->UpdateWings();
  EXPECT_EQ(flight->myWings.get(), wings);
  EXPECT_EQ(FlightHandler::selectedWing, 2);
}

}  // namespace
}  // namespace zindle::test
