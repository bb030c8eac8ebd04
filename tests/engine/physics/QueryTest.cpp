/*
 * Compares ray, sphere, line and overlap queries, and the layer collision matrix, with distances
 * worked out by hand from the scenes. Several tests share one row of boxes and query it from the
 * origin along +z, so that a hit's name and distance tell which box answered. Layers, enabled
 * flags and trigger settings are then changed between queries, often without a step, to check that
 * the next query already sees the change. The matrix tests step the world instead and read where
 * bodies come to rest.
 */
#include <gtest/gtest.h>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/TerrainCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace zindle::test {
namespace {

class QueryTest : public PhysicsFixture {
 protected:
  /// Unit boxes in a row along +z at z = 5, 10, 15 on layers 0, 8 and 2.
  void Row() {
    Build([&](Scene& s) {
      const int layers[] = {0, 8, 2};
      for (int i = 0; i < 3; ++i) {
        SceneObject* o = s.CreateObject("box" + std::to_string(i));
        o->transform()->SetPosition(Vector3(0, 0, 5.0f * (i + 1)));
        o->AddComponent<BoxCollider>();
        // The layer is set after the collider is added, so a change of layer must reach a shape
        // that already exists. The near faces of the boxes lie at z = 4.5, 9.5 and 14.5.
        o->SetLayer(layers[i]);
      }
    });
  }
};

// Bullet's own convex cast misses long boxes at random places along them; rays down onto a 1 km
// static road and onto a long box child of a body must hit its top everywhere.
TEST_F(QueryTest, RaysHitLongBoxesAllAlongThem) {
  Rigidbody* body = nullptr;
  Build([&](Scene& s) {
    SceneObject* road = s.CreateObject("Road");
    road->transform()->SetPosition(Vector3(0, -0.5f, 0));
    road->AddComponent<BoxCollider>()->SetSize(Vector3(1000, 1, 20));
    SceneObject* deck = s.CreateObject("Deck");
    deck->transform()->SetPosition(Vector3(0, 4.5f, 100));
    body = deck->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    SceneObject* plank = s.CreateObject("Plank", deck->transform());
    // The plank has no body of its own and belongs to the deck's, which is the body a hit must
    // report. Its top is at 4.5 + 0.5 = 5 and it reaches 450 m to either side.
    plank->AddComponent<BoxCollider>()->SetSize(Vector3(900, 1, 10));
  });
  Step(1);
  int misses = 0;
  // The 7.3 m spacing gives about 135 sample points along the road, all inside its ends at x =
  // ±500.
  for (float x = -490; x <= 490; x += 7.3f) {
    RaycastHit hit;
    if (!Physics::Raycast(Vector3(x, 1, 0.3f), Vector3(0, -1, 0), hit, 5) || std::abs(hit.point.y) > 1e-4f) ++misses;
    // Limiting x to 440 keeps these rays clear of the plank's ends at 450. From y = 8 they should
    // meet the top at y = 5 after 3 m.
    if (std::abs(x) < 440 &&
        (!Physics::Raycast(Vector3(x, 8, 100), Vector3(0, -1, 0), hit, 5) || std::abs(hit.point.y - 5) > 1e-4f ||
         hit.rigidbody != body))
      ++misses;
  }
  EXPECT_EQ(misses, 0);
}

TEST_F(QueryTest, RaycastHitRecordAndMasks) {
  Row();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->sceneObject()->name(), "box0");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // The boxes are colliders without a Rigidbody, so the hit has a collider but no body.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.transform(), hit.collider->transform());
  const Bounds b = hit.collider->bounds();
  EXPECT_NEAR((b.center - Vector3(0, 0, 5)).magnitude(), 0.0f, 1e-4f);
  EXPECT_NEAR((b.size() - Vector3(1, 1, 1)).magnitude(), 0.0f, 1e-4f);

