// The two safety nets: the reset onto the nearest restore point, and the wrap at the map's edge.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "game/framework/feedback/SuperFuntimeFadeScript.h"
#include "game/jobs/GarageManager.h"
#include "game/vehicles/TrailerController.h"
#include "game/vehicles/WrapMonitor.h"
#include "tests/game/vehicles/HazardRig.h"

using engine::Vector3;

namespace zindle::test {
namespace {

// Checks what happens to a vehicle that has to be moved by force, either to a restore point or
// back over the map's edge. Each test builds the rig's scene, poses the car with Place, then calls
// the restore directly or steps frames so that the wrap monitor can act, and reads back pose and
// velocity. Points and trailer are created in the BuildScene callback where possible, because the
// rig has set its handler and point parent by then. Gravity is off on both bodies, so height
// changes come from the code under test.
class RestoreAndWrapTest : public HazardRig {
 protected:
  /// A trailer hitched behind the car, 6 m back, with a body of its own.
  void HitchTrailer(engine::Scene& s) {
    trailer = s.CreateObject("trailer");
    trailer->transform()->SetPosition({0, 0, -6});
    trailer->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1, 3});
    trailerBody = trailer->AddComponent<engine::Rigidbody>();
    trailerBody->SetUseGravity(false);
    // This reference is the only link made here between car and trailer; no joint is added.
    handler->data.TrailerControl = trailer->AddComponent<TrailerController>();
  }

  float Heading() const { return car->transform()->eulerAngles().y; }

  engine::SceneObject* trailer = nullptr;
  engine::Rigidbody* trailerBody = nullptr;
};

// One distance covers all three axes, so the total error may be at most 1 cm.
void ExpectNear(const Vector3& got, const Vector3& want, const char* why) {
  EXPECT_NEAR((got - want).magnitude(), 0, 0.01f) << why << ": got " << got.x << ", " << got.y << ", " << got.z;
}

