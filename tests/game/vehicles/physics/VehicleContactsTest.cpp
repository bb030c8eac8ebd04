/*
 * Feeds hand-made contact reports to a vehicle controller and checks what it makes of them, then
 * checks the poses of the visible wheels, the reset and the raycasts. The contacts are only data,
 * so no wall has to be struck and each test picks its own point, speed and normal. A test builds
 * the car first, then sets inputs and steps, because the results are read back from the controller
 * after it has run. The fixtures share the rig's controller and body, and impacts reach the test
 * through the controller's event.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/Collision.h"
#include "tests/game/vehicles/physics/VehicleRig.h"

using namespace engine;
using Tandrel::VehicleController;

namespace zindle::test {
namespace {

class VehicleContactsTest : public VehicleRigFixture {
 protected:
  /// A contact as the physics world reports it to the car: the wall's normal points at the car.
  Collision Hit(const Vector3& point, const Vector3& relativeVelocity, const Vector3& normal) {
    Collision c;
    // The collider comes from the road's first child, so the car and road must be built before a
    // contact is made.
    c.collider = road->transform()->GetChild(0)->sceneObject()->GetComponent<Collider>();
    c.sceneObject = c.collider->sceneObject();
    c.transform = c.collider->transform();
    // Speed and normal together decide the kind of contact: (-5, 0, 0) against (-1, 0, 0) lies
    // wholly along the normal, while (0, 0, -3) against the same normal has no part along it and
    // is a pure slide.
    c.relativeVelocity = relativeVelocity;
    ContactPoint p;
    p.point = point;
    p.normal = normal;
    p.otherCollider = c.collider;
    c.contacts.push_back(p);
    return c;
  }
  void Enter(const Collision& c) { static_cast<Behaviour*>(controller)->OnCollisionEnter(c); }
  void Stay(const Collision& c) { static_cast<Behaviour*>(controller)->OnCollisionStay(c); }

  // Values are copied while the event runs, since the controller they are read from is no longer
  // the current one afterwards.
  struct Impact {
    Vector3 position, velocity;
    bool hard;
    bool currentWasSelf;
  };
  std::vector<Impact> impacts;
  // Call after the car is built and before the first contact. If no controller were current during
  // the event, the entry would hold zeros and currentWasSelf would be false, so the test fails
  // instead of crashing.
  void Listen() {
    controller->onImpact.Add(this, [this] {
      VehicleController* c = VehicleController::current;
      impacts.push_back({c ? c->localImpactPosition() : Vector3::zero, c ? c->localImpactVelocity() : Vector3::zero,
                         c ? c->isHardImpact() : false, c == controller});
    });
  }
};

TEST_F(VehicleContactsTest, TwoCollisionsATenthApartGiveOneImpactAtTheirMean) {
  Car(CarSpec(), [](VehicleController& c) {
    c.processContacts = true;
    // Without the random part the wait between impact events is fixed, which the step times below
    // rely on.
    c.impactIntervalRandom = 0;
  });
  Listen();
  Inputs(0, 1);
  Step();
  // Relative speed 5 m/s > impactMinSpeed: entering contacts count as impacts whatever their
  // normal speed.
  Enter(Hit(body->transform()->TransformPoint(Vector3(0.8f, 0.4f, 1.0f)), Vector3(-5, 0, 0), Vector3(-1, 0, 0)));
  StepSeconds(0.1);
  // This mirrors the first hit along the car, so the mean z is (1 - 1) / 2 = 0 while x stays 0.8
  // and the velocity stays -5.
  Enter(Hit(body->transform()->TransformPoint(Vector3(0.8f, 0.4f, -1.0f)), Vector3(-5, 0, 0), Vector3(-1, 0, 0)));
  StepSeconds(0.2);

  ASSERT_EQ(impacts.size(), 1u);
  EXPECT_NEAR(impacts[0].position.x, 0.8f, 0.01f);
  EXPECT_NEAR(impacts[0].position.z, 0.0f, 0.01f);
  EXPECT_NEAR(impacts[0].velocity.x, -5.0f, 0.05f);
  EXPECT_TRUE(impacts[0].hard);  // no ground material: hardness 0 counts as hard
  EXPECT_TRUE(impacts[0].currentWasSelf);
  EXPECT_EQ(VehicleController::current.get(), nullptr);

  // The sums start over: a later hit is an event of its own.
  StepSeconds(0.5);
  // The car has been quiet for longer than the wait between events, so this hit is reported within
  // 0.1 s.
  Enter(Hit(body->transform()->TransformPoint(Vector3(-0.8f, 0.4f, 1.5f)), Vector3(5, 0, 0), Vector3(1, 0, 0)));
  StepSeconds(0.1);
  ASSERT_EQ(impacts.size(), 2u);
  // Left-over sums would show here: the mean of 1, -1 and 1.5 is 0.5, not 1.5.
  EXPECT_NEAR(impacts[1].position.z, 1.5f, 0.01f);
}

TEST_F(VehicleContactsTest, SlidingAlongAWallUpdatesTheDragStateNotTheImpacts) {
  Car(CarSpec(), [](VehicleController& c) { c.processContacts = true; });
  Listen();
  Inputs(0, 1);
  StepSeconds(0.5);
  Inputs(0, 0);  // rolls on
  // Set after the brake is released, so that the car keeps rolling while the contacts come in.
  body->SetVelocity(Vector3(0, 0, 3));
  // The wall on the car's right: the car moves along it, not into it.
  for (int i = 0; i < 25; ++i) {
    Stay(Hit(body->transform()->TransformPoint(Vector3(0.85f, 0.4f, 0.0f)), Vector3(0, 0, -3), Vector3(-1, 0, 0)));
    Step();
  }
  EXPECT_TRUE(impacts.empty());
  EXPECT_GT(controller->localDragVelocity().magnitude(), 0.5f);
  EXPECT_NEAR(controller->localDragPosition().x, 0.85f, 0.1f);

  // No more contact: the drag velocity decays every frame.
  const float before = controller->localDragVelocity().magnitude();
  Step(20);
  EXPECT_LT(controller->localDragVelocity().magnitude(), 0.5f * before);
}

TEST_F(VehicleContactsTest, StrongFirstContactKeepsTheWheelsAwakeEvenWithoutContactProcessing) {
  Car();
  Inputs(0, 1);
  StepSeconds(2.0);
  // Zero motor torque marks a wheel that is free to sleep, which a braked car at rest reaches
  // within these 2 s.
  for (const auto& w : controller->wheelData()) ASSERT_EQ(w.collider->motorTorque(), 0.0f);
  // The report pushes nothing, so the torque seen next comes from the handler and not from the car
  // moving.
  Enter(Hit(body->position(), Vector3(0, 0, 6), Vector3(0, 0, -1)));
  Step();
  for (const auto& w : controller->wheelData()) EXPECT_GT(w.collider->motorTorque(), 0.0f);
  // The wake-up is timed: with no further contact the torque is gone again after 0.3 s.
  StepSeconds(0.3);
  for (const auto& w : controller->wheelData()) EXPECT_EQ(w.collider->motorTorque(), 0.0f);
}

// Visual wheels hang under calipers (0, 1) or on their own (2, 3).
class WheelPoseTest : public VehicleRigFixture {
 protected:
  // Wheels 2 and 3 get mirrored flight poses, 30 and -30 degrees, so a swap of sides would show.
  void BuildCar() {
    CarSpec spec;
    Car(spec, [&](VehicleController& c) {
      for (int i = 0; i < 4; ++i) {
        Transform* car = c.transform();
        VehicleController::Wheel& w = c.wheels[static_cast<std::size_t>(i)];
        if (i < 2) {
          SceneObject* caliper = car->scene().CreateObject("caliper" + std::to_string(i), car);
          w.caliperTransform = caliper->transform();
          w.wheelTransform = car->scene().CreateObject("visual" + std::to_string(i), caliper->transform())->transform();
        } else {
          w.wheelTransform = car->scene().CreateObject("visual" + std::to_string(i), car)->transform();
        }
      }
      c.wheels[2].flyingRotation = Quaternion::Euler(0, 0, 30);
      c.wheels[3].flyingRotation = Quaternion::Euler(0, 0, -30);
    }, [&](Scene& s) { wings = s.CreateObject("wings")->AddComponent<WingStateHandler>(); });
  }
  Transform* visual(int i) const { return controller->wheels[static_cast<std::size_t>(i)].wheelTransform; }
  WingStateHandler* wings = nullptr;
};

TEST_F(WheelPoseTest, FlyingCarFoldsCaliperWheelsAndHoldsTheRecordedPose) {
  BuildCar();
  Inputs(0, 1);
  StepSeconds(0.5);
  wings->IsWingsDeployed = true;
  // On the ground the suspension pose stands, wings or not.
  Step();
  EXPECT_LT(Quaternion::Angle(visual(0)->localRotation(), Quaternion::identity), 1.0f);

  body->transform()->SetPosition(body->position() + Vector3(0, 5, 0));
  // Without gravity and speed the car hangs where it was put, and no wheel finds the road again
  // during the checks.
  body->SetUseGravity(false);
  body->SetVelocity(Vector3::zero);
  Step(3);
  ASSERT_EQ(controller->groundedWheels, 0);
  // Several frames are checked because jitter added to the last pose, instead of the recorded one,
  // could drift past 1 degree.
  for (int frame = 0; frame < 3; ++frame) {
    Step();
    EXPECT_NEAR(visual(0)->localEulerAngles().z, 45.0f, 0.01f);
    // Euler angles read back from 0 to 360, so 315 is -45, the mirror of the other side.
    EXPECT_NEAR(visual(1)->localEulerAngles().z, 315.0f, 0.01f);
    // The recorded flight pose, give or take the 1 degree of jitter, and it stays recorded.
    EXPECT_LT(Quaternion::Angle(visual(2)->localRotation(), Quaternion::Euler(0, 0, 30)), 1.01f);
    EXPECT_LT(Quaternion::Angle(visual(3)->localRotation(), Quaternion::Euler(0, 0, -30)), 1.01f);
    EXPECT_EQ(controller->wheels[2].flyingRotation, Quaternion::Euler(0, 0, 30));
  }

  // A bike never folds its wheels.
  controller->isBike = true;
  // The car is still in the air with its wings out, so only the bike flag can undo the fold.
  Step();
  EXPECT_NEAR(visual(0)->localEulerAngles().z, 0.0f, 0.01f);
}

TEST_F(WheelPoseTest, DisabledWheelColliderHidesItsWheelAndCaliper) {
  BuildCar();
  StepSeconds(0.2);
  controller->wheels[0].wheelCollider->SetEnabled(false);
  Step();
  // The wheel hangs under the caliper and would vanish with it, so each object's own flag is
  // checked.
  EXPECT_FALSE(controller->wheels[0].caliperTransform->sceneObject()->activeSelf());
  EXPECT_FALSE(visual(0)->sceneObject()->activeSelf());
  EXPECT_TRUE(visual(1)->sceneObject()->activeSelf());
}

TEST_F(WheelPoseTest, FlightPosesCopyToVehiclesWithAnyWheelCount) {
  BuildCar();
  controller->wheels[0].flyingRotation = Quaternion::Euler(10, 0, 0);
  controller->wheels[3].flyingRotation = Quaternion::Euler(0, 0, 40);
  SceneObject* bike = scene().CreateObject("bike");
  auto* two = bike->AddComponent<VehicleController>();
  // Bare wheel lists are enough, as the copy is tested on poses alone and no step runs after these
  // vehicles are added.
  two->wheels.resize(2);
  SceneObject* truck = scene().CreateObject("truck");
  auto* six = truck->AddComponent<VehicleController>();
  six->wheels.resize(6);
  six->wheels[5].flyingRotation = Quaternion::Euler(0, 5, 0);

  controller->CopyWheelFlightPOsitionsToOtherVehicles();
  EXPECT_EQ(two->wheels[0].flyingRotation, Quaternion::Euler(10, 0, 0));
  EXPECT_EQ(six->wheels[0].flyingRotation, Quaternion::Euler(10, 0, 0));
  EXPECT_EQ(six->wheels[3].flyingRotation, Quaternion::Euler(0, 0, 40));
  EXPECT_EQ(six->wheels[5].flyingRotation, Quaternion::Euler(0, 5, 0));  // beyond this car's wheels

  // And from the six-wheeler into the four-wheeler.
  six->CopyWheelFlightPOsitionsToOtherVehicles();
  EXPECT_EQ(controller->wheels[3].flyingRotation, Quaternion::Euler(0, 0, 40));
}

TEST_F(WheelPoseTest, RecordingFlightPositionsKeepsThePoseAndStraightensTheWheel) {
  BuildCar();
  // No step may come between this and the recording, or the pose update could replace the rotation
  // set by hand. It differs from the 30 degrees set at build time, so the old pose cannot pass for
  // a new one.
  visual(2)->SetLocalRotation(Quaternion::Euler(0, 0, 20));
  controller->recordWheelFlyingPositions();
  EXPECT_EQ(controller->wheels[2].flyingRotation, Quaternion::Euler(0, 0, 20));
  EXPECT_EQ(visual(2)->localRotation(), Quaternion::identity);
}

TEST_F(VehicleContactsTest, ResetStandsTheCarUprightAboveWhereItWas) {
  Car();
  StepSeconds(0.5);
  body->SetRotation(Quaternion::Euler(30, 70, 100));
  body->SetVelocity(Vector3(3, 3, 3));
  const Vector3 before = body->position();
  // The heading is read back after the tilt, because it is the one part of the rotation the reset
  // keeps.
  const float yaw = body->transform()->localEulerAngles().y;
  controller->ResetVehicle();
  // No step runs after the reset, so gravity has not yet moved the car and the 1.6 m lift can be
  // checked closely.
  EXPECT_NEAR(body->position().y, before.y + 1.6f, 1e-4f);
  EXPECT_LT(Quaternion::Angle(body->rotation(), Quaternion::Euler(0, yaw, 0)), 0.01f);
  EXPECT_EQ(body->velocity(), Vector3::zero);
}

TEST_F(VehicleContactsTest, RaycastsLookPastTheVehicleItself) {
  Car();
  StepSeconds(0.5);
  const Vector3 top = body->position() + Vector3(0, 3, 0);
  const Vector3 below = body->position() + Vector3(0, -3, 0);
  // Straight down through the car's own shell to the road.
  EXPECT_NEAR(controller->RaycastOthers(top, below, LayerMasks::kDefaultRaycastLayers).y, 0.0f, 0.01f);
  // With nothing in the way the ray's own end point comes back.
  EXPECT_EQ(controller->RaycastOthers(top, top + Vector3(0, 1, 0), LayerMasks::kDefaultRaycastLayers),
            top + Vector3(0, 1, 0));
  // The result is the distance the sphere's centre travels: from 3.4 m up, a 0.1 m sphere touches
  // the road at height 0 after 3.3 m.
  EXPECT_NEAR(controller->SphereRaycastOthers(top, Vector3::down, 0.1f, 10, LayerMasks::kDefaultRaycastLayers),
              top.y - 0.1f, 0.02f);
  EXPECT_EQ(body->sceneObject()->layer(), 0);  // layers come back
}

}  // namespace
}  // namespace zindle::test