  struct Case {
    int mask;
    const char* expected;  // first hit, or "" for none
  };
  // The ray is 100 m long and crosses all three boxes, so the mask alone decides the answer.
  // Asking for layer 2 by name still gives nothing, and an empty mask matches no layer.
  const Case cases[] = {
      {1 << 8, "box1"},  // only layer 8
      {~1, "box1"},      // everything but layer 0
      {1 << 2, ""},      // layer 2 never answers ray casts
      {LayerMasks::kAllLayers, "box0"},
      {0, ""},
  };
  for (const Case& c : cases) {
    RaycastHit h;
    const bool any = Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), h, 100.0f, c.mask);
    // The collider is read only after a hit; a miss is compared as an empty name.
    EXPECT_EQ(any ? h.collider->sceneObject()->name() : std::string(), c.expected) << c.mask;
  }
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), 4.0f)) << "too short";
  // The near face of the first box is at z = 4.5, so a line to z = 6 crosses it and a line to z =
  // 4 stops short.
  EXPECT_TRUE(Physics::Linecast(Vector3(0, 0, 0), Vector3(0, 0, 6)));
  EXPECT_FALSE(Physics::Linecast(Vector3(0, 0, 0), Vector3(0, 0, 4)));
  const auto all = Physics::RaycastAll(Vector3(0, 0, 0), Vector3(0, 0, 1), 100.0f, LayerMasks::kAllLayers);
  ASSERT_EQ(all.size(), 2u) << "layer 2 left out";
  // RaycastAll has to return its hits nearest first: box0 at 4.5 m, then box1 at 9.5 m.
  EXPECT_LT(all[0].distance, all[1].distance);
  // Overlaps do see layer 2 when the mask asks for it.
  EXPECT_TRUE(Physics::CheckSphere(Vector3(0, 0, 15), 0.2f, 1 << 2));
}

TEST_F(QueryTest, MovingToLayerTwoHidesFromRaysAtOnce) {
  Row();
  SceneObject* first = scene().Find("box0");
  // No step is made between changing the layer and casting, so the change must take effect at
  // once, and again when it is undone below.
  first->SetLayer(2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->sceneObject()->name(), "box1");
  first->SetLayer(0);
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->sceneObject()->name(), "box0");
}

TEST_F(QueryTest, DisabledCollidersAndInactiveObjectsAreNotHit) {
  Row();
  SceneObject* first = scene().Find("box0");
  first->GetComponent<BoxCollider>()->SetEnabled(false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->sceneObject()->name(), "box1");
  first->GetComponent<BoxCollider>()->SetEnabled(true);
  scene().Find("box1")->SetActive(false);
  // The shift binds tighter than the or, so the mask is layer 8 plus layer 0. With box1 inactive
  // only box0 can answer, and with layer 8 alone nothing can.
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit, 100.0f, 1 << 8 | 1));
  EXPECT_EQ(hit.collider->sceneObject()->name(), "box0");
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit, 100.0f, 1 << 8));
}

TEST_F(QueryTest, SphereCastDistanceIsHowFarTheSphereMoved) {
  Row();
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast(Vector3(0, 0, 0), 0.5f, Vector3(0, 0, 1), hit, 100.0f));
  // The distance is the travel of the sphere's centre, while the hit point lies on the surface of
  // the box.
  EXPECT_NEAR(hit.distance, 4.0f, 0.02f);  // face at 4.5 minus the radius
  EXPECT_NEAR(hit.point.z, 4.5f, 0.02f);
  // Passing beside the box, the sphere grazes it only when wide enough.
  EXPECT_FALSE(Physics::SphereCast(Vector3(1.2f, 0, 0), 0.5f, Vector3(0, 0, 1), hit, 7.0f));
  // The side of the box is at x = 0.5 and the sphere's centre passes at x = 1.2, a gap of 0.7 m: a
  // radius of 0.5 misses and 0.8 touches.
  EXPECT_TRUE(Physics::SphereCast(Vector3(1.2f, 0, 0), 0.8f, Vector3(0, 0, 1), hit, 7.0f));
}

TEST_F(QueryTest, TriggerPolicy) {
  Build([&](Scene& s) {
    SceneObject* o = s.CreateObject("zone");
    o->transform()->SetPosition(Vector3(0, 0, 5));
    o->AddComponent<BoxCollider>()->SetIsTrigger(true);
  });
  const Vector3 o(0, 0, 0), d(0, 0, 1);
  EXPECT_TRUE(Physics::Raycast(o, d, 10.0f, LayerMasks::kAllLayers, QueryTriggerInteraction::UseGlobal));
  EXPECT_FALSE(Physics::Raycast(o, d, 10.0f, LayerMasks::kAllLayers, QueryTriggerInteraction::Ignore));
  // The global switch decides only for UseGlobal; the query with Collide below still finds the
  // trigger while the switch is off.
  Physics::SetQueriesHitTriggers(false);
  EXPECT_FALSE(Physics::Raycast(o, d, 10.0f, LayerMasks::kAllLayers, QueryTriggerInteraction::UseGlobal));
  EXPECT_TRUE(Physics::Raycast(o, d, 10.0f, LayerMasks::kAllLayers, QueryTriggerInteraction::Collide));
  EXPECT_EQ(
      Physics::OverlapSphere(Vector3(0, 0, 5), 0.1f, LayerMasks::kAllLayers, QueryTriggerInteraction::Collide).size(),
      1u);
}