TEST_F(RestoreAndWrapTest, TheNearestRestorePointWinsAndTheEarlierOnATie) {
  engine::SceneObject *a = nullptr, *b = nullptr, *c = nullptr;
  BuildScene([&](engine::Scene& s) {
    a = Point(s, {-10, 0, 0});
    b = Point(s, {10, 0, 0});
    c = Point(s, {0, 0, 50});
  });
  struct Case {
    Vector3 from;
    engine::SceneObject* want;
    const char* why;
  };
  // From (4, 5, 0) the second point is about 7.8 m away and the first about 14.9 m. From (0, 0,
  // 40) the third is 10 m away and the others about 41 m.
  const Case cases[] = {
      {{-3, 0, 0}, a, "nearer the first"},
      {{4, 5, 0}, b, "nearer the second"},
      {{0, 0, 0}, a, "a tie goes to the earlier"},
      {{0, 0, 40}, c, "by straight-line distance"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(RestorePointManager::GetNearestTransform(k.from), k.want->transform()) << k.why;
}

TEST_F(RestoreAndWrapTest, RestoringStopsTheVehicleOnThePointsPoseWithItsTrailerAndEndsTheImmersion) {
  BuildScene([&](engine::Scene& s) {
    Point(s, {100, 1, 0}, 90);
    Point(s, {-100, 1, 0}, 0);
    Water(s, 10, 60);
    HitchTrailer(s);
  });
  // Heading 30, the trailer in line 6 m behind, both wading in.
  const engine::Quaternion turn = engine::Quaternion::Euler(0, 30, 0);
  Place({5, 0, 0}, {3, 0, 0});
  car->transform()->SetRotation(turn);
  body->SetRotation(turn);
  // The offset is turned with the heading: at 30 degrees, 6 m back is about (-3, 0, -5.2), which
  // puts the trailer near (2, 0, -5.2).
  trailer->transform()->SetPosition(Vector3(5, 0, 0) + turn * Vector3(0, 0, -6));
  trailer->transform()->SetRotation(turn);
  trailerBody->SetPosition(trailer->transform()->position());
  trailerBody->SetRotation(turn);
  trailerBody->SetVelocity({3, 0, 0});
  while (!water->IsTouchingWater()) Step(1);
  StepSeconds(0.2);
  // Proves that the water has taken hold; without it the zero drag expected after the restore
  // would show nothing.
  ASSERT_FLOAT_EQ(body->drag(), 2);

  // The water held the car back a little; the trailer keeps where it is now relative to it.
  const Vector3 behind =
      engine::Quaternion::Inverse(car->transform()->rotation()) * (trailer->transform()->position() - car->transform()->position());
  RestorePointManager::RestoreCurrentVehicle();
  ExpectNear(car->transform()->position(), {100, 1, 0}, "on the nearest point");
  EXPECT_NEAR(Heading(), 90, 0.01f) << "the point's heading, not the vehicle's";
  EXPECT_EQ(body->velocity(), Vector3::zero);
  EXPECT_EQ(body->angularVelocity(), Vector3::zero);
  // The offset was taken in the car's own frame before the restore, so turning it by the point's
  // 90 degrees gives the new place: 6 m behind becomes 6 m towards -x, near (94, 1, 0).
  ExpectNear(trailer->transform()->position(), Vector3(100, 1, 0) + engine::Quaternion::Euler(0, 90, 0) * behind,
             "the trailer still behind");
  EXPECT_NEAR(behind.z, -6, 0.2f);
  EXPECT_EQ(trailerBody->velocity(), Vector3::zero);
  // No frame has run since the restore, so the restore itself must have cleared the water state
  // and the drag.
  EXPECT_FALSE(water->IsTouchingWater());
  EXPECT_FLOAT_EQ(body->drag(), 0);
  StepSeconds(1);
  EXPECT_FALSE(water->IsTouchingWater()) << "the exit that follows the teleport changes nothing";
  EXPECT_FALSE(calls.Has("Garage.FlipButton"));
}

TEST_F(RestoreAndWrapTest, NoVehicleOrNoRestorePointIsALoggedNoOp) {
  BuildScene();
  Place({5, 2, 7}, {1, 0, 0});
  RestorePointManager::RestoreCurrentVehicle();
  EXPECT_TRUE(log.Contains("no restore points"));
  ExpectNear(car->transform()->position(), {5, 2, 7}, "left where it was");

  // Now a point exists and the vehicle is missing, so each of the two refusals is reached on its
  // own.
  Point(scene(), {0, 0, 0});
  vehicles->activeVehicle = nullptr;
  RestorePointManager::RestoreCurrentVehicle();
  EXPECT_TRUE(log.Contains("no active vehicle"));
  ExpectNear(car->transform()->position(), {5, 2, 7}, "left where it was");
}

TEST_F(RestoreAndWrapTest, LeavingTheBoundsPutsTheVehicleBackInsideFacingInward) {
  WrapMonitor* wrap = nullptr;
  BuildScene([&](engine::Scene& s) { wrap = s.CreateObject("Wrap")->AddComponent<WrapMonitor>(); });
  struct Case {
    Vector3 from;
    Vector3 to;
    float heading;
    const char* why;
  };
  // The edges lie at 1000 on both axes. A wrap sets the car 20 m inside the edge it crossed and 10
  // m higher.
  const Case cases[] = {
      {{1000.5f, 3, 50}, {980, 13, 50}, 270, "past the right edge"},
      {{-1001, 3, 50}, {-980, 13, 50}, 90, "past the left edge"},
      {{50, 3, -1002}, {50, 13, -980}, 0, "past the bottom edge"},
      {{50, 3, 1002}, {50, 13, 980}, 180, "past the top edge"},
      {{1001, 3, 1002}, {1001, 13, 980}, 180, "past a corner: moved twice, x from the start of the frame"},
      {{1000, 3, -1000}, {1000, 3, -1000}, 0, "exactly on the edges: not moved"},
  };
  for (const Case& c : cases) {
    // Zero velocity keeps the car still, so any change of position is the wrap's.
    Place(c.from, {});
    car->transform()->SetRotation(engine::Quaternion::identity);
    // Clears the fade left by the previous case, so a fade-out seen after the step was started by
    // this one.
    if (SuperFuntimeFadeScript* fade = SuperFuntimeFadeScript::Instance.get()) fade->state = SuperFuntimeFadeScript::STATE_NOTHING;
    Step(1);
    ExpectNear(car->transform()->position(), c.to, c.why);
    // Compared as an angle difference, since a heading of 0 may also read as just under 360.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(Heading(), c.heading), 0, 0.01f) << c.why;
    const bool moved = c.from != c.to;
    ASSERT_TRUE(SuperFuntimeFadeScript::Instance);
    EXPECT_EQ(SuperFuntimeFadeScript::Instance->state == SuperFuntimeFadeScript::STATE_FADEOUT, moved) << c.why;
  }
  // The corner's x is mended in the next frame.
  Place({1001, 3, 1002}, {});
  Step(2);
  // The first frame gives (1001, 13, 980) and the second brings x to 980 and adds another 10 m of
  // height, hence 23.
  ExpectNear(car->transform()->position(), {980, 23, 980}, "a corner over two frames");
  (void)wrap;
}

TEST_F(RestoreAndWrapTest, AFastVehicleWrapsOnceAndTakesItsTrailer) {
  BuildScene([&](engine::Scene& s) {
    s.CreateObject("Wrap")->AddComponent<WrapMonitor>();
    HitchTrailer(s);
  });
  // Heading +x at 40 m/s, sliding a little sideways, towing.
  car->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));
  trailer->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));
  trailer->transform()->SetPosition({994, 0, 0});
  trailerBody->SetPosition({994, 0, 0});
  trailerBody->SetRotation(engine::Quaternion::Euler(0, 90, 0));
  Place({999.9f, 0, 0}, {40, 0, 3});
  trailerBody->SetVelocity({40, 0, 3});
  int wraps = 0;
  float lastX = car->transform()->position().x;
  for (int i = 0; i < 100; ++i) {
    Step(1);
    const float x = car->transform()->position().x;
    // At 40 m/s a 0.02 s frame moves the car 0.8 m, while a wrap throws it back about 20 m, so a
    // drop of more than 5 m can only be a wrap.
    if (x < lastX - 5) ++wraps;
    lastX = x;
  }
  // With its outward speed kept, the car would cover the 20 m to the edge again in about 25 frames
  // and wrap several times in these 100.
  EXPECT_EQ(wraps, 1) << "the outward motion went with the wrap";
  EXPECT_NEAR(body->velocity().x, 0, 0.01f);
  EXPECT_NEAR(body->velocity().z, 3, 0.01f) << "motion along the edge is kept";
  // Turned to face inward, the trailer is now on the outside, still behind the car.
  const Vector3 gap = trailer->transform()->position() - car->transform()->position();
  // The trailer began at 994 - 999.9 = -5.9 m from the car; the half turn to face inward flips the
  // sign.
  EXPECT_NEAR(gap.x, 5.9f, 0.05f);
  EXPECT_NEAR(gap.y, 0, 0.05f);
  EXPECT_NEAR(trailerBody->velocity().x, 0, 0.01f);
}

TEST_F(RestoreAndWrapTest, TheGarageStopsTheWrap) {
  BuildScene([&](engine::Scene& s) { s.CreateObject("Wrap")->AddComponent<WrapMonitor>(); });
  GarageManager::inGarage = true;
  Place({1200, 3, 0}, {});
  // A car just 1 m past the edge is wrapped within one frame, so two frames are enough to show
  // that this one is held.
  Step(2);
  ExpectNear(car->transform()->position(), {1200, 3, 0}, "held in the garage");
}

}  // namespace
}  // namespace zindle::test
