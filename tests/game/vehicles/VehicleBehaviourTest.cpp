// The behaviour beside the physics controller: the motorbike lean and rider states, the trailer
// hitch's protection from traffic knocks, the suspension shaping that steps the controller, the
// anti-roll bars and the fork that follows the front wheel.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Physics.h"
#include "game/framework/quality/QualityThingie.h"
#include "game/vehicles/CarAntiRollBar.h"
#include "game/vehicles/SuspensionLeech.h"
#include "game/vehicles/WheelMimic.h"
#include "game/vehicles/WingStateHandler.h"
#include "tests/game/vehicles/VehicleScene.h"

namespace zindle::test {
namespace {

using engine::Vector3;

class VehicleBehaviourTest : public VehicleScene {
 protected:
  void TearDown() override {
    QualityThingie::forceLow = false;
    VehicleScene::TearDown();
  }
  /// Spawns roster entry `name` on the road and lets it settle.
  VehicleHandler* Spawn(const std::string& name, float settle = 2) {
    ClearRoad();
    vehicles->SpawnVehicle(Id(name), {0, 0.3f, 0}, engine::Quaternion::identity);
    StepSeconds(settle);
    return active();
  }
  void Steer(float s) { fw.input->SetAxis("Horizontal_TouchInput", s); }
};

TEST_F(VehicleBehaviourTest, ABikeLeansWithSteeringAndSpeedButNotStandingOrReversing) {
  BuildScene();
  VehicleHandler* bike = Spawn("City Scooter");
  engine::Rigidbody* body = bike->myBody.get();
  struct Row {
    float speed, steer, target;  // m/s, input, degrees
  };
  // Full right steering leans right (a negative roll), in proportion to speed up to 10 m/s.
  const Row rows[] = {{5, 1, -6}, {10, 1, -12}, {20, 1, -12}, {20, -0.5f, 6}, {0, 1, 0}, {-3, 1, 0}};
  for (const Row& r : rows) {
    Steer(r.steer);
    body->SetVelocity(body->transform()->forward() * r.speed);
    Step(1);
    EXPECT_NEAR(bike->rollTargetAngle, r.target, 0.2f) << r.speed << " m/s, steering " << r.steer;
  }
  // The visual bike leans on top of the body's roll.
  Steer(0);
  EXPECT_NEAR(bike->fakeBike->transform()->localEulerAngles().z,
              std::fmod(bike->currentRollAngle * bike->fakeBikeAngle + 360.0f, 360.0f), 0.5f);
}

TEST_F(VehicleBehaviourTest, InFlightTheVisualBikeStraightensAndTheBodyGetsNoLean) {
  BuildScene([](engine::Scene& s) { s.CreateObject("Wings")->AddComponent<WingStateHandler>()->IsWingsDeployed = true; });
  // A bike without wing sets of its own, so the scene's deployed set stays the one in use.
  VehicleHandler* bike = Spawn("Trail Bike", 0.1f);
  engine::Rigidbody* body = bike->myBody.get();
  // High above the road, weightless: no wheel touches anything.
  body->SetUseGravity(false);
  body->SetPosition({0, 50, 0});
  Step(2);
  ASSERT_EQ(bike->carControl->groundedWheels, 0);
  bike->fakeBike->transform()->SetLocalEulerAngles({0, 0, 20});
  body->SetAngularVelocity(body->transform()->forward() * 1.0f);
  Steer(1);
  Step(1);
  EXPECT_NEAR(bike->fakeBike->transform()->localEulerAngles().z, 20 - 20 * 0.02f, 0.01f);
  // The lean would have damped the roll rate to a fifth.
  EXPECT_GT(Vector3::Dot(body->angularVelocity(), body->transform()->forward()), 0.9f);
}

TEST_F(VehicleBehaviourTest, TheRiderStandsRidesTurnsAndBacks) {
  BuildScene();
  Play();
  VehicleHandler* bike = Spawn("Trail Bike");
  engine::Rigidbody* body = bike->myBody.get();
  ASSERT_TRUE(bike->myAnim);
  struct Row {
    float speed, steer;
    const char* state;
  };
  const Row rows[] = {{0, 0, "Stand"}, {6, 0, "Ride"}, {6, 0.5f, "Right"}, {6, -0.5f, "Left"}, {-3, 0, "Back"}, {0.5f, 1, "Stand"}};
  for (const Row& r : rows) {
    Steer(r.steer);
    body->SetVelocity(body->transform()->forward() * r.speed);
    Step(1);
    EXPECT_EQ(bike->currentAnim, r.state) << r.speed << " m/s, steering " << r.steer;
    const engine::AnimatorStateInfo next = bike->myAnim->GetNextAnimatorStateInfo(0);
    const engine::AnimatorStateInfo now = bike->myAnim->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(next.IsName(r.state) || now.IsName(r.state)) << r.state;
  }
}

TEST_F(VehicleBehaviourTest, TrafficKnocksKeepTheHitchWholeForFiveStepsForEveryVehicle) {
  // A hitch on three vehicles: ids 0 and 3 have their sizes, the fire truck keeps its own force.
  const int truck = Id("Fire Truck");
  BuildScene([&](engine::Scene&) {
    for (int id : {0, 3, truck}) {
      auto* joint = vehicles->sourceVehicles[static_cast<std::size_t>(id)]->sceneObject()->AddComponent<engine::ConfigurableJoint>();
      joint->SetBreakForce(300000);
    }
  });
  struct Row {
    int id;
    float after;  // N
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const Row& r : {Row{0, 500000}, Row{3, 750000}, Row{truck, 300000}}) {
    VehicleHandler* v = Spawn(content::Roster()[static_cast<std::size_t>(r.id)].name, 0.2f);
    engine::ConfigurableJoint* joint = v->SelfJoint.get();
    ASSERT_TRUE(joint);
    // Two knocks three steps apart: whole until five steps after the second.
    v->MarkUnbreakableTrailer(5);
    Step(3);
    v->MarkUnbreakableTrailer(5);
    Step(4);
    EXPECT_EQ(joint->breakForce(), inf) << r.id;
    Step(1);
    EXPECT_FLOAT_EQ(joint->breakForce(), r.after) << r.id;
    EXPECT_FALSE(v->IsTrailerUnbreakable);
  }

  // A real knock: a traffic car tagged "AI" pressed against the truck.
  VehicleHandler* v = active();
  engine::SceneObject* car = runtime.scene().CreateObject("TrafficCar");
  car->SetTag("AI");
  car->transform()->SetPosition(v->transform()->position() + Vector3(0, 1.5f, 5.0f));
  car->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 4});
  auto* carBody = car->AddComponent<engine::Rigidbody>();
  carBody->SetIsKinematic(true);
  Step(2);
  EXPECT_TRUE(v->IsTrailerUnbreakable);
  EXPECT_EQ(v->SelfJoint->breakForce(), inf);
}