TEST_F(QueryTest, LayerMatrixStopsContacts) {
  Rigidbody* a = nullptr;
  Rigidbody* b = nullptr;
  Build([&](Scene& s) {
    Ground(s)->SetLayer(9);
    a = Box(s, "a", Vector3(0, 0.5f, 0));
    a->sceneObject()->SetLayer(8);
    b = Box(s, "b", Vector3(3, 0.5f, 0));
    b->sceneObject()->SetLayer(10);
  });
  Physics::IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8)) << "symmetric";
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(10, 9));
  // 25 steps are 0.5 s, in which a free fall covers about 1.2 m: from y = 0.5 body a ends near
  // -0.7, below the -0.5 checked. Body b starts at the same height and must not sink.
  Step(25);
  EXPECT_LT(a->position().y, -0.5f) << "layer 8 falls through layer 9";
  EXPECT_NEAR(b->position().y, 0.5f, 0.02f);
  // Turning the pair back on at run time applies to new contacts.
  Physics::IgnoreLayerCollision(8, 9, false);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
  // Layer 40 is outside the 32 layers there are, so the call is expected to log the allowed range.
  Physics::IgnoreLayerCollision(40, 1);
  EXPECT_TRUE(log.Contains("0..31"));
}

TEST_F(QueryTest, LayerMatrixFiltersEachChildOfABody) {
  // Layer 9 passes through the ground (layer 0); layer 8 does not. The body's own object is
  // on layer 9 and its lower child on 9 too, so it settles on its upper child.
  Physics::IgnoreLayerCollision(9, 0);
  Rigidbody* rb = nullptr;
  Build([&](Scene& s) {
    Ground(s);
    SceneObject* o = s.CreateObject("body");
    o->SetLayer(9);
    o->transform()->SetPosition(Vector3(0, 3, 0));
    rb = o->AddComponent<Rigidbody>();
    rb->SetFreezeRotation(true);
    SceneObject* upper = s.CreateObject("upper", o->transform());
    upper->SetLayer(8);
    upper->AddComponent<BoxCollider>();
    SceneObject* lower = s.CreateObject("lower", o->transform());
    lower->SetLayer(9);
    lower->transform()->SetLocalPosition(Vector3(0, -1, 0));
    lower->AddComponent<BoxCollider>();
  });
  StepSeconds(2.0);
  // A height of 0.5 means that the upper child carries the body. If the lower child touched the
  // ground the body would rest at 1.5, and if the body's own layer counted for all its children it
  // would fall through.
  EXPECT_NEAR(rb->position().y, 0.5f, 0.05f);
}

TEST_F(QueryTest, ShapesAnswerRaysAtTheirSurfaces) {
  // Each shape stands alone at x = 100 * i; rays come in from 10 m away.
  Build([&](Scene& s) {
    SceneObject* capsuleZ = s.CreateObject("capsuleZ");
    auto* c = capsuleZ->AddComponent<CapsuleCollider>();
    c->SetRadius(0.5f);
    c->SetHeight(3.0f);
    // Direction 2 lays the capsule along z. The height of 3 includes the round ends, so the tip is
    // 1.5 m from the centre and a ray from z = -10 travels 8.5 m.
    c->SetDirection(2);
    SceneObject* scaledSphere = s.CreateObject("scaledSphere");
    scaledSphere->transform()->SetPosition(Vector3(100, 0, 0));
    // With an uneven scale the sphere stays a sphere and takes the largest factor: 0.5 * 2 = 1.
    // Its centre moves with the z scale of 1, so the near side is at z = 0.
    scaledSphere->transform()->SetLocalScale(Vector3(1, 2, 1));
    scaledSphere->AddComponent<SphereCollider>()->SetCenter(Vector3(0, 0, 1));
    SceneObject* scaledBox = s.CreateObject("scaledBox");
    scaledBox->transform()->SetPosition(Vector3(200, 0, 0));
    scaledBox->transform()->SetLocalScale(Vector3(2, 2, 2));
    auto* b = scaledBox->AddComponent<BoxCollider>();
    b->SetSize(Vector3(1, 1, 4));
    // The scale of 2 acts on both size and centre: the box is 8 m long around z = 2, from -2 to 6.
    // Seen from the side its half width is 1, so the last ray goes from x = 190 to 199.
    b->SetCenter(Vector3(0, 0, 1));
  });
  struct Case {
    Vector3 origin, direction;
    float distance;
  };
  const Case cases[] = {
      {{-10, 0, 0}, {1, 0, 0}, 9.5f},    // capsule side: its radius
      {{0, 0, -10}, {0, 0, 1}, 8.5f},    // capsule end: half its height
      {{0, -10, 0}, {0, 1, 0}, 9.5f},    //
      {{100, 0, -10}, {0, 0, 1}, 10.0f}, // sphere: radius 0.5 * 2, centre at z = 1
      {{200, 0, -10}, {0, 0, 1}, 8.0f},  // box: 8 m long, centre at z = 2 after scaling
      {{190, 0, 2}, {1, 0, 0}, 9.0f},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit, 20.0f)) << c.origin.x << " " << c.origin.z;
    EXPECT_NEAR(hit.distance, c.distance, 0.02f) << c.origin.x << " " << c.origin.z;
  }
}

