#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "tests/game/vehicles/physics/VehicleRig.h"

using namespace engine;
using Tandrel::VehicleController;

namespace zindle::test {
namespace {

class VehicleControllerTest : public VehicleRigFixture {
 protected:
  /// Settles the car on its wheels with the brake on.
  void Settle() {
    Inputs(0, 1);
    StepSeconds(1.0);
    ASSERT_EQ(controller->groundedWheels, 4);
  }

  /// One physics step of the controller alone at body velocity `v` (m/s, vehicle axes).
  void StepAt(const Vector3& v) {
    body->SetVelocity(body->rotation() * v);
    body->SetAngularVelocity(Vector3::zero);
    controller->PublicFixedUpdate();
  }

  static bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
  static bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};

// The whole drive as a player sees it, stepped the way the game's suspension component steps it.
TEST_F(VehicleControllerTest, AcceleratesBrakesToAStopAndStaysStill) {
  CarSpec spec;
  spec.roadTiles = 3;
  Car(spec, [](VehicleController& c) { c.maxDriveForce = 3000; });
  StepSeconds(1.0);
  ASSERT_FALSE(controller->enabled());  // switched off by the stepper, driven through its hooks
  ASSERT_EQ(controller->groundedWheels, 4);

  Inputs(1);
  StepSeconds(4.0);
  EXPECT_GT(controller->speed(), 10.0f);  // 0-36 km/h in 4 s
  StepSeconds(16.0);
  EXPECT_GT(controller->speed(), 0.85f * controller->maxSpeedForward);
  EXPECT_LT(controller->speed(), controller->maxSpeedForward);
  EXPECT_NEAR(body->position().x, 0.0f, 0.5f);  // straight on a flat road

  Inputs(0, 1);
  const float brakeStart = body->position().z;
  StepSeconds(6.0);
  EXPECT_NEAR(controller->speed(), 0.0f, 0.05f);
  // A small car stops from 90 km/h in well under 50 m.
  EXPECT_LT(body->position().z - brakeStart, 50.0f);

  const Vector3 rest = body->position();
  StepSeconds(10.0);
  EXPECT_LT((body->position() - rest).magnitude(), 0.01f);
}

TEST_F(VehicleControllerTest, DriveForceFallsToZeroAtTopSpeedAndOpposesAboveIt) {
  // Grip high enough that the tyre passes the whole drive force on.
  Car(CarSpec(), [](VehicleController& c) {
    c.defaultGroundGrip = 20;
    c.maxDriveForce = 2000;
  });
  Settle();
  const float top = controller->maxSpeedForward;
  const float back = controller->maxSpeedReverse;
  struct Row {
    float speed, throttle, force;
    const char* what;
  };
  const Row rows[] = {
      {0.0f, 1, 2000, "at rest: the full force"},
      {0.5f * top, 1, 1000, "default curve: linear fall-off"},
      {top, 1, 0, "at top speed: none"},
      {1.5f * top, 1, -1000, "above top speed: against the motion"},
      {2.0f * top, 1, -2000, "twice top speed: the full force against it"},
      {3.0f * top, 1, -2000, "further up: capped at the full force"},
      {0.5f * top, -1, -2000, "reverse input rolling forward: not limited by the curve"},
      {1.5f * top, -1, -2000, "reverse input above top speed: adds up, capped"},
      {-0.5f * back, -1, -1000, "reversing at half the reverse top speed"},
      {-1.5f * back, -1, 1000, "above reverse top speed: against the motion"},
  };
  for (const Row& row : rows) {
    Inputs(row.throttle);
    StepAt(Vector3(0, 0, row.speed));
    for (int rear : {2, 3}) EXPECT_NEAR(wheel(rear).tireForce.y, row.force, 2.0f) << row.what;
    EXPECT_FALSE(wheel(2).isBraking) << row.what;
  }
}

TEST_F(VehicleControllerTest, WheelWithBrakeAndHandbrakeTakesTheHandbrakeSettingsWhenEqual) {
  // A brake force no tyre can pass, so the wheel locks as far as its slip settings let it:
  // brake slip 2 m/s, handbrake slip 10 m/s.
  Car(CarSpec(), [](VehicleController& c) {
    c.maxBrakeForce = 1e6f;
    for (VehicleController::Wheel& w : c.wheels) w.handbrake = true;
  });
  Settle();
  struct Row {
    float brake, handbrake;
    VehicleController::BrakeMode mode;
    float slip;  // wheel surface speed minus ground speed, m/s
    const char* what;
  };
  const auto kSlip = VehicleController::BrakeMode::Slip;
  const auto kRatio = VehicleController::BrakeMode::Ratio;
  const Row rows[] = {
      {1, 0, kSlip, -2, "brake alone: brake slip"},
      {1, 1, kSlip, -10, "both equal: handbrake slip"},
      {0.5f, 1, kSlip, -10, "handbrake harder: handbrake slip"},
      {1, 0.5f, kSlip, -2, "brake harder: brake slip"},
      {1, 0, kRatio, -5, "ratio mode: a quarter of the 20 m/s rolling speed"},
  };
  for (const Row& row : rows) {
    controller->brakeMode = row.mode;
    controller->maxBrakeRatio = 0.25f;
    Inputs(0, row.brake, 0, row.handbrake);
    StepAt(Vector3(0, 0, 20));
    const auto& w = wheel(0);
    EXPECT_TRUE(w.isBraking) << row.what;
    EXPECT_NEAR(w.angularVelocity * w.collider->radius - w.localVelocity.y, row.slip, 0.05f) << row.what;
  }
}

TEST_F(VehicleControllerTest, SteeringLimitFollowsSpeedAndSpeedAngle) {
  Car();
  Settle();
  const float twenty = 20.0f * Mathf::Deg2Rad;
  struct Row {
    Vector3 velocity;
    bool limit;
    float ratio;
    bool assist;
    float steer;
    float angle;
    const char* what;
  };
  const Row rows[] = {
      {{0, 0, 0.05f}, true, 0.5f, true, 1, 35, "creeping forward: the arcsine term is 90, capped"},
      {{0, 0, -5}, true, 0.5f, true, 1, 35, "reversing: |speed angle| (180) capped"},
      {{0, 0, 20}, true, 0.5f, true, 1, 17.4576f, "asin(3 / (20 * 0.5))"},
      {{0, 0, 20}, true, 1.0f, true, 1, 8.6269f, "asin(3 / 20)"},
      {{0, 0, 20}, false, 0.5f, true, 1, 35, "no limit"},
      {{20 * std::sin(twenty), 0, 20 * std::cos(twenty)}, true, 0.5f, false, 1, 20,
       "sliding 20 degrees: the limit rises to the speed angle"},
      {{20 * std::sin(twenty), 0, 20 * std::cos(twenty)}, false, 0.5f, true, 0, 10,
       "assist: speed angle x ratio, into the slide"},
  };
  for (const Row& row : rows) {
    controller->steeringLimit = row.limit;
    controller->steeringLimitRatio = row.ratio;
    controller->steeringAssist = row.assist;
    Inputs(0, 0, row.steer);
    StepAt(row.velocity);
    controller->PublicUpdate();
    EXPECT_NEAR(controller->steerAngle(), row.angle, 0.01f) << row.what;
  }
}

// The rig force is what holds a braked car on a slope; without brakes it rolls.
TEST_F(VehicleControllerTest, BrakedCarHoldsOnASlopeAndItsWheelsMaySleep) {
  CarSpec spec;
  spec.roadTilt = Quaternion::Euler(-8, 0, 0);  // nose uphill
  Car(spec);
  Inputs(0, 1);
  StepSeconds(3.0);
  const Vector3 held = body->position();
  StepSeconds(5.0);
  EXPECT_LT((body->position() - held).magnitude(), 0.01f);
  float uphill = 0;
  for (int i = 0; i < 4; ++i) {
    uphill += wheel(i).tireForce.y;
    EXPECT_EQ(wheel(i).collider->motorTorque(), 0.0f) << i;
  }
  if (!body->IsSleeping()) {
    const float pull = body->mass() * 9.81f * std::sin(8.0f * Mathf::Deg2Rad);
    EXPECT_NEAR(uphill, pull, 0.1f * pull);
  }

  Inputs(0, 0);
  StepSeconds(3.0);
  EXPECT_LT(controller->speed(), -0.5f);
  for (int i = 0; i < 4; ++i) EXPECT_GT(wheel(i).collider->motorTorque(), 0.0f) << i;
}

// A grounded wheel without load or grip has no friction circle, and without gravity there is no
// weight to read the carried mass from: none of it may turn into a NaN.
TEST_F(VehicleControllerTest, NoLoadNoGripOrNoGravityGiveFiniteForces) {
  struct Case {
    const char* what;
    bool gravity;
    float grip;
    float spring;
    float startHeight;
  };
  const Case cases[] = {
      {"no grip", true, 0.0f, 40000.0f, 0.45f},
      {"no load: no gravity, no spring", false, 1.0f, 0.0f, 0.40f},
      {"no gravity, springs compressed", false, 1.0f, 40000.0f, 0.36f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime.scene().Clear();
    log.Clear();
    CarSpec spec;
    spec.spring.spring = c.spring;
    spec.spring.damper = c.spring > 0 ? 4000.0f : 0.0f;
    spec.startHeight = c.startHeight;
    Physics::SetGravity(c.gravity ? Vector3(0, -9.81f, 0) : Vector3::zero);
    Car(spec, [&](VehicleController& vc) {
      vc.defaultGroundGrip = c.grip;
      vc.computeExtendedTireData = true;
    });
    body->SetVelocity(Vector3(2, 0, 3));
    Inputs(1, 0, 1);
    int groundedSteps = 0;
    for (int f = 0; f < 50; ++f) {
      Step();
      groundedSteps += controller->groundedWheels > 0;
      for (const auto& w : controller->wheelData()) {
        ASSERT_TRUE(Finite(w.localRigForce) && Finite(w.tireForce) && Finite(w.dragForce) && Finite(w.tireSlip) &&
                    std::isfinite(w.angularVelocity) && std::isfinite(w.combinedTireSlip) &&
                    std::isfinite(w.downforceRatio))
            << "frame " << f;
      }
      ASSERT_TRUE(Finite(body->velocity()) && Finite(body->position())) << "frame " << f;
    }
    EXPECT_GT(groundedSteps, 0);
    EXPECT_FALSE(log.Contains("non-finite"));
  }
}

TEST_F(VehicleControllerTest, EnablingWithoutWheelsOrWithAMissingColliderSwitchesOff) {
  Build([](Scene& s) {
    SceneObject* empty = s.CreateObject("empty");
    empty->AddComponent<Rigidbody>();
    empty->AddComponent<VehicleController>();
    SceneObject* broken = s.CreateObject("broken");
    broken->AddComponent<Rigidbody>();
    broken->AddComponent<VehicleController>()->wheels.emplace_back();
  });
  EXPECT_FALSE(scene().Find("empty")->GetComponent<VehicleController>()->enabled());
  EXPECT_FALSE(scene().Find("broken")->GetComponent<VehicleController>()->enabled());
  EXPECT_TRUE(log.Contains("The wheels property is empty. You must configure wheels and WheelColliders first. "
                           "Component is disabled."));
  EXPECT_TRUE(log.Contains("A WheelCollider is missing in the list of wheels for this vehicle: broken"));
}

TEST_F(VehicleControllerTest, ParametricCentreOfMassAndTheFrameWithoutRearWheels) {
  Car(CarSpec(), [](VehicleController& c) {
    c.centerOfMassPosition = 0.25f;
    c.centerOfMassHeightOffset = 0.1f;
  });
  Step();
  EXPECT_NEAR(controller->vehicleFrame().frontPosition, 1.25f, 1e-4f);
  EXPECT_NEAR(controller->vehicleFrame().rearPosition, -1.25f, 1e-4f);
  const Vector3 com = body->centerOfMass();
  EXPECT_NEAR(com.z, -1.25f + 2.5f * 0.25f, 1e-4f);
  EXPECT_NEAR(com.y, 0.1f, 1e-4f);

  // A front pair only: the rear takes the front's values.
  controller->wheels.resize(2);
  controller->OnEnable();
  EXPECT_EQ(controller->wheelData().size(), 2u);
  EXPECT_NEAR(controller->vehicleFrame().rearPosition, controller->vehicleFrame().frontPosition, 1e-6f);
  EXPECT_NEAR(controller->vehicleFrame().rearWidth, 0.75f, 1e-4f);
}

/// Moves a kinematic body along z at a steady speed.
class Conveyor : public Behaviour {
  ENGINE_COMPONENT(Conveyor)

 public:
  float speed = 3.0f;  // m/s
  Conveyor() = default;

 protected:
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    rb->MovePosition(rb->position() + Vector3(0, 0, speed * Time::fixedDeltaTime()));
  }
};

// On moving ground the car's speed and tyre slips are taken against the ground it stands on.
TEST_F(VehicleControllerTest, BrakedCarRidesAMovingPlatformAtRestRelativeToIt) {
  Rigidbody* platform = nullptr;
  CarSpec spec;
  spec.startHeight = 1.45f;
  Car(spec, nullptr, [&](Scene& s) {
    SceneObject* deck = s.CreateObject("deck");
    deck->transform()->SetPosition(Vector3(0, 0.5f, 0));
    deck->AddComponent<BoxCollider>()->SetSize(Vector3(10, 1, 60));
    platform = deck->AddComponent<Rigidbody>();
    platform->SetIsKinematic(true);
    deck->AddComponent<Conveyor>();
  });
  Inputs(0, 1);
  StepSeconds(1.0);
  const float start = body->position().z;
  StepSeconds(3.0);
  EXPECT_EQ(controller->referenceBody(), platform);
  EXPECT_NEAR(controller->speed(), 0.0f, 0.05f);
  EXPECT_NEAR(body->position().z - start, 9.0f, 0.2f);
  EXPECT_NEAR(body->velocity().z, 3.0f, 0.05f);
}

// A copy of a running car carries its original's wheel records until its own enabling step.
TEST_F(VehicleControllerTest, CopyOfARunningCarLeavesTheOriginalAlone) {
  CarSpec spec;
  spec.stepper = false;
  Car(spec);
  Inputs(0, 1);
  StepSeconds(0.5);
  controller->SetEnabled(false);
  auto* copy = scene().Instantiate(controller, nullptr);
  ASSERT_NE(copy, controller);
  copy->throttleInput = 1;
  copy->brakeInput = 0;
  copy->PublicFixedUpdate();
  copy->PublicUpdate();
  // Nothing ran: no drive force was worked out for (and applied through) the original's wheels.
  EXPECT_LT(std::fabs(copy->wheelData()[2].tireForce.y), 100.0f);

  copy->OnEnable();
  ASSERT_EQ(copy->wheelData().size(), 4u);
  EXPECT_EQ(copy->wheelData()[0].collider->sceneObject()->parentObject(), copy->sceneObject());
}

}  // namespace
}  // namespace zindle::test