TEST_F(VehicleBehaviourTest, TheShapingStepsTheControllerAndHoldsTheRestPoint) {
  BuildScene();
  Play();
  VehicleHandler* car = Spawn("Hatchback", 3);
  Tandrel::VehicleController& controller = *car->carControl;
  EXPECT_FALSE(controller.enabled()) << "switched off at its first step";
  // The springs hold the car half way down their travel, level.
  for (const auto& wd : controller.wheelData()) {
    EXPECT_NEAR(wd.suspensionCompression, 0.5f, 0.08f) << wd.collider->name();
    EXPECT_NEAR(wd.collider->suspensionSpring.targetPosition, 0.5f, 0.08f);
  }
  // Yet it drives: the shaping steps it.
  fw.input->SetAxis("Vertical_TouchInput", 1);
  StepSeconds(2);
  EXPECT_GT(controller.speed(), 5);
  fw.input->SetAxis("Vertical_TouchInput", 0);

  // A spring of zero, a rest point pushed past the end, no gravity: nothing divides by zero and
  // the rest point stays within the travel.
  auto* leech = car->GetComponent<SuspensionLeech>();
  engine::WheelCollider& wheel = *controller.wheelData()[0].collider;
  engine::JointSpring spring = wheel.suspensionSpring;
  spring.spring = 0;
  wheel.suspensionSpring = spring;
  Step(1);
  EXPECT_GT(wheel.suspensionSpring.spring, 0);
  EXPECT_GE(wheel.suspensionSpring.targetPosition, 0);
  EXPECT_LE(wheel.suspensionSpring.targetPosition, 1);
  leech->targetPositionAdjust = 2;
  Step(1);
  EXPECT_EQ(wheel.suspensionSpring.targetPosition, 0);
  leech->targetPositionAdjust = 0;
  engine::Physics::SetGravity(Vector3::zero);
  Step(5);
  for (const auto& wd : controller.wheelData()) {
    EXPECT_TRUE(std::isfinite(wd.collider->suspensionSpring.spring));
    EXPECT_TRUE(std::isfinite(wd.collider->suspensionSpring.targetPosition));
  }
  EXPECT_TRUE(std::isfinite(car->myBody->position().y));
  engine::Physics::SetGravity({0, -9.81f, 0});

  // A re-enabled shaping rebuilds the wheel records the controller would have on its own.
  controller.wheels.pop_back();
  leech->SetEnabled(false);
  leech->SetEnabled(true);
  EXPECT_EQ(controller.wheelData().size(), 3u);
}