TEST_F(QueryTest, StaticMeshAndHeightField) {
  Build([&](Scene& s) {
    auto field = std::make_shared<HeightField>();
    field->resolutionX = field->resolutionZ = 3;
    field->size = Vector3(20, 0, 20);
    // Nine samples over 20 m leave 10 m between neighbours, and the terrain's position is its
    // corner. The middle sample of 2 therefore stands at world (110, 10), and halfway to its
    // neighbour, at x = 105, the surface is at 1. The heights count as metres although size.y is
    // 0.
    field->heights = {0, 0, 0, 0, 2, 0, 0, 0, 0};
    SceneObject* terrain = s.CreateObject("terrain");
    terrain->transform()->SetPosition(Vector3(100, 0, 0));
    terrain->AddComponent<TerrainCollider>()->SetTerrainData(field);

    auto ramp = std::make_shared<CollisionMesh>();
    ramp->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 1, 5}, {-5, 1, 5}};
    // The winding makes the upper side the front. The ramp climbs from 0 at z = -5 to 1 at z = 5,
    // so the ray at z = 0 meets it at 0.5, and the ray from below meets only the back.
    ramp->triangles = {0, 2, 1, 0, 3, 2};
    s.CreateObject("ramp")->AddComponent<MeshCollider>()->SetSharedMesh(ramp);

    auto broken = std::make_shared<CollisionMesh>();
    broken->vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};  // collinear: no area
    broken->triangles = {0, 1, 2, 0, 1, 7};                // and an index out of range
    s.CreateObject("broken")->AddComponent<MeshCollider>()->SetSharedMesh(broken);
  });
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(110, 50, 10), Vector3::down, hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f) << "the peak in the middle";
  ASSERT_TRUE(Physics::Raycast(Vector3(105, 50, 10), Vector3::down, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  // SampleHeight takes terrain coordinates: world x = 105 is 5 m from the corner at 100. The
  // collider and the sampling function must agree between samples.
  EXPECT_NEAR(hit.point.y,
              std::static_pointer_cast<const HeightField>(
                  hit.collider->sceneObject()->GetComponent<TerrainCollider>()->terrainData())
                  ->SampleHeight(5, 10),
              1e-3f);
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3::down, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  EXPECT_EQ(hit.collider->sceneObject()->name(), "ramp");
  EXPECT_FALSE(Physics::Raycast(Vector3(0, -10, 0), Vector3::up, 20.0f)) << "back faces do not answer";
  // Both triangles of the broken mesh are unusable, yet the mesh is reported once.
  EXPECT_EQ(log.Count("no usable triangle"), 1);
}

TEST_F(QueryTest, BadQueriesFindNothing) {
  Row();
  const float nan = std::nanf("");
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vector3(nan, 0, 0), Vector3(0, 0, 1), hit));
  EXPECT_FALSE(Physics::Raycast(Vector3(), Vector3(), hit));
  EXPECT_FALSE(Physics::SphereCast(Vector3(), -1.0f, Vector3(0, 0, 1), hit));
  EXPECT_TRUE(Physics::OverlapSphere(Vector3(0, 0, 5), nan).empty());
  // An infinite length is valid input, unlike the NaN origin, zero direction and negative radius
  // above, and must still find the box.
  EXPECT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit, Physics::kInfinity));
}

}  // namespace
}  // namespace zindle::test
