/*
 * Checks that Refs work in code compiled without the definition of the class they point to. The
 * tests build objects here, where Gear is complete, and pass the holders to functions from
 * RefHolder.h that copy, move, compare, clear or clone them. The first test follows plain values
 * through those calls and then destroys the target. The second clones an object tree and looks at
 * where the copied Refs point.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "tests/engine/core/RefHolder.h"
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace zindle::test {

// Completed only now, after GearRack and GearBox were declared with Refs to it.
class Gear : public Behaviour {
  ENGINE_COMPONENT(Gear)
 public:
  int teeth = 0;
};

namespace {

class RefToIncomplete : public SceneFixture {};

TEST_F(RefToIncomplete, HoldersCopyMoveAndTestWithoutTheTargetsDefinition) {
  Gear* first = nullptr;
  Gear* second = nullptr;
  Build([&](Scene& s) {
    first = s.CreateObject("first")->AddComponent<Gear>();
    second = s.CreateObject("second")->AddComponent<Gear>();
  });
  first->teeth = 12;

  GearRack rack;
  EXPECT_FALSE(IsSet(rack.gear));
  rack.gear = first;
  // The second entry is null, so an empty Ref inside the vector is carried through the copies too.
  rack.spares = {second, nullptr};
  EXPECT_TRUE(IsSet(rack.gear));
  EXPECT_FALSE(IsSet(rack.spares[1]));

  GearRack copy = CopyRack(rack);
  EXPECT_EQ(copy.gear->teeth, 12);
  ASSERT_EQ(copy.spares.size(), 2u);
  EXPECT_EQ(copy.spares[0].get(), second);
  EXPECT_TRUE(SameGear(copy.gear, rack.gear));
  EXPECT_FALSE(SameGear(copy.gear, copy.spares[0]));

  // copy is moved from here and not read again; later checks use moved.
  GearRack moved = MoveRack(std::move(copy));
  EXPECT_EQ(moved.gear.get(), first);
  GearRack assigned;
  AssignRack(assigned, moved);
  EXPECT_EQ(assigned.spares[0].get(), second);
  GearRack moveAssigned;
  MoveAssignRack(moveAssigned, std::move(assigned));
  EXPECT_EQ(moveAssigned.gear.get(), first);
  Clear(moveAssigned.gear);
  EXPECT_FALSE(IsSet(moveAssigned.gear));
  EXPECT_TRUE(IsSet(rack.gear)) << "clearing a copy leaves the original";
  // The rack destroyed is a copy made for the call. A Ref does not own its target, so first
  // survives.
  DestroyRack(std::make_unique<GearRack>(rack));
  EXPECT_EQ(rack.gear.get(), first);

  // A destroyed target reads as null through every holder, and two such Refs compare equal.
  scene().DestroyImmediate(first->sceneObject());
  EXPECT_FALSE(IsSet(rack.gear));
  EXPECT_FALSE(IsSet(moved.gear));
  // One of these Refs points to a destroyed object and the other was cleared by hand, yet both
  // count as null.
  EXPECT_TRUE(SameGear(rack.gear, moveAssigned.gear));
  EXPECT_EQ(rack.gear.get(), nullptr);
}

TEST_F(RefToIncomplete, CloneOfAComponentHoldingThemRedirectsRefsIntoTheCopy) {
  SceneObject* truck = nullptr;
  Gear* inner = nullptr;
  Gear* outer = nullptr;
  Build([&](Scene& s) {
    outer = s.CreateObject("depot")->AddComponent<Gear>();
    truck = s.CreateTemplate("Truck");
    // axle is a child of truck and so part of what gets cloned, while depot stands outside the
    // tree. This difference decides which Refs are redirected.
    inner = s.CreateObject("axle", truck->transform())->AddComponent<Gear>();
    GearBox* box = AddGearBox(*truck);
    box->gear = inner;
    box->rack.gear = inner;
    box->rack.spares = {outer};
  });

  SceneObject* copy = CopyTree(scene(), *truck);
  ASSERT_NE(copy, nullptr);
  auto* box = copy->GetComponent<GearBox>();
  ASSERT_NE(box, nullptr);
  Transform* axle = copy->transform()->Find("axle");
  ASSERT_NE(axle, nullptr);
  Gear* copiedInner = axle->sceneObject()->GetComponent<Gear>();
  ASSERT_NE(copiedInner, nullptr);
  // The clone must have a Gear of its own; otherwise the checks below would pass with Refs that
  // still point at the original.
  EXPECT_NE(copiedInner, inner);
  EXPECT_EQ(box->gear.get(), copiedInner) << "a Ref inside the tree points into the copy";
  EXPECT_EQ(box->rack.gear.get(), copiedInner);
  ASSERT_EQ(box->rack.spares.size(), 1u);
  EXPECT_EQ(box->rack.spares[0].get(), outer) << "a Ref outside the tree stays";
}

}  // namespace
}  // namespace zindle::test