TEST_F(VehicleBehaviourTest, OnLowQualityTheSpringsAreShapedEverySecondStep) {
  BuildScene();
  VehicleHandler* car = Spawn("Hatchback");
  QualityThingie::forceLow = true;
  Tandrel::VehicleController& controller = *car->carControl;
  engine::WheelCollider& wheel = *controller.wheelData()[1].collider;
  int shaped = 0, stepped = 0;
  for (int i = 0; i < 10; ++i) {
    engine::JointSpring spring = wheel.suspensionSpring;
    spring.spring = 12345;  // a value the shaping never leaves
    wheel.suspensionSpring = spring;
    const Vector3 velocity = car->transform()->forward() * static_cast<float>(i + 1);
    car->myBody->SetVelocity(velocity);
    Step(1);
    shaped += wheel.suspensionSpring.spring != 12345;
    stepped += std::fabs(controller.speed() - static_cast<float>(i + 1)) < 0.01f;
  }
  EXPECT_EQ(shaped, 5);
  EXPECT_EQ(stepped, 10) << "the controller still runs every step";
}

TEST_F(VehicleBehaviourTest, AntiRollBarsPushAgainstTheRollAndLetAFlyingAxleBe) {
  BuildScene();
  VehicleHandler* car = Spawn("Police Cruiser");
  auto bars = car->sceneObject()->GetComponents<CarAntiRollBar>();
  ASSERT_EQ(bars.size(), 2u);
  CarAntiRollBar& front = *bars[0];
  // Level at rest: the two sides even, no force.
  EXPECT_NEAR(front.m_antiRollForce, 0, 0.05f * front.AntiRoll);

  // Rolled to the right: the left side extends, the bar pushes it down, in proportion.
  car->myBody->SetRotation(engine::Quaternion::Euler(0, 0, -4));
  Step(1);
  EXPECT_GT(front.m_extensionL - front.m_extensionR, 0.05f);
  EXPECT_NEAR(front.m_antiRollForce, (front.m_extensionL - front.m_extensionR) * front.AntiRoll, 1);
  // A bias below a half softens small differences.
  front.AntiRollBias = 0.25f;
  Step(1);
  EXPECT_LT(front.m_antiRollRatio, front.m_extensionL - front.m_extensionR);
  EXPECT_GT(front.m_antiRollRatio, 0);

  // In the air both sides are fully extended: nothing to push.
  car->myBody->SetUseGravity(false);
  car->myBody->SetPosition({0, 40, 0});
  Step(2);
  EXPECT_EQ(front.m_extensionL, 1);
  EXPECT_EQ(front.m_extensionR, 1);
  EXPECT_EQ(front.m_antiRollForce, 0);
}

TEST_F(VehicleBehaviourTest, TheForkFollowsTheFrontWheelsSuspensionAndSteering) {
  BuildScene();
  Play();
  VehicleHandler* bike = Spawn("Sport Bike");
  engine::Transform* fork = bike->fakeBike->transform()->Find("Fork");
  ASSERT_TRUE(fork);
  auto* mimic = fork->sceneObject()->GetComponent<WheelMimic>();
  ASSERT_TRUE(mimic);
  Steer(1);
  fw.input->SetAxis("Vertical_TouchInput", 0.3f);
  StepSeconds(0.5);
  engine::Transform* caliper = mimic->posSourceTransform.get();
  const Vector3 at = bike->fakeBike->transform()->InverseTransformPoint(caliper->position());
  EXPECT_LT(Vector3::Distance(fork->localPosition(), at), 0.02f);
  EXPECT_NEAR(fork->localEulerAngles().y, caliper->localEulerAngles().y, 0.5f);
  EXPECT_GT(std::fabs(bike->carControl->steerAngle()), 1) << "the wheel is turned";
}

}  // namespace
}  // namespace zindle::test
