// Static colliders that game code moves. The world looks only at the transforms that moved and
// keeps static objects asleep between their moves, so these check that nothing is missed: every
// way of moving one is seen by the next step, and a static that appears next to a sleeping body,
// or is moved against it or away from it, still raises its events.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace zindle::test {
namespace {

class StaticColliderTest : public PhysicsFixture {
 protected:
  /// Where a ray straight down at (x, z) from 10 m up hits, or -100 for nothing.
  float HitHeight(float x, float z) {
    RaycastHit hit;
    if (!Physics::Raycast(Vector3(x, 10, z), Vector3(0, -1, 0), hit, 20.0f)) return -100.0f;
    return hit.point.y;
  }
};

TEST_F(StaticColliderTest, MovesByGameCodeReachTheWorldInTheNextStep) {
  struct Case {
    const char* what;
    std::function<void(SceneObject& pad, SceneObject& holder)> move;
    float top;  // where the pad's top face is then (m)
  };
  const Case cases[] = {
      // Moved once: found at its new height.
      {"raised", [](SceneObject& pad, SceneObject&) { pad.transform()->SetPosition(Vector3(0, 2.5f, 0)); }, 3.0f},
      // Moved twice between steps: the last pose counts.
      {"moved twice",
       [](SceneObject& pad, SceneObject&) {
         pad.transform()->SetPosition(Vector3(0, 7, 0));
         pad.transform()->SetPosition(Vector3(0, 1.5f, 0));
       },
       2.0f},
      // Moved through its parent.
      {"parent moved", [](SceneObject&, SceneObject& holder) { holder.transform()->SetPosition(Vector3(0, 4, 0)); },
       4.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime.LoadScene([](Scene&) {});
    SceneObject* pad = nullptr;
    SceneObject* holder = nullptr;
    Build([&](Scene& s) {
      holder = s.CreateObject("holder");
      pad = s.CreateObject("pad", holder->transform());
      pad->AddComponent<BoxCollider>();
      // A second collider on the same object moves with the first.
      pad->AddComponent<SphereCollider>()->SetRadius(0.25f);
    });
    Step(2);
    ASSERT_NEAR(HitHeight(0, 0), 0.5f, 1e-3f);
    c.move(*pad, *holder);
    Step();
    EXPECT_NEAR(HitHeight(0, 0), c.top, 1e-3f);
    EXPECT_NEAR(HitHeight(0.4f, 0.4f), c.top, 1e-3f) << "the box, not only the sphere";
    EXPECT_FALSE(pad->transform()->hasChanged) << "the step took the pose";
    Step(3);
    EXPECT_NEAR(HitHeight(0, 0), c.top, 1e-3f) << "and it stays there";
  }
}

// A box that has come to rest and sleeps, then statics around it.
TEST_F(StaticColliderTest, StaticsMadeOrMovedNextToASleepingBodyRaiseTheirEvents) {
  Rigidbody* box = nullptr;
  ContactRecorder* events = nullptr;
  Build([&](Scene& s) {
    Ground(s);
    box = Box(s, "box", Vector3(0, 0.6f, 0));
    events = box->sceneObject()->AddComponent<ContactRecorder>();
  });
  StepSeconds(5.0);
  ASSERT_TRUE(box->IsSleeping());

  // A trigger made around it.
  SceneObject* zone = scene().CreateObject("zone");
  zone->transform()->SetPosition(box->transform()->position());
  auto* trigger = zone->AddComponent<SphereCollider>();
  trigger->SetRadius(2.0f);
  trigger->SetIsTrigger(true);
  Step(2);
  EXPECT_EQ(events->Count("TriggerEnter:zone"), 1);

  // A wall moved against its side, then away again.
  SceneObject* wall = scene().CreateObject("wall");
  wall->transform()->SetPosition(Vector3(10, 1, 0));
  wall->AddComponent<BoxCollider>()->SetSize(Vector3(1, 2, 4));
  Step(2);
  EXPECT_EQ(events->Count("CollisionEnter:wall"), 0);
  wall->transform()->SetPosition(Vector3(box->transform()->position().x + 0.995f, 1, 0));
  Step(2);
  EXPECT_EQ(events->Count("CollisionEnter:wall"), 1);
  EXPECT_EQ(events->Count("CollisionExit:wall"), 0);
  wall->transform()->SetPosition(Vector3(10, 1, 0));
  Step(2);
  EXPECT_EQ(events->Count("CollisionExit:wall"), 1);
  EXPECT_EQ(events->Count("CollisionExit:ground"), 0) << "still resting on the ground";
}

}  // namespace
}  // namespace zindle::test
