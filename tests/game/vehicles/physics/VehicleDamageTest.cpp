/*
 * Feeds hand-made collisions to the vehicle controller of a rig car and checks how its damage
 * component bends a drawn panel, a collision hull and an attached node, and how a repair undoes
 * it. BuildDamagedCar() must run before the first Hit(), which injects one contact and steps once,
 * so damage can be read as soon as it returns. Repair() starts a process that needs further steps.
 * The raw pointers in the fixture are views of components the scene holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "engine/input/InputDevices.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/vehicles/physics/VehicleDamage.h"
#include "tests/game/vehicles/physics/VehicleRig.h"

using namespace engine;
using Tandrel::VehicleController;
using Tandrel::VehicleDamage;

namespace zindle::test {
namespace {

// The rig car with a damage component: a panel mesh on its right side with one vertex at the
// impact point P = (0.8, 0.4, 0) and the others out of reach, a convex collision box, and a
// mirror node at P. Impacts come as the physics world reports them, through the controller.
class VehicleDamageTest : public VehicleRigFixture {
 protected:
  // Local x in metres of the panel vertices, the hull's right face and the mirror, so one impact
  // at P reaches all three.
  static constexpr float kSide = 0.8f;

  void BuildDamagedCar(const std::function<void(VehicleDamage&)>& tune = nullptr) {
    Car(CarSpec(), [](VehicleController& c) {
      // Hit() expects the very next step to raise its impact, so no waiting time may be left
      // between two impacts.
      c.impactIntervalRandom = 0;
      c.impactInterval = 0;
    }, [&](Scene& s) {
      SceneObject* car = controller->sceneObject();
      damage = car->AddComponent<VehicleDamage>();

      SceneObject* panel = s.CreateObject("panel", car->transform());
      auto mesh = std::make_shared<Mesh>();
      mesh->SetVertices({{kSide, 0.4f, 0}, {kSide, 0.4f, 3}, {kSide, 3, 0}});
      mesh->SetTriangles({0, 1, 2});
      shared = mesh;
      filter = panel->AddComponent<MeshFilter>();
      filter->sharedMesh = mesh;
      damage->meshes.emplace_back(filter);

      SceneObject* shell = s.CreateObject("hull", car->transform());
      auto box = std::make_shared<CollisionMesh>();
      // The bits of i pick the corner: bit 0 the side, bit 1 the height, bit 2 the end. Corner 5
      // is (0.8, 0.2, 0.6).
      for (int i = 0; i < 8; ++i)
        box->vertices.push_back({i & 1 ? kSide : -kSide, i & 2 ? 0.6f : 0.2f, i & 4 ? 0.6f : -0.6f});
      box->triangles = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                        2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
      firstHull = box;
      hull = shell->AddComponent<MeshCollider>();
      hull->SetConvex(true);
      hull->SetSharedMesh(box);
      damage->colliders.emplace_back(hull);

      mirror = s.CreateObject("mirror", car->transform())->transform();
      mirror->SetLocalPosition({kSide, 0.4f, 0});
      damage->nodes.emplace_back(mirror);
      if (tune) tune(*damage);
    });
    shared.reset();
    firstHull.reset();
    StepSeconds(0.5);  // settled
  }

  /// An impact at car-local P moving into the car's side at `speed` m/s.
  void Hit(float speed, Vector3 at = {kSide, 0.4f, 0}) {
    Collision c;
    c.collider = road->transform()->GetChild(0)->sceneObject()->GetComponent<Collider>();
    c.sceneObject = c.collider->sceneObject();
    c.transform = c.collider->transform();
    // Velocity, point and normal are given in the car's frame and turned into world space, so the
    // hit lands on the same spot however the car stands after settling.
    c.relativeVelocity = body->transform()->TransformDirection(Vector3(-speed, 0, 0));
    ContactPoint p;
    p.point = body->transform()->TransformPoint(at);
    p.normal = body->transform()->TransformDirection(Vector3(-1, 0, 0));
    p.otherCollider = c.collider;
    c.contacts.push_back(p);
    static_cast<Behaviour*>(controller)->OnCollisionEnter(c);
    Step();  // the next physics step raises the impact
  }

  Vector3 Vertex(int i) const { return filter->sharedMesh->vertices()[static_cast<std::size_t>(i)]; }
  // The four right corners all lie 0.63 m from P, and the largest x falls below kSide only when
  // every one of them has moved inward.
  float HullRight() const {
    float x = -1e9f;
    for (const Vector3& v : hull->sharedMesh()->vertices) x = std::max(x, v.x);
    return x;
  }

  VehicleDamage* damage = nullptr;
  MeshFilter* filter = nullptr;
  MeshCollider* hull = nullptr;
  Transform* mirror = nullptr;
  std::shared_ptr<Mesh> shared;
  std::shared_ptr<const CollisionMesh> firstHull;
};

TEST_F(VehicleDamageTest, AVertexMovesAlongTheImpactByStrengthTimesMultiplierTimesAFiftieth) {
  struct Row {
    float speed, multiplier, maxDisplacement, minVelocity;
    float inward;  // m the vertex at P moves towards -x
    const char* why;
  };
  const Row rows[] = {
      {10, 1, 0.5f, 1, 10 * 1 * 0.02f * 0.1f, "an impact of 0.2, a tenth of it at the centre"},
      {10, 3, 0.5f, 1, 10 * 3 * 0.02f * 0.1f, "the multiplier scales it"},
      {3, 1, 0.5f, 3, 0, "at minVelocity nothing happens"},
      {400, 1, 0.5f, 1, 0.5f, "held at maxDisplacement"},
      {400, 1, 5, 1, kSide, "stopped where it would pass through the mesh's origin"},
  };
  // At this rate a repair is over within the two steps below, so each row starts from an undented
  // panel.
  BuildDamagedCar([](VehicleDamage& d) { d.vertexRepairRate = 1000; });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    damage->multiplier = row.multiplier;
    damage->maxDisplacement = row.maxDisplacement;
    damage->minVelocity = row.minVelocity;
    Hit(row.speed);
    EXPECT_NEAR(Vertex(0).x, kSide - row.inward, 1e-4f);
    EXPECT_NEAR(Vertex(0).y, 0.4f, 1e-5f);  // along the impact, not towards the origin
    EXPECT_NEAR(Vertex(0).z, 0.0f, 1e-5f);
    EXPECT_EQ(Vertex(1), Vector3(kSide, 0.4f, 3));  // out of reach
    // The comparison is strict, so 3 m/s against a minimum of 3 gives 0. The damage figure is not
    // cut by maxDisplacement: at 400 m/s it is 0.8 even where the vertex stops at 0.5.
    const float strength = row.speed > row.minVelocity ? row.speed * row.multiplier * 0.02f * 0.1f : 0.0f;
    EXPECT_NEAR(damage->meshDamage(), strength, 1e-4f);
    damage->Repair();
    Step(2);
    ASSERT_FALSE(damage->isRepairing());
  }
}

TEST_F(VehicleDamageTest, NodesTakeHalfTheImpactAndTurnAtMostTenDegreesPerAxis) {
  BuildDamagedCar([](VehicleDamage& d) { d.maxDisplacement = 10; });
  Vector3 position = mirror->localPosition();
  for (int i = 0; i < 20; ++i) {
    const Vector3 before = mirror->localEulerAngles();
    // Aims at the mirror's present place, as it has wandered from P after the first impact and
    // would otherwise drift away from the centre.
    Hit(10, mirror->localPosition());
    const Vector3 after = mirror->localEulerAngles();
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_LE(std::fabs(Mathf::DeltaAngle(before[axis], after[axis])), 10.001f) << "impact " << i;
    // Half of the 0.2 impact inward, plus up to 0.1 of jitter.
    const Vector3 moved = mirror->localPosition() - position;
    EXPECT_LE((moved - Vector3(-0.1f, 0, 0)).magnitude(), 0.1001f) << "impact " << i;
    position = mirror->localPosition();
  }
  EXPECT_GT(damage->nodeDamage(), 0.0f);
}

TEST_F(VehicleDamageTest, NothingEndsFartherThanMaxDisplacementFromItsPlace) {
  BuildDamagedCar([](VehicleDamage& d) { d.maxDisplacement = 0.05f; });
  // With a multiplier of 1 and no limit, each impact would push the vertex 200 * 0.02 * 0.1 = 0.4
  // m. Ten of them show that the limit counts from the original place and not from the last one.
  for (int i = 0; i < 10; ++i) Hit(200);
  EXPECT_LE(Vector3::Distance(Vertex(0), {kSide, 0.4f, 0}), 0.05f + 1e-5f);
  EXPECT_LE(Vector3::Distance(mirror->localPosition(), {kSide, 0.4f, 0}), 0.05f + 1e-5f);
  EXPECT_NEAR(HullRight(), kSide, 0.05f + 1e-5f);
}

TEST_F(VehicleDamageTest, ARepairRunsUntilEverythingIsBackThenTheCollidersSnapBack) {
  // An impact at 20 m/s is now worth 20 * 5 * 0.02 = 2, and a tenth of it moves the panel vertex
  // 0.2 m, from 0.8 to 0.6, if no limit steps in.
  BuildDamagedCar([](VehicleDamage& d) { d.multiplier = 5; });
  const float whole = hull->bounds().max().x;
  Hit(20);
  const float dentedHull = HullRight();
  ASSERT_LT(dentedHull, kSide - 0.05f);
  ASSERT_GT(damage->colliderDamage(), 0.0f);
  // The physics shape is the dented one.
  Step();
  EXPECT_LT(hull->bounds().max().x, whole - 0.05f);

  const float dented = Vertex(0).x;
  damage->Repair();
  Step(5);
  // Under way: the panel and the mirror creep back, the collision mesh waits.
  EXPECT_TRUE(damage->isRepairing());
  EXPECT_GT(Vertex(0).x, dented);
  EXPECT_LT(Vertex(0).x, kSide - 0.1f);
  EXPECT_EQ(HullRight(), dentedHull);

  int frames = 0;
  // The frame limit, 40 s of simulated time, turns a repair that does not end into a failed
  // assertion.
  while (damage->isRepairing() && frames < 2000) {
    Step();
    ++frames;
  }
  ASSERT_FALSE(damage->isRepairing());
  // The panel may stop within 2 mm of its old shape, while the mirror and the hull must match
  // their old values exactly.
  EXPECT_LT(Vector3::Distance(Vertex(0), {kSide, 0.4f, 0}), 0.002f);
  EXPECT_EQ(mirror->localPosition(), Vector3(kSide, 0.4f, 0));
  EXPECT_EQ(mirror->localRotation(), Quaternion::identity);
  EXPECT_EQ(HullRight(), kSide);
  EXPECT_EQ(damage->meshDamage(), 0.0f);
  EXPECT_EQ(damage->colliderDamage(), 0.0f);
  EXPECT_EQ(damage->nodeDamage(), 0.0f);

  // The R key starts one too.
  Hit(20);
  InputDevices::Of(runtime).QueueKeyDown(KeyCode::R);
  Step();
  EXPECT_TRUE(damage->isRepairing());
}

TEST_F(VehicleDamageTest, AThousandDentsAndRepairsKeepTheSameMeshes) {
  BuildDamagedCar([](VehicleDamage& d) {
    d.multiplier = 5;
    d.vertexRepairRate = 1000;  // a repair takes a frame
  });
  std::weak_ptr<const CollisionMesh> templateHull = firstHull;
  // Raw pointers, taken once the component has its own meshes in place, so they do not add to the
  // use count checked at the end.
  const CollisionMesh* working = hull->sharedMesh().get();
  const Mesh* drawn = filter->sharedMesh.get();
  std::set<const void*> seen;
  for (int i = 0; i < 1000; ++i) {
    Hit(20);
    ASSERT_LT(HullRight(), kSide) << "cycle " << i;
    seen.insert(hull->sharedMesh().get());
    seen.insert(filter->sharedMesh.get());
    damage->Repair();
    Step(2);
    ASSERT_FALSE(damage->isRepairing()) << "cycle " << i;
    seen.insert(hull->sharedMesh().get());
  }
  // One drawn mesh and one collision mesh all along; the hull the car was built with is gone.
  EXPECT_EQ(seen, (std::set<const void*>{working, drawn}));
  EXPECT_EQ(hull->sharedMesh().use_count(), 2);  // the collider's and the damage's
  EXPECT_TRUE(templateHull.expired());
  EXPECT_EQ(HullRight(), kSide);
}

}  // namespace
}  // namespace zindle::test
