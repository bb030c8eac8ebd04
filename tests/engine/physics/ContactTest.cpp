/*
 * Checks which collision and trigger events the physics engine raises, on which objects, and with
 * what data. Build fills a scene and runs no simulation itself, Step and StepSeconds advance it,
 * and ContactRecorder keeps each event as text made of its kind and the other object's name. Count
 * accepts just the start of that text, so "CollisionExit" covers exits from anything. Counts add
 * up over a whole test, and some later checks rely on earlier events.
 */
#include <gtest/gtest.h>

#include "engine/physics/PhysicMaterial.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace zindle::test {
namespace {

class ContactTest : public PhysicsFixture {};

TEST_F(ContactTest, DroppedBodyEntersWithItsImpactSpeed) {
  Rigidbody* box = nullptr;
  ContactRecorder* boxEvents = nullptr;
  ContactRecorder* groundEvents = nullptr;
  Build([&](Scene& s) {
    groundEvents = Ground(s)->AddComponent<ContactRecorder>();
    box = Box(s, "box", Vector3(0, 0.62f, 0), 3.0f);
    // Without gravity the speed stays at exactly 10 until impact, so the reported value can be
    // compared closely.
    box->SetUseGravity(false);
    box->SetVelocity(Vector3(0, -10, 0));
    boxEvents = box->sceneObject()->AddComponent<ContactRecorder>();
  });
  Step(3);
  ASSERT_EQ(boxEvents->Count("CollisionEnter:ground"), 1);
  ASSERT_EQ(groundEvents->Count("CollisionEnter:box"), 1);
  // The ASSERT on the count above keeps this from reading an empty list.
  const Collision& hit = boxEvents->enters.front();
  // Taken from before the step: the solver has already stopped the box.
  EXPECT_NEAR(hit.relativeVelocity.magnitude(), 10.0f, 0.05f);
  // The ground does not move, so 0 - (-10) = +10 along y.
  EXPECT_GT(hit.relativeVelocity.y, 9.9f) << "the ground's velocity minus the box's";
  // Each side is told about the other's body: the ground has none, so the box sees null, while the
  // ground sees the box.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(groundEvents->enters.front().rigidbody, box);
  ASSERT_GT(hit.contactCount(), 0);
  EXPECT_NEAR(hit.GetContact(0).normal.y, 1.0f, 1e-3f) << "from the ground towards the box";
  EXPECT_NEAR(groundEvents->enters.front().GetContact(0).normal.y, -1.0f, 1e-3f);
  // Stopping the box takes 3 * 10 = 30, and the bound of 27 leaves some room for the solver.
  EXPECT_GT(hit.impulse.y, 3.0f * 9.0f) << "stopping 3 kg at 10 m/s";
  EXPECT_GT(boxEvents->stays, 0);
  // Lifted away: exit on both sides.
  box->SetPosition(Vector3(0, 5, 0));
  // With gravity off and no speed left, the box stays where it was put and cannot touch the ground
  // again.
  box->SetVelocity(Vector3());
  Step(1);
  EXPECT_EQ(boxEvents->Count("CollisionExit:ground"), 1);
  EXPECT_EQ(groundEvents->Count("CollisionExit:box"), 1);
}

TEST_F(ContactTest, EventsReachTheBodyObjectOfAChildCollider) {
  ContactRecorder* parentEvents = nullptr;
  ContactRecorder* childEvents = nullptr;
  Build([&](Scene& s) {
    Ground(s);
    SceneObject* car = s.CreateObject("car");
    car->transform()->SetPosition(Vector3(0, 1, 0));
    car->AddComponent<Rigidbody>();
    parentEvents = car->AddComponent<ContactRecorder>();
    SceneObject* bumper = s.CreateObject("bumper", car->transform());
    bumper->transform()->SetLocalPosition(Vector3(0, -0.5f, 0));
    bumper->AddComponent<BoxCollider>()->SetSize(Vector3(1, 0.2f, 1));
    childEvents = bumper->AddComponent<ContactRecorder>();
  });
  StepSeconds(1.0);
  EXPECT_EQ(parentEvents->Count("CollisionEnter:ground"), 1);
  EXPECT_EQ(childEvents->Count("CollisionEnter:ground"), 1);
}

TEST_F(ContactTest, TriggerEnterAndExitAlsoByTeleport) {
  Rigidbody* body = nullptr;
  ContactRecorder* waterEvents = nullptr;
  ContactRecorder* bodyEvents = nullptr;
  Build([&](Scene& s) {
    SceneObject* water = s.CreateObject("water");
    water->transform()->SetPosition(Vector3(0, 0, 10));
    auto* box = water->AddComponent<BoxCollider>();
    box->SetSize(Vector3(4, 4, 4));
    box->SetIsTrigger(true);
    waterEvents = water->AddComponent<ContactRecorder>();
    body = Box(s, "car", Vector3(0, 0, 0));
    body->SetUseGravity(false);
    body->SetVelocity(Vector3(0, 0, 10));
    bodyEvents = body->sceneObject()->AddComponent<ContactRecorder>();
  });
  // The zone spans z 8 to 12. At 10 m/s the car reaches its near face after roughly 0.75 s and is
  // near the middle after one second.
  StepSeconds(1.0);  // drives in
  EXPECT_EQ(waterEvents->Count("TriggerEnter:car"), 1);
  EXPECT_EQ(bodyEvents->Count("TriggerEnter:water"), 1);
  EXPECT_EQ(bodyEvents->Count("Collision"), 0) << "triggers do not collide";
  body->SetVelocity(Vector3());
  body->SetPosition(Vector3(0, 0, 10));
  // The car was moved by SetPosition but is still inside, so it must get stays and no exit.
  Step(5);
  EXPECT_GT(bodyEvents->stays, 0);
  EXPECT_EQ(bodyEvents->Count("TriggerExit"), 0);
  // Teleported out.
  body->transform()->SetPosition(Vector3(50, 0, 0));
  // A single step has to be enough: the overlap is gone at once, with no movement through the
  // boundary.
  Step(1);
  EXPECT_EQ(waterEvents->Count("TriggerExit:car"), 1);
  EXPECT_EQ(bodyEvents->Count("TriggerExit:water"), 1);
  // And back in by teleport.
  body->transform()->SetPosition(Vector3(0, 0, 10));
  Step(1);
  // The total is two, the first being the drive in.
  EXPECT_EQ(bodyEvents->Count("TriggerEnter:water"), 2);
}

TEST_F(ContactTest, KinematicBodyInStaticTriggerIsReported) {
  ContactRecorder* zoneEvents = nullptr;
  Build([&](Scene& s) {
    SceneObject* zone = s.CreateObject("zone");
    auto* sphere = zone->AddComponent<SphereCollider>();
    sphere->SetRadius(2.0f);
    sphere->SetIsTrigger(true);
    zoneEvents = zone->AddComponent<ContactRecorder>();
    // The body starts at the centre of the zone and never moves, so the enter has to come from the
    // overlap itself and not from crossing the border.
    Rigidbody* car = Box(s, "traffic", Vector3(0, 0, 0));
    car->SetIsKinematic(true);
    // A static collider in the zone raises nothing.
    s.CreateObject("post")->AddComponent<BoxCollider>();
  });
  Step(2);
  EXPECT_EQ(zoneEvents->Count("TriggerEnter:traffic"), 1);
  EXPECT_EQ(zoneEvents->Count("TriggerEnter:post"), 0);
}

TEST_F(ContactTest, KinematicBodyTouchesOnlyDynamicBodies) {
  // A kinematic car sunk into a static road and a kinematic neighbour raises nothing; a
  // dynamic body that runs into it does, on both sides.
  ContactRecorder* carEvents = nullptr;
  Rigidbody* runner = nullptr;
  Build([&](Scene& s) {
    Ground(s);
    Rigidbody* car = Box(s, "traffic", Vector3(0, 0.4f, 0));
    car->SetIsKinematic(true);
    carEvents = car->sceneObject()->AddComponent<ContactRecorder>();
    // Placed 0.9 m away so that the two cars overlap, yet neither may report the other.
    Box(s, "neighbour", Vector3(0.9f, 0.4f, 0))->SetIsKinematic(true);
    runner = Box(s, "player", Vector3(0, 0.6f, -3));
    runner->SetUseGravity(false);
  });
  Step(5);
  // Both overlaps have been present for five steps by now, so an empty list shows that they are
  // ignored and not just late.
  EXPECT_TRUE(carEvents->events.empty());
  runner->SetVelocity(Vector3(0, 0, 10));
  StepSeconds(0.5);
  EXPECT_EQ(carEvents->Count("CollisionEnter:player"), 1);
  // One enter in total, which rules out the road and the neighbour as sources.
  EXPECT_EQ(carEvents->Count("CollisionEnter:"), 1);
  ASSERT_FALSE(carEvents->enters.empty());
  // The other body's velocity minus the car's own: 10 - 0 along z.
  EXPECT_NEAR(carEvents->enters.front().relativeVelocity.z, 10.0f, 0.1f) << "a kinematic body moved by its transform has no velocity";
}

TEST_F(ContactTest, DestroyedObjectEndsItsContacts) {
  ContactRecorder* groundEvents = nullptr;
  ContactRecorder* zoneEvents = nullptr;
  Rigidbody* box = nullptr;
  Build([&](Scene& s) {
    groundEvents = Ground(s)->AddComponent<ContactRecorder>();
    box = Box(s, "box", Vector3(0, 0.5f, 0));
    SceneObject* zone = s.CreateObject("zone");
    auto* trig = zone->AddComponent<BoxCollider>();
    trig->SetSize(Vector3(4, 4, 4));
    trig->SetIsTrigger(true);
    zoneEvents = zone->AddComponent<ContactRecorder>();
  });
  Step(5);
  ASSERT_EQ(groundEvents->Count("CollisionEnter:box"), 1);
  ASSERT_EQ(zoneEvents->Count("TriggerEnter:box"), 1);
  // The pointer box must not be used after this. The exit events below still have to carry the
  // object's name, though it is gone by the time they are checked.
  scene().Destroy(box->sceneObject());
  Step(1);
  EXPECT_EQ(groundEvents->Count("CollisionExit:box"), 1);
  EXPECT_EQ(zoneEvents->Count("TriggerExit:box"), 1);
  // Further steps would show an exit that is raised again while the contact stays absent.
  Step(3);
  EXPECT_EQ(groundEvents->Count("CollisionExit"), 1) << "once only";
}

TEST_F(ContactTest, MaterialsCombineFrictionAndBounce) {
  // The average is (0.2 + 0.6) / 2 = 0.4.
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Average, 0.6f, PhysicMaterialCombine::Average),
                  0.4f);
  // The later mode in Average < Minimum < Multiply < Maximum wins.
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Minimum, 0.6f, PhysicMaterialCombine::Average),
                  0.2f);
  // Multiply outranks Minimum, so 0.5 * 0.6 = 0.3; one step further, Maximum outranks Multiply and
  // gives 0.6.
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.5f, PhysicMaterialCombine::Multiply, 0.6f, PhysicMaterialCombine::Minimum),
                  0.3f);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.5f, PhysicMaterialCombine::Multiply, 0.6f, PhysicMaterialCombine::Maximum),
                  0.6f);

  // A bouncy ball on a bouncy floor comes back up; a dead one does not.
  auto bouncy = std::make_shared<PhysicMaterial>("rubber");
  bouncy->bounciness = 1.0f;
  // Maximum is the highest mode, so the ball's bounciness of 1 wins whatever the ground's own
  // setting is.
  bouncy->bounceCombine = PhysicMaterialCombine::Maximum;
  Rigidbody* ball = nullptr;
  Build([&](Scene& s) {
    Ground(s);
    SceneObject* o = s.CreateObject("ball");
    o->transform()->SetPosition(Vector3(0, 2, 0));
    auto* sphere = o->AddComponent<SphereCollider>();
    sphere->SetSharedMaterial(bouncy);
    ball = o->AddComponent<Rigidbody>();
  });
  float peakAfterBounce = 0;
  bool bounced = false;
  for (int i = 0; i < 100; ++i) {
    Step(1);
    // Height is recorded only once the ball is moving up, otherwise the starting height of 2 would
    // pass as the peak.
    if (ball->velocity().y > 1.0f) bounced = true;
    if (bounced) peakAfterBounce = std::max(peakAfterBounce, ball->position().y);
  }
  EXPECT_TRUE(bounced);
  EXPECT_GT(peakAfterBounce, 1.5f);
}

