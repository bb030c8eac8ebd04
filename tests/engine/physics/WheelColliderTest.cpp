/*
 * Builds a four-wheeled car, lets the physics world step, and checks what the wheels report: load
 * share, ground hit, compression and tyre force. A test calls Car(), usually moves the centre of
 * mass, and steps long enough for the suspension to settle before it sets velocity, torque or
 * steering, so that the drop onto the springs does not disturb the measured motion. Results are
 * compared with hand-worked mechanics for 1,000 kg under 9.81 m/s^2. The load split is also tested
 * directly through PhysicsWorld::SplitSprungMass, without a car.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "engine/physics/WheelCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace zindle::test {
namespace {

// Wheel indices carry meaning in the tests: 0 and 1 are the front pair at z = +1.3, 2 and 3 the
// rear pair, and even indices are on the -x side. Changing the order in Car() would break the
// front and rear comparisons.
class WheelColliderTest : public PhysicsFixture {
 protected:
  /// A 1,000 kg car body with four wheels at (+-0.8, 0, +-1.3), mounts 0.6 m above the ground.
  void Car(float startHeight = 0.6f, float x = 0.0f) {
    // Adds to the current scene and appends to wheels, so a second call in one test needs
    // wheels.clear() first; body is simply replaced.
    Build([&](Scene& s) {
      Ground(s);
      SceneObject* car = s.CreateObject("car");
      car->transform()->SetPosition(Vector3(x, startHeight, 0));
      auto* shell = car->AddComponent<BoxCollider>();
      shell->SetSize(Vector3(1.6f, 0.4f, 3.6f));
      shell->SetCenter(Vector3(0, 0.3f, 0));
      body = car->AddComponent<Rigidbody>();
      body->SetMass(1000.0f);
      const float xs[] = {-0.8f, 0.8f, -0.8f, 0.8f};
      const float zs[] = {1.3f, 1.3f, -1.3f, -1.3f};
      for (int i = 0; i < 4; ++i) {
        SceneObject* w = s.CreateObject("wheel" + std::to_string(i), car->transform());
        w->transform()->SetLocalPosition(Vector3(xs[i], 0, zs[i]));
        auto* wc = w->AddComponent<WheelCollider>();
        // Radius plus full travel is 0.35 + 0.3 = 0.65 m, so a mount starting 0.6 m up is already
        // within reach of the ground. At rest half the travel is used, which puts the mount near
        // 0.35 + 0.15 = 0.5 m.
        wc->radius = 0.35f;
        wc->suspensionDistance = 0.3f;
        wc->suspensionSpring = JointSpring{35000.0f, 4500.0f, 0.5f};
        wheels.push_back(wc);
      }
    });
  }

  float SprungSum() const {
    float sum = 0;
    for (auto* w : wheels) sum += w->sprungMass();
    return sum;
  }

  /// Sum of the wheels' ground forces; a wheel off the ground fails the test.
  float GroundForceSum() const {
    float sum = 0;
    for (auto* w : wheels) {
      WheelHit hit;
      // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function that
      // returns void. The loop therefore goes on after a miss.
      EXPECT_TRUE(w->GetGroundHit(hit)) << w->sceneObject()->name();
      sum += hit.force;
    }
    return sum;
  }

  Rigidbody* body = nullptr;
  // Plain pointers to components made in the scene, valid only while their objects exist.
  std::vector<WheelCollider*> wheels;
};

TEST_F(WheelColliderTest, FourWheelBodyRestsWithGroundForcesEqualToItsWeight) {
  Car();
  // Midway between the axles and sides, so the load splits evenly: 250 kg a wheel, about 2,450 N
  // each.
  body->SetCenterOfMass(Vector3(0, 0, 0));
  StepSeconds(5.0);
  float forces = 0;
  for (auto* w : wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_EQ(hit.collider->sceneObject()->name(), "ground");
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.forwardDir.z, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.sidewaysDir.x, 1.0f, 1e-4f);
    forces += hit.force;
    // Resting at the spring's target position.
    EXPECT_NEAR(w->compression(), 0.5f, 0.02f);
  }
  // The tolerance is 1% of the weight, 98.1 N.
  EXPECT_NEAR(forces, 1000.0f * 9.81f, 1000.0f * 9.81f * 0.01f);
  EXPECT_NEAR(SprungSum(), 1000.0f, 0.5f);
  for (auto* w : wheels) EXPECT_NEAR(w->sprungMass(), 250.0f, 0.5f);
  EXPECT_LT(body->velocity().magnitude(), 0.01f);
  // The wheel centre sits a radius above the ground.
  Vector3 p;
  Quaternion q;
  wheels[0]->GetWorldPose(p, q);
  EXPECT_NEAR(p.y, 0.35f, 0.01f);
}

TEST_F(WheelColliderTest, SprungMassesFollowAMovedCentreOfMass) {
  Car();
  body->SetCenterOfMass(Vector3(0, 0, 0.5f));  // towards the front axle
  StepSeconds(4.0);
  EXPECT_NEAR(SprungSum(), 1000.0f, 0.5f);
  // With 0.5 m of offset on a 2.6 m wheelbase the front pair takes (500 + 1300) / 2.6, about 692
  // kg, or 346 kg a wheel, against 154 kg for a rear one. The offset has no x part, so left and
  // right stay equal.
  EXPECT_GT(wheels[0]->sprungMass(), wheels[2]->sprungMass());
  EXPECT_NEAR(wheels[0]->sprungMass(), wheels[1]->sprungMass(), 0.5f);
  // Their centre is the centre of mass: front share * 1.3 - rear share * 1.3 = 1000 * 0.5.
  const float front = wheels[0]->sprungMass() + wheels[1]->sprungMass();
  EXPECT_NEAR(front * 1.3f - (1000.0f - front) * 1.3f, 500.0f, 1.0f);
  EXPECT_NEAR(GroundForceSum(), 9810.0f, 98.1f);
}

TEST_F(WheelColliderTest, SplitStaysNonNegativeAndSumsToMass) {
  struct Case {
    std::vector<Vector3> points;
    Vector3 com;
  };
  // Balancing the second case exactly would need front + rear = 800 and front - rear = 4,000,
  // which makes the rear -1,600. A wheel cannot pull on the ground, hence the check that shares
  // stay at zero or more while still summing to the mass.
  const Case cases[] = {
      {{{-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}}, {0.3f, 0, -0.2f}},  // inside the wheels
      {{{-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}}, {0, 0, 5}},         // far ahead: rear gets 0
      {{{0, 0, 1}, {0, 0, -1}}, {0, 0, 0.5f}},                               // a bike: wheels in a line
      {{{0, 0, 0}}, {3, 0, 3}},                                              // one wheel takes all
      {{{1, 0, 1}, {1, 0, 1}}, {0, 0, 0}},                                   // same spot: shared evenly
  };
  for (const Case& c : cases) {
    const auto m = PhysicsWorld::SplitSprungMass(c.points, c.com, 800.0f);
    ASSERT_EQ(m.size(), c.points.size());
    EXPECT_NEAR(std::accumulate(m.begin(), m.end(), 0.0f), 800.0f, 0.01f);
    for (float v : m) EXPECT_GE(v, 0.0f);
  }
  // The checks below pick cases by index, so keep the table's order. For the bike, the front share
  // is 800 * (0.5 + 1) / 2 = 600.
  const auto bike = PhysicsWorld::SplitSprungMass(cases[2].points, cases[2].com, 800.0f);
  EXPECT_NEAR(bike[0], 600.0f, 0.01f);
  const auto ahead = PhysicsWorld::SplitSprungMass(cases[1].points, cases[1].com, 800.0f);
  EXPECT_FLOAT_EQ(ahead[2], 0.0f);
}

TEST_F(WheelColliderTest, AirborneWheelReportsNoHitAndSteerTurnsTheHit) {
  // From 3 m up, one step of falling leaves the wheels far out of reach of the ground.
  Car(3.0f);
  Step(1);
  WheelHit hit;
  EXPECT_FALSE(wheels[0]->GetGroundHit(hit));
  EXPECT_FALSE(wheels[0]->isGrounded());
  StepSeconds(3.0);
  // Positive steering turns right: 90 degrees takes the wheel's forward direction from +z to +x,
  // as long as the car itself has not turned.
  wheels[0]->SetSteerAngle(90.0f);
  Step(1);
  ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
  EXPECT_NEAR(hit.forwardDir.x, 1.0f, 1e-3f) << "steered right";
  wheels[0]->SetMotorTorque(100.0f);
  wheels[0]->SetBrakeTorque(50.0f);
  EXPECT_FLOAT_EQ(wheels[0]->motorTorque(), 100.0f);
  // Disabled wheels carry nothing.
  wheels[3]->SetEnabled(false);
  // The step lets the world see the disabled wheel. The total must still be the whole mass, so the
  // remaining wheels take over its share.
  Step(1);
  EXPECT_FALSE(wheels[3]->isGrounded());
  EXPECT_NEAR(SprungSum(), 1000.0f, 0.5f);
}

/// Pushes its body forward in every physics step, as a vehicle controller would.
class Pusher : public Behaviour {
  ENGINE_COMPONENT(Pusher)

 public:
  Pusher() = default;
  // Uses the Rigidbody on its own object. 3,000 N along the body's own z axis gives 1,000 kg an
  // acceleration of 3 m/s^2.
  void FixedUpdate() override { GetComponent<Rigidbody>()->AddRelativeForce(Vector3(0, 0, 3000.0f)); }
};

TEST_F(WheelColliderTest, DrivenBodyStaysOnItsWheels) {
  Car();
  body->SetCenterOfMass(Vector3(0, -0.1f, 0));
  StepSeconds(1.0);
  // Added only after the car has settled, so the push lasts just the 4 s that the expected 12 m/s
  // is worked from.
  body->sceneObject()->AddComponent<Pusher>();
  StepSeconds(4.0);
  EXPECT_NEAR(body->velocity().z, 3.0f * 4.0f, 0.5f) << "3 m/s^2 for 4 s";
  for (auto* w : wheels) EXPECT_TRUE(w->isGrounded());
  EXPECT_LT(Vector3::Angle(body->transform()->up(), Vector3::up), 2.0f);
}

TEST_F(WheelColliderTest, StiffTyresDriveBrakeAndHoldSideways) {
  // A car driven by its own wheels: 4 x 350 N m on 0.35 m wheels is 4,000 N, 4 m/s^2.
  struct Case {
    const char* name;
    Vector3 startVelocity;
    float motor, brake, stiffness;
    Vector3 after2s;
    float tolerance;
  };
  // The motor rows expect 4 m/s^2 * 2 s = 8 m/s. The brake row must lose 10 m/s within 2 s, so it
  // needs at least 5 m/s^2 on average. The last row applies motor, brake and sideways slip
  // together, and with stiffness 0 none of them may change the velocity.
  const Case cases[] = {
      {"motor", {0, 0, 0}, 350.0f, 0.0f, 1.0f, {0, 0, 8.0f}, 0.5f},
      {"reverse", {0, 0, 0}, -350.0f, 0.0f, 1.0f, {0, 0, -8.0f}, 0.5f},
      {"brake stops it", {0, 0, 10.0f}, 0.0f, 5000.0f, 1.0f, {0, 0, 0}, 0.1f},
      {"sideways slip is taken out", {5.0f, 0, 0}, 0.0f, 0.0f, 1.0f, {0, 0, 0}, 0.1f},
      {"rolls freely", {0, 0, 6.0f}, 0.0f, 0.0f, 1.0f, {0, 0, 6.0f}, 0.1f},
      {"stiffness 0: no tyre force", {5.0f, 0, 0}, 350.0f, 5000.0f, 0.0f, {5.0f, 0, 0}, 0.1f},
  };
  float x = -50.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Car() appends, so without this the loops below would also set up and check the wheels of
    // earlier cars.
    wheels.clear();
    Car(0.6f, x += 20.0f);  // apart from the cars of earlier cases
    body->SetCenterOfMass(Vector3(0, 0, 0));
    for (auto* w : wheels) w->forwardFriction.stiffness = w->sidewaysFriction.stiffness = c.stiffness;
    StepSeconds(1.0);
    // Set after the settling second, so that friction has not already worn the start velocity down
    // when the 2 s begin.
    body->SetVelocity(c.startVelocity);
    for (auto* w : wheels) {
      w->SetMotorTorque(c.motor);
      w->SetBrakeTorque(c.brake);
    }
    StepSeconds(2.0);
    const Vector3 v = body->velocity();
    EXPECT_NEAR(v.x, c.after2s.x, c.tolerance);
    EXPECT_NEAR(v.z, c.after2s.z, c.tolerance);
    EXPECT_LT(Vector3::Angle(body->transform()->up(), Vector3::up), 3.0f);
    for (auto* w : wheels) EXPECT_TRUE(w->isGrounded());
  }
}

TEST_F(WheelColliderTest, SteeredFrontWheelsTurnTheCar) {
  Car();
  body->SetCenterOfMass(Vector3(0, 0, 0));
  StepSeconds(1.0);
  body->SetVelocity(Vector3(0, 0, 5.0f));
  wheels[0]->SetSteerAngle(20.0f);
  wheels[1]->SetSteerAngle(20.0f);
  StepSeconds(1.0);
  const Vector3 heading = body->transform()->forward();
  // Rolling without slip, the turn radius is 2.6 / tan(20 degrees), about 7.1 m, so 5 m/s for 1 s
  // turns the car some 40 degrees and heading.x would be near 0.64. The bound of 0.3, about 17
  // degrees, leaves room for slip and lost speed.
  EXPECT_GT(heading.x, 0.3f) << "turned right";
  EXPECT_GT(body->velocity().magnitude(), 3.0f);
  EXPECT_LT(Vector3::Angle(Vector3::ProjectOnPlane(body->velocity(), Vector3::up), heading), 10.0f)
      << "the car goes where it points";
}

TEST_F(WheelColliderTest, TyreGripIsCappedByTheLoad) {
  // 4 x 10,000 N of motor force on 9,810 N of load with grip 0.5: about 0.5 g.
  Car();
  body->SetCenterOfMass(Vector3(0, 0, 0));
  for (auto* w : wheels) w->forwardFriction.extremumValue = 0.5f;
  StepSeconds(1.0);
  for (auto* w : wheels) w->SetMotorTorque(3500.0f);
  StepSeconds(1.0);
  // The cap is 0.5 * 9,810 = 4,905 N, so one second gives about 4.9 m/s; uncapped, 40,000 N would
  // give 40 m/s.
  EXPECT_NEAR(body->velocity().z, 0.5f * 9.81f, 0.3f);
}

TEST_F(WheelColliderTest, SphereCastWheelFindsTheGround) {
  Car();
  // Switched before the first step, so the car also lands and settles on sphere casts. The load
  // must match that of the default cast.
  for (auto* w : wheels) w->useSphereCast = true;
  StepSeconds(4.0);
  EXPECT_NEAR(GroundForceSum(), 9810.0f, 98.1f);
}

TEST_F(WheelColliderTest, AHitOnGroundThatIsDestroyedBetweenStepsNoLongerNamesIt) {
  Car();
  StepSeconds(0.5);
  WheelHit hit;
  ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
  ASSERT_TRUE(hit.collider);
  // Unloading a map takes the ground away while the last step's hits are still held.
  scene().DestroyImmediate(scene().Find("ground"));
  WheelHit after;
  // The return value is left unchecked on purpose: what matters is that the collider reference now
  // tests false.
  wheels[0]->GetGroundHit(after);
  EXPECT_FALSE(after.collider);
  EXPECT_FALSE(hit.collider) << "a copy taken before the ground went empties too";
  StepSeconds(0.1);  // and stepping on reads nothing freed
}

}  // namespace
}  // namespace zindle::test
