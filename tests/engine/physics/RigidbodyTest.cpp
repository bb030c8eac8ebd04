/*
 * Checks the motion of single bodies: forces, drag, limits, constraints, sleep, kinematic control
 * and the handling of bad input. Each test places one or more boxes, often without gravity so that
 * only the tested effect changes the velocity, and compares the state after a counted number of
 * 0.02 s steps with a hand calculation. Forces are added between steps and show in the velocity
 * after the next one, so a step always stands between a push and its check. Log messages are part
 * of the expected result wherever input is rejected.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace zindle::test {
namespace {

class RigidbodyTest : public PhysicsFixture {};

TEST_F(RigidbodyTest, BoxSettlesOnPlaneAndSleeps) {
  Rigidbody* box = nullptr;
  Build([&](Scene& s) {
    Ground(s);
    box = Box(s, "box", Vector3(0, 3, 0), 2.0f);
  });
  // The box drops 2.5 m in about 0.7 s, which leaves over 3 s for it to come to rest.
  StepSeconds(4.0);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
  EXPECT_LT(box->velocity().magnitude(), 0.05f);
  EXPECT_NEAR(Quaternion::Angle(box->transform()->rotation(), Quaternion::identity), 0.0f, 1.0f);
}

// One step of dt = 0.02 s on a 2 kg body without gravity: each mode's velocity change.
TEST_F(RigidbodyTest, ForceModesChangeVelocityAsTheirUnitsSay) {
  struct Case {
    ForceMode mode;
    float expectedDv;  // m/s after one step of a push of 10 along x
  };
  const Case cases[] = {
      {ForceMode::Force, 10.0f / 2.0f * 0.02f},  // F / m * dt
      {ForceMode::Acceleration, 10.0f * 0.02f},  // a * dt
      {ForceMode::Impulse, 10.0f / 2.0f},        // J / m
      {ForceMode::VelocityChange, 10.0f},        // dv
  };
  for (const Case& c : cases) {
    Rigidbody* rb = nullptr;
    // Each mode gets a fresh scene, so no velocity carries over from the case before.
    runtime.LoadScene([&](Scene& s) {
      rb = Box(s, "body", Vector3(0, 10, 0), 2.0f);
      rb->SetUseGravity(false);
    });
    rb->AddForce(Vector3(10, 0, 0), c.mode);
    Step(1);
    EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode);
    Step(1);
    EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-4f) << "a force lasts one step only";
  }
}

TEST_F(RigidbodyTest, ForceAtPositionAddsTorqueAboutCentreOfMass) {
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) {
    rb = Box(s, "body", Vector3(0, 10, 0), 1.0f);
    rb->SetUseGravity(false);
  });
  Step(1);
  // Pushing +x at a point above the centre turns the body about -z.
  rb->AddForceAtPosition(Vector3(1, 0, 0), rb->worldCenterOfMass() + Vector3(0, 1, 0), ForceMode::Impulse);
  Step(1);
  // An impulse of 1 N s on 1 kg gives 1 m/s wherever it is applied; the point of attack changes
  // only the spin.
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
  EXPECT_LT(rb->angularVelocity().z, -0.1f);
  EXPECT_NEAR(rb->angularVelocity().x, 0.0f, 1e-4f);
  // A push through the centre does not turn it.
  rb->SetAngularVelocity(Vector3());
  // The spin was cleared just before, so any rotation left after this step could come only from
  // the second push.
  rb->AddForceAtPosition(Vector3(1, 0, 0), rb->worldCenterOfMass(), ForceMode::Impulse);
  Step(1);
  EXPECT_NEAR(rb->angularVelocity().magnitude(), 0.0f, 1e-5f);
}

TEST_F(RigidbodyTest, DragTwoSlowsByFourPercentPerStep) {
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) {
    rb = Box(s, "body", Vector3(0, 10, 0), 1.0f);
    rb->SetUseGravity(false);
    rb->SetDrag(2.0f);
    rb->SetAngularDrag(0.0f);
    rb->SetVelocity(Vector3(10, 0, 0));
  });
  Step(10);
  // Each step multiplies the speed by 1 - 2 * 0.02 = 0.96, so ten steps leave about 6.65 m/s.
  EXPECT_NEAR(rb->velocity().x, 10.0f * std::pow(0.96f, 10.0f), 1e-3f);
  // A drag above 1 / dt stops the body in one step instead of reversing it.
  rb->SetDrag(100.0f);
  // Unlimited, the factor would be 1 - 100 * 0.02 = -1 and the body would fly backwards; it has to
  // stop at 0.
  Step(1);
  EXPECT_FLOAT_EQ(rb->velocity().x, 0.0f);
}

TEST_F(RigidbodyTest, AngularVelocityIsClampedToSevenByDefault) {
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) {
    rb = Box(s, "body", Vector3(0, 10, 0), 1.0f);
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0.0f);
  });
  EXPECT_FLOAT_EQ(rb->maxAngularVelocity(), 7.0f);
  // The push asks for 100 rad/s, far above the limit, and without angular drag the result is the
  // limit itself. The second push does the same against the raised limit.
  rb->AddTorque(Vector3(0, 100, 0), ForceMode::VelocityChange);
  Step(1);
  EXPECT_NEAR(rb->angularVelocity().magnitude(), 7.0f, 1e-3f);
  rb->SetMaxAngularVelocity(14.0f);
  rb->AddTorque(Vector3(0, 100, 0), ForceMode::VelocityChange);
  Step(1);
  EXPECT_NEAR(rb->angularVelocity().magnitude(), 14.0f, 1e-3f);
}

TEST_F(RigidbodyTest, ExplosionPushesAwayFadingToItsRadius) {
  // 1 kg bodies without gravity; impulses of 10 N s at the centre, radius 10 m.
  struct Case {
    Vector3 position;
    float upwards;
    Vector3 velocity;
  };
  // In the last case the lowered centre sets only the direction. The fading still uses the real
  // distance of 4 m: 10 * (1 - 4/10) = 6, split evenly over x and y as 6 / sqrt(2) = 4.243.
  const Case cases[] = {
      {{4, 0, 0}, 0.0f, {6, 0, 0}},    // 10 * (1 - 4/10) along +x
      {{0, 0, -5}, 0.0f, {0, 0, -5}},  // half way out
      {{12, 0, 0}, 0.0f, {0, 0, 0}},   // beyond the radius
      {{4, 0, 0}, 4.0f, {4.243f, 4.243f, 0}},  // the centre lowered by 4 m: pushed up at 45 degrees
  };
  std::vector<Rigidbody*> bodies;
  Build([&](Scene& s) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      // The bodies stand 100 m apart along z, so an explosion with a radius of 10 m reaches only
      // its own body.
      Rigidbody* rb = Box(s, "b" + std::to_string(i), cases[i].position + Vector3(0, 0, 100.0f * i));
      rb->SetUseGravity(false);
      bodies.push_back(rb);
    }
  });
  Step(1);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    bodies[i]->AddExplosionForce(10.0f, Vector3(0, 0, 100.0f * i), 10.0f, cases[i].upwards, ForceMode::Impulse);
  Step(1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR((bodies[i]->velocity() - cases[i].velocity).magnitude(), 0.0f, 0.02f);
  }
}

TEST_F(RigidbodyTest, FrozenAxesNeitherMoveNorTurn) {
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) { rb = Box(s, "body", Vector3(0, 10, 0)); });
  rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  // The push above the centre would also turn the body, so this covers the frozen rotation. At 1
  // m/s, ten steps carry it about 0.2 m along the free x axis.
  rb->AddForceAtPosition(Vector3(1, 0, 0), rb->worldCenterOfMass() + Vector3(0, 1, 0), ForceMode::VelocityChange);
  Step(10);
  EXPECT_FLOAT_EQ(rb->position().y, 10.0f) << "gravity cannot pull it down";
  EXPECT_GT(rb->position().x, 0.1f) << "x is free";
  EXPECT_LT(Quaternion::Angle(rb->rotation(), Quaternion::identity), 0.01f);
  // Unfrozen, it falls and turns from a push off its centre.
  rb->SetConstraints(RigidbodyConstraints::None);
  rb->AddForceAtPosition(Vector3(1, 0, 0), rb->worldCenterOfMass() + Vector3(0, 1, 0), ForceMode::Impulse);
  Step(10);
  EXPECT_LT(rb->position().y, 9.9f);
  EXPECT_GT(rb->angularVelocity().magnitude(), 0.1f);
  // At the centre of mass the spin has no lever arm, so the point's velocity equals the body's
  // even while it turns.
  EXPECT_NEAR((rb->GetPointVelocity(rb->worldCenterOfMass()) - rb->velocity()).magnitude(), 0.0f, 1e-4f);
}

TEST_F(RigidbodyTest, SleepingBodyWaitsUntilWokenOrPushed) {
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) { rb = Box(s, "prop", Vector3(0, 10, 0)); });
  // The body is put to sleep in mid-air, so gravity alone must not wake it.
  rb->Sleep();
  Step(10);
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_FLOAT_EQ(rb->position().y, 10.0f);
  rb->WakeUp();
  Step(10);
  EXPECT_LT(rb->position().y, 9.9f);
  rb->Sleep();
  rb->AddForce(Vector3(0, 0, 1), ForceMode::VelocityChange);
  Step(1);
  EXPECT_FALSE(rb->IsSleeping()) << "a push wakes it";
  // The push is along z because gravity, which is on here, changes only y.
  EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-3f);
}

TEST_F(RigidbodyTest, KinematicToggleStopsAndRestartsSimulation) {
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) { rb = Box(s, "body", Vector3(0, 10, 0)); });
  rb->SetIsKinematic(true);
  Step(10);
  EXPECT_FLOAT_EQ(rb->transform()->position().y, 10.0f) << "kinematic bodies ignore gravity";
  // Moved by its transform while kinematic.
  rb->transform()->SetPosition(Vector3(5, 10, 0));
  Step(1);
  // The body has to take over the position written to its transform at the next step. Later x is
  // still 5, so the jump must not have left any sideways speed.
  EXPECT_FLOAT_EQ(rb->position().x, 5.0f);
  rb->SetIsKinematic(false);
  Step(10);
  EXPECT_LT(rb->transform()->position().y, 9.9f) << "falls again once dynamic";
  EXPECT_NEAR(rb->transform()->position().x, 5.0f, 1e-4f);
}

TEST_F(RigidbodyTest, GravityAndDetectCollisionsSwitchAtRunTime) {
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) {
    Ground(s);
    rb = Box(s, "body", Vector3(0, 0.5f, 0));
  });
  Step(20);
  EXPECT_NEAR(rb->position().y, 0.5f, 0.02f) << "rests on the ground";
  // The body is resting on the ground at this point, so the contact it already has must be dropped
  // too. 20 steps are 0.4 s, a fall of about 0.8 m from y = 0.5.
  rb->SetDetectCollisions(false);
  Step(20);
  EXPECT_LT(rb->position().y, 0.0f) << "falls through once collisions are off";
  rb->SetUseGravity(false);
  // Switching gravity off does not take away the speed gained in the fall, so it is cleared before
  // the height is compared.
  rb->SetVelocity(Vector3());
  const float y = rb->position().y;
  Step(10);
  EXPECT_NEAR(rb->position().y, y, 1e-4f);
}

TEST_F(RigidbodyTest, CentreOfMassKeepsPoseAndMovesWorldCentre) {
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) {
    rb = Box(s, "body", Vector3(1, 10, 2), 1.0f, Vector3(2, 1, 4));
    rb->SetUseGravity(false);
  });
  Step(1);
  EXPECT_NEAR((rb->centerOfMass() - Vector3()).magnitude(), 0.0f, 1e-5f) << "centre of the box";
  const Vector3 inertiaBefore = rb->inertiaTensor();
  rb->SetCenterOfMass(Vector3(0, -0.5f, 1.0f));
  Step(1);
  EXPECT_NEAR((rb->transform()->position() - Vector3(1, 10, 2)).magnitude(), 0.0f, 1e-4f);
  // The new centre is the offset added to the unchanged position: (1, 10, 2) + (0, -0.5, 1) = (1,
  // 9.5, 3).
  EXPECT_NEAR((rb->worldCenterOfMass() - Vector3(1, 9.5f, 3)).magnitude(), 0.0f, 1e-4f);
  EXPECT_NE(rb->inertiaTensor().x, inertiaBefore.x) << "inertia follows the centre";
  // A push through the new centre only translates.
  rb->AddForceAtPosition(Vector3(0, 1, 0), rb->worldCenterOfMass(), ForceMode::VelocityChange);
  Step(1);
  EXPECT_NEAR(rb->angularVelocity().magnitude(), 0.0f, 1e-5f);
}

TEST_F(RigidbodyTest, BadInputIsIgnoredAndLoggedOncePerBody) {
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) {
    rb = Box(s, "crate", Vector3(0, 10, 0));
    rb->SetUseGravity(false);
  });
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  rb->AddForce(Vector3(nan, 0, 0));
  rb->SetVelocity(Vector3(inf, 0, 0));
  rb->SetPosition(Vector3(0, nan, 0));
  rb->AddTorque(Vector3(0, 0, -inf));
  Step(2);
  // Four bad calls on one body give a single message, and each call must leave position and
  // velocity as they were.
  EXPECT_EQ(log.Count("non-finite"), 1);
  EXPECT_TRUE(std::isfinite(rb->position().y));
  EXPECT_FLOAT_EQ(rb->position().y, 10.0f);
  EXPECT_FLOAT_EQ(rb->velocity().magnitude(), 0.0f);
}

TEST_F(RigidbodyTest, AbsurdForceResetsTheBodyInsteadOfPoisoningIt) {
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) {
    rb = Box(s, "crate", Vector3(0, 10, 0), 2.0f);
    rb->SetUseGravity(false);
  });
  Step(1);
  // The value is below the float limit of about 3.4e38 and passes a check for finite input, but
  // multiplied by the mass of 2 it overflows to infinity.
  rb->AddForce(Vector3(3e38f, 0, 0), ForceMode::VelocityChange);  // finite, but not once scaled
  Step(2);
  EXPECT_TRUE(std::isfinite(rb->transform()->position().x));
  EXPECT_NEAR(rb->transform()->position().y, 10.0f, 1e-3f);
  EXPECT_TRUE(log.Contains("non-finite force ignored"));
  EXPECT_FLOAT_EQ(rb->velocity().x, 0.0f);
}

TEST_F(RigidbodyTest, MassAtOrBelowZeroBecomesOneWithError) {
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) { rb = Box(s, "crate", Vector3(0, 10, 0)); });
  rb->SetMass(0.0f);
  EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
  rb->SetMass(-5.0f);
  EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
  // Unlike the message for non-finite input, this error is logged for each call.
  EXPECT_EQ(log.Count("mass must be above 0"), 2);
  rb->AddForce(Vector3(0, 0, 1), ForceMode::Impulse);
  Step(1);
  // The impulse of 1 N s gives 1 m/s, which shows that the simulation uses the replacement mass of
  // 1 as well.
  EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-4f);
}

TEST_F(RigidbodyTest, KinematicMovePositionCarriesVelocityIntoContacts) {
  Rigidbody* pusher = nullptr;
  Rigidbody* ball = nullptr;
  Build([&](Scene& s) {
    pusher = Box(s, "pusher", Vector3(0, 10, 0));
    pusher->SetIsKinematic(true);
    ball = Box(s, "ball", Vector3(1.2f, 10, 0));
    ball->SetUseGravity(false);
  });
  for (int i = 0; i < 20; ++i) {
    // Each move of 0.1 m in a 0.02 s step amounts to 5 m/s. The faces start 0.2 m apart, so the
    // pusher reaches the ball after about two steps and drives it on.
    pusher->MovePosition(pusher->position() + Vector3(0.1f, 0, 0));
    Step(1);
  }
  EXPECT_NEAR(pusher->transform()->position().x, 2.0f, 1e-3f);
  EXPECT_GT(ball->position().x, 2.4f) << "pushed ahead";
}

TEST_F(RigidbodyTest, MeshBodyFallsAsAHullOntoAHeightField) {
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) {
    auto field = std::make_shared<HeightField>();
    field->resolutionX = field->resolutionZ = 5;
    field->size = Vector3(40, 0, 40);
    // The 5 x 5 samples form a flat plateau at height 1. The corner at (-20, -20) puts the middle
    // of the field under the rock.
    field->heights.assign(25, 1.0f);
    SceneObject* terrain = s.CreateObject("terrain");
    terrain->transform()->SetPosition(Vector3(-20, 0, -20));
    terrain->AddComponent<TerrainCollider>()->SetTerrainData(field);

    auto cube = std::make_shared<CollisionMesh>();
    cube->vertices = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                      {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
    cube->triangles = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                       2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
    SceneObject* o = s.CreateObject("rock");
    o->transform()->SetPosition(Vector3(0, 4, 0));
    // The mesh collider is attached before the body, so the switch to a convex hull has to work in
    // that order.
    o->AddComponent<MeshCollider>()->SetSharedMesh(cube);
    rb = o->AddComponent<Rigidbody>();
  });
  StepSeconds(3.0);
  // The plateau at 1 plus half the cube's edge gives 1.5.
  EXPECT_NEAR(rb->position().y, 1.5f, 0.05f);
  EXPECT_TRUE(log.Contains("convex hull"));
}

TEST_F(RigidbodyTest, InstantiatedTemplatesSimulateOnTheirOwn) {
  SceneObject* prefab = nullptr;
  Build([&](Scene& s) {
    Ground(s);
    prefab = s.CreateTemplate("crate");
    prefab->AddComponent<BoxCollider>();
    prefab->AddComponent<Rigidbody>()->SetMass(5.0f);
  });
  // The copies are made after the scene was built, so their bodies join a world that already
  // exists. Each copy gets its own position and keeps the template's mass of 5.
  SceneObject* a = scene().Instantiate(prefab, Vector3(0, 3, 0), Quaternion::identity);
  SceneObject* b = scene().Instantiate(prefab, Vector3(5, 6, 0), Quaternion::identity);
  StepSeconds(3.0);
  EXPECT_NEAR(a->transform()->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(b->transform()->position().y, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(b->GetComponent<Rigidbody>()->mass(), 5.0f);
  EXPECT_FLOAT_EQ(prefab->transform()->position().y, 0.0f) << "the template stays out of the world";
  // Removing the collider lets the body fall through.
  scene().DestroyImmediate(a->GetComponent<BoxCollider>());
  // The body has been resting on the ground, so losing its collider must set it moving again; 0.5
  // s of fall takes it from 0.5 to well below 0.
  Step(25);
  EXPECT_LT(a->transform()->position().y, 0.0f);
}

}  // namespace
}  // namespace zindle::test