TEST_F(ContactTest, FrictionOfTheMaterialsSlowsASlidingBox) {
  auto ice = std::make_shared<PhysicMaterial>("ice");
  ice->dynamicFriction = 0.0f;
  // Minimum outranks Average, so against an averaging ground the result is min(0, ground) = 0 and
  // not half of the ground's friction.
  ice->frictionCombine = PhysicMaterialCombine::Minimum;
  Rigidbody* onIce = nullptr;
  Rigidbody* onRoad = nullptr;
  Build([&](Scene& s) {
    Ground(s);
    onIce = Box(s, "ice", Vector3(0, 0.5f, 0));
    onIce->sceneObject()->GetComponent<BoxCollider>()->SetSharedMaterial(ice);
    onRoad = Box(s, "road", Vector3(0, 0.5f, 10));
  });
  // Lets both boxes settle on the ground first, so that friction acts from the moment they are
  // pushed.
  Step(5);
  onIce->SetVelocity(Vector3(5, 0, 0));
  onRoad->SetVelocity(Vector3(5, 0, 0));
  Step(25);
  EXPECT_NEAR(onIce->velocity().x, 5.0f, 0.1f);
  // The loss is about 0.6 * 9.81 * 0.5 = 2.9, which leaves some 2.1 m/s.
  EXPECT_LT(onRoad->velocity().x, 2.5f) << "0.6 friction takes about 3 m/s in half a second";
}

}  // namespace
}  // namespace zindle::test
