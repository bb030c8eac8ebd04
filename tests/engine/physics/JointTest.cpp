/*
 * Loads fixed and configurable joints with boxes hung about 10 m up, with no ground beneath, and
 * checks whether the joints hold, sag or break. Each test builds its scene in a lambda that hands
 * out raw pointers, steps the world, then reads poses, velocities and components. A
 * ContactRecorder on the joint's own object gathers the break callbacks. A broken joint is removed
 * from its object, so after a break the tests look the joint up again instead of using the pointer
 * they kept.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace zindle::test {
namespace {

class JointTest : public PhysicsFixture {};

// A 10 kg body hangs from the world on a fixed joint: it holds 98 N.
TEST_F(JointTest, BreaksWhenItsBreakForceIsExceeded) {
  struct Case {
    float breakForce;
    bool breaks;
  };
  const Case cases[] = {
      {50.0f, true},
      {200.0f, false},
      {std::numeric_limits<float>::infinity(), false},
  };
  for (const Case& c : cases) {
    // These pointers belong to one case only: each pass loads a new scene and fills them again.
    Rigidbody* body = nullptr;
    FixedJoint* joint = nullptr;
    ContactRecorder* events = nullptr;
    runtime.LoadScene([&](Scene& s) {
      body = Box(s, "load", Vector3(0, 10, 0), 10.0f);
      joint = body->sceneObject()->AddComponent<FixedJoint>();
      joint->SetBreakForce(c.breakForce);
      events = body->sceneObject()->AddComponent<ContactRecorder>();
    });
    // 30 steps are 0.6 s. A body freed at the start would fall 0.5 * 9.81 * 0.36 = 1.8 m to about
    // y = 8.2, well under the 9.0 checked below.
    Step(30);
    EXPECT_EQ(events->Count("JointBreak"), c.breaks ? 1 : 0) << c.breakForce;
    if (c.breaks) {
      // The event carries the break force of 50 and not the 98 N load; the recorder writes it as a
      // whole number.
      EXPECT_EQ(events->events.front(), "JointBreak:50");
      EXPECT_LT(body->position().y, 9.0f) << "falls once free";
      EXPECT_EQ(body->sceneObject()->GetComponent<FixedJoint>(), nullptr) << "the joint is gone";
    } else {
      EXPECT_NEAR(body->position().y, 10.0f, 0.02f);
      EXPECT_NEAR(joint->currentForce().magnitude(), 98.1f, 2.0f);
    }
  }
}

// Held 1 m to the side of its centre, the same body needs 98 N m of torque.
TEST_F(JointTest, BreaksWhenItsBreakTorqueIsExceeded) {
  const float torques[] = {50.0f, 200.0f};
  // The weight of 98.1 N acts on a 1 m arm, so 50 N m is too little and 200 N m is enough. The
  // break force keeps its default, which has to carry the weight in the second case.
  for (float breakTorque : torques) {
    Rigidbody* body = nullptr;
    ContactRecorder* events = nullptr;
    runtime.LoadScene([&](Scene& s) {
      body = Box(s, "sign", Vector3(0, 10, 0), 10.0f);
      auto* joint = body->sceneObject()->AddComponent<FixedJoint>();
      joint->SetAnchor(Vector3(1, 0, 0));
      joint->SetBreakTorque(breakTorque);
      events = body->sceneObject()->AddComponent<ContactRecorder>();
    });
    Step(30);
    EXPECT_EQ(events->Count("JointBreak"), breakTorque < 98.0f ? 1 : 0) << breakTorque;
  }
}

TEST_F(JointTest, MovingTheCentreOfMassKeepsTheJointInPlace) {
  Rigidbody* body = nullptr;
  Build([&](Scene& s) {
    body = Box(s, "load", Vector3(0, 10, 0), 10.0f);
    body->sceneObject()->AddComponent<FixedJoint>()->SetAnchor(Vector3(0, 0.5f, 0));
  });
  Step(5);
  // The centre moves by sqrt(0.4² + 0.3²) = 0.5 m while the joint is already holding. A joint
  // frame still measured from the old centre would show up as a shift far beyond the 0.02 m
  // allowed.
  body->SetCenterOfMass(Vector3(0, -0.4f, 0.3f));
  Step(20);
  EXPECT_NEAR((body->transform()->position() - Vector3(0, 10, 0)).magnitude(), 0.0f, 0.02f);
  EXPECT_NEAR(Quaternion::Angle(body->transform()->rotation(), Quaternion::identity), 0.0f, 1.0f);
}

TEST_F(JointTest, LinearDriveHoldsABodyLikeASpring) {
  Rigidbody* body = nullptr;
  Build([&](Scene& s) {
    body = Box(s, "load", Vector3(0, 10, 0), 10.0f);
    auto* joint = body->sceneObject()->AddComponent<ConfigurableJoint>();
    joint->xMotion = joint->zMotion = ConfigurableJointMotion::Locked;
    joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = ConfigurableJointMotion::Locked;
    joint->yMotion = ConfigurableJointMotion::Free;
    // For 10 kg on a spring of 1000, critical damping is 2 * sqrt(1000 * 10) = 200. A damper of
    // 150 lets the body overshoot a little, but the swing has died out long before the 5 s are
    // over.
    joint->yDrive.positionSpring = 1000.0f;
    joint->yDrive.positionDamper = 150.0f;
    joint->SetAxis(Vector3::right);
  });
  StepSeconds(5.0);
  // Sags by m g / k = 10 * 9.81 / 1000.
  EXPECT_NEAR(body->position().y, 10.0f - 0.0981f, 0.01f);
  EXPECT_NEAR(body->position().x, 0.0f, 1e-3f);
}

TEST_F(JointTest, HitchCanBeMadeUnbreakableAtRunTime) {
  Rigidbody* body = nullptr;
  FixedJoint* joint = nullptr;
  Build([&](Scene& s) {
    body = Box(s, "trailer", Vector3(0, 10, 0), 10.0f);
    joint = body->sceneObject()->AddComponent<FixedJoint>();
    joint->SetBreakForce(50.0f);
    // The later value wins before any step is made; with 50 still in force the 98 N load would
    // break the joint.
    joint->SetBreakForce(std::numeric_limits<float>::infinity());
  });
  Step(20);
  EXPECT_NE(body->sceneObject()->GetComponent<FixedJoint>(), nullptr);
  // The joint is already carrying 98 N, so lowering the limit must break it within two steps
  // without any new load.
  joint->SetBreakForce(50.0f);
  Step(2);
  EXPECT_EQ(body->sceneObject()->GetComponent<FixedJoint>(), nullptr);
}

TEST_F(JointTest, ConfigurableJointLocksAndFreesAxes) {
  Rigidbody* tow = nullptr;
  Rigidbody* trailer = nullptr;
  Build([&](Scene& s) {
    tow = Box(s, "tow", Vector3(0, 10, 0), 1000.0f);
    tow->SetUseGravity(false);
    trailer = Box(s, "trailer", Vector3(0, 10, -3), 100.0f);
    trailer->SetUseGravity(false);
    auto* hitch = trailer->sceneObject()->AddComponent<ConfigurableJoint>();
    hitch->xMotion = hitch->yMotion = hitch->zMotion = ConfigurableJointMotion::Locked;
    hitch->angularYMotion = ConfigurableJointMotion::Free;  // the trailer swings about the hitch
    hitch->angularXMotion = hitch->angularZMotion = ConfigurableJointMotion::Locked;
    // The anchor is in the trailer's own space: z = -3 + 1.5 puts the hitch at z = -1.5, midway
    // between the two centres.
    hitch->SetAnchor(Vector3(0, 0, 1.5f));
    hitch->SetConnectedBody(tow);
  });
  // Only the tow is given speed. Sharing its momentum with the trailer leaves about 5000 / 1100 =
  // 4.5 m/s, which is why the speeds are compared with each other and not with 5.
  tow->SetVelocity(Vector3(0, 0, 5));
  Step(25);
  // Dragged along at the tow's speed, still 3 m behind.
  EXPECT_NEAR(trailer->velocity().z, tow->velocity().z, 0.2f);
  EXPECT_NEAR((trailer->position() - tow->position()).magnitude(), 3.0f, 0.05f);
  // A sideways push on the tail turns it about the hitch.
  trailer->AddForceAtPosition(Vector3(2000, 0, 0), trailer->position() + Vector3(0, 0, -1.5f), ForceMode::Impulse);
  Step(5);
  EXPECT_GT(std::fabs(trailer->angularVelocity().y), 0.1f);
  EXPECT_NEAR(trailer->angularVelocity().x, 0.0f, 0.05f);
}

}  // namespace
}  // namespace zindle::test
