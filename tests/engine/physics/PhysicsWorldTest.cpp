#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace zindle::test {
namespace {

// A world is made at scene start and nowhere else: in a runtime that has none, physics
// components are left out with an error (no world appears behind the game's back), and they
// join a world attached later when they are enabled again.
TEST(PhysicsWorldAttach, ComponentsWithoutAWorldAreLeftOutUntilOneIsAttached) {
  LogCapture log;
  Runtime runtime;
  SceneObject* crate = nullptr;
  runtime.Build([&](Scene& s) {
    crate = s.CreateObject("crate");
    crate->transform()->SetPosition(Vector3(0, 5, 0));
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    s.CreateObject("wheel", crate->transform())->AddComponent<WheelCollider>();
    SceneObject* post = s.CreateObject("post");
    post->AddComponent<Rigidbody>()->SetIsKinematic(true);
    post->AddComponent<FixedJoint>();
  });
  runtime.Frames(10, 0.02);
  EXPECT_EQ(PhysicsWorld::Get(runtime), nullptr) << "enabling a collider made a world";
  EXPECT_EQ(PhysicsWorld::Current(), nullptr);
  EXPECT_EQ(log.Count("no physics world in this runtime"), 5) << "collider, wheel, two bodies and joint";
  EXPECT_FLOAT_EQ(crate->transform()->position().y, 5.0f) << "a body left out does not fall";
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), 20.0f));
  Physics::SetGravity(Vector3(0, -1, 0));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no physics world: gravity ignored"));

  PhysicsWorld& world = PhysicsWorld::Attach(runtime);
  EXPECT_EQ(&PhysicsWorld::Attach(runtime), &world) << "a second attach keeps the first world";
  crate->SetActive(false);
  crate->SetActive(true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), hit, 20.0f));
  EXPECT_EQ(hit.collider->sceneObject(), crate);
  runtime.Frames(10, 0.02);
  EXPECT_LT(crate->transform()->position().y, 5.0f) << "the body falls once it is in the world";
  EXPECT_EQ(log.Count("no physics world in this runtime"), 5);
  runtime.scene().Clear();
}

}  // namespace
}  // namespace zindle::test
