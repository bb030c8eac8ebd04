#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class Transforms : public zindle::test::SceneFixture {
 protected:
  Transform *parent = nullptr, *child = nullptr;
  void SetUp() override {
    Build([&](Scene& s) {
      parent = s.CreateObject("parent")->transform();
      child = s.CreateObject("child", parent)->transform();
    });
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    child->SetLocalPosition({0, 0, 1});
  }
};

TEST_F(Transforms, WorldPoseFollowsTheParentChain) {
  // Left-handed, y up: yaw 90 turns +z (forward) to +x.
  ExpectNear(child->position(), {12, 0, 0});
  ExpectNear(parent->forward(), {1, 0, 0});
  ExpectNear(parent->TransformPoint({0, 0, 1}), {12, 0, 0});
  ExpectNear(parent->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectNear(parent->TransformVector({0, 0, 1}), {2, 0, 0});
  ExpectNear(parent->InverseTransformVector({2, 0, 0}), {0, 0, 1});
  ExpectNear(child->eulerAngles(), {0, 90, 0});
  ExpectNear(child->lossyScale(), {2, 2, 2});
}

TEST_F(Transforms, SetParentKeepsOrDropsTheWorldPose) {
  child->SetParent(nullptr, true);
  ExpectNear(child->position(), {12, 0, 0});
  ExpectNear(child->localScale(), {2, 2, 2});
  child->SetParent(parent, true);
  ExpectNear(child->localPosition(), {0, 0, 1});
  child->SetParent(nullptr, false);
  ExpectNear(child->position(), {0, 0, 1});
  EXPECT_EQ(parent->childCount(), 0);
}

TEST_F(Transforms, HierarchyQueries) {
  EXPECT_TRUE(child->IsChildOf(parent));
  EXPECT_TRUE(child->IsChildOf(child));
  EXPECT_FALSE(parent->IsChildOf(child));
  EXPECT_EQ(parent->GetChild(0), child);
  EXPECT_EQ(parent->GetChild(3), nullptr);
  EXPECT_EQ(parent->Find("child"), child);
  EXPECT_EQ(parent->Find("nope"), nullptr);
  EXPECT_EQ(child->root(), parent);
  parent->SetParent(child);  // a cycle: refused
  EXPECT_EQ(parent->parent(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cycle"));
}

TEST_F(Transforms, HasChangedReachesEveryDescendant) {
  Transform* grandchild = scene().CreateObject("grandchild", child)->transform();
  parent->SetLocalPosition({1, 0, 0});
  grandchild->hasChanged = false;  // cleared by a watcher that did not read the pose
  parent->SetLocalPosition({2, 0, 0});
  EXPECT_TRUE(grandchild->hasChanged);
  ExpectNear(grandchild->position(), {4, 0, 0});
}

// The scene lists a reporting transform once per batch of moves, whether it moved itself or
// through an ancestor, and forgets one that is destroyed before the list is taken.
TEST_F(Transforms, MovesAreReportedOnceUntilTaken) {
  Transform* other = nullptr;
  Transform* doomed = nullptr;
  Build([&](Scene& s) {
    other = s.CreateObject("other")->transform();
    doomed = s.CreateObject("doomed")->transform();
  });
  child->ReportMoves();
  other->ReportMoves();
  doomed->ReportMoves();
  std::vector<Transform*> moved;
  scene().TakeMovedTransforms(moved);
  EXPECT_TRUE(moved.empty()) << "nothing moved since they asked";

  other->SetLocalScale({3, 3, 3});
  parent->SetPosition({1, 2, 3});  // the child moves with it
  child->SetLocalPosition({0, 1, 0});
  doomed->SetPosition({5, 5, 5});
  scene().DestroyImmediate(doomed->sceneObject());
  scene().TakeMovedTransforms(moved);
  EXPECT_EQ(moved, (std::vector<Transform*>{other, child}));
  scene().TakeMovedTransforms(moved);
  EXPECT_TRUE(moved.empty());

  parent->SetEulerAngles({0, 10, 0});
  scene().TakeMovedTransforms(moved);
  EXPECT_EQ(moved, (std::vector<Transform*>{child})) << "listed again after it was taken";
}

TEST_F(Transforms, ZeroScaleIsSafe) {
  parent->SetLocalScale({0, 1, 1});
  Vector3 p = parent->InverseTransformPoint({5, 5, 5});
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  child->SetParent(nullptr, true);
  EXPECT_TRUE(std::isfinite(child->localScale().x));
}

TEST_F(Transforms, LookAtRotateAndTranslate) {
  Transform* t = child;
  t->SetParent(nullptr, false);
  t->SetPosition({0, 0, 0});
  t->SetRotation(Quaternion::identity);
  t->LookAt(Vector3{0, 0, -5});
  ExpectNear(t->forward(), {0, 0, -1});
  t->SetRotation(Quaternion::identity);
  t->Rotate({0, 90, 0});
  t->Translate({0, 0, 1});  // along its own forward
  ExpectNear(t->position(), {1, 0, 0});
  t->Translate({0, 0, 1}, Space::World);
  ExpectNear(t->position(), {1, 0, 1});
}

TEST_F(Transforms, SiblingOrderUnderAParentAndAtTheRoot) {
  Transform* b = scene().CreateObject("b", parent)->transform();
  Transform* c = scene().CreateObject("c", parent)->transform();
  c->SetAsFirstSibling();
  EXPECT_EQ(parent->GetChild(0), c);
  EXPECT_EQ(child->GetSiblingIndex(), 1);
  child->SetAsLastSibling();
  EXPECT_EQ(parent->GetChild(2), child);
  b->SetSiblingIndex(99);  // clamped to the end
  EXPECT_EQ(b->GetSiblingIndex(), 2);
  // Root objects keep an order of their own.
  Transform* other = scene().CreateObject("other")->transform();
  EXPECT_EQ(other->GetSiblingIndex(), 1);
  other->SetAsFirstSibling();
  EXPECT_EQ(scene().RootObjects().front(), other->sceneObject());
  EXPECT_EQ(parent->GetSiblingIndex(), 1);
}

TEST_F(Transforms, RotateAboutOwnOrWorldAxes) {
  // A child of a parent turned 90 degrees about y; the child itself pitched 90 degrees down.
  child->SetLocalRotation(Quaternion::Euler(90, 0, 0));
  struct Case {
    Space space;
    Vector3 forward;  // world forward after a 90 degree turn about the y axis
  };
  const Case cases[] = {
      {Space::Self, {0, 0, -1}},   // about its own y: swings the nose sideways
      {Space::World, {0, -1, 0}},  // about world up: still pointing down
  };
  for (const Case& c : cases) {
    child->SetLocalRotation(Quaternion::Euler(90, 0, 0));
    child->Rotate({0, 90, 0}, c.space);
    ExpectNear(child->forward(), c.forward);
    child->SetLocalRotation(Quaternion::Euler(90, 0, 0));
    child->Rotate(Vector3::up, 90, c.space);
    ExpectNear(child->forward(), c.forward);
  }
  child->SetLocalEulerAngles({0, 450, -90});  // written angles read back in [0, 360)
  ExpectNear(child->localEulerAngles(), {0, 90, 270});
}

}  // namespace
