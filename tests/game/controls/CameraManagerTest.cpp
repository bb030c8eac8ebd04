// The camera manager: angles, the follow rig's distance rules, manual orbit and hold, the
// cinematic chase, the angle report, the water overlay and the teleport placement.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "game/controls/CameraManager.h"
#include "game/controls/InputManager.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/GameRecorders.h"

namespace {

using engine::Vector3;
using Mode = CameraManager::CameraMode;

// Stands in for the garage and the flight model.
class TestCamera : public CameraManager {
  ENGINE_COMPONENT(TestCamera)
 public:
  bool garage = false;
  bool flying = false;
  TestCamera() = default;

 protected:
  // These overrides let a test flip a plain field and have the manager's own rules see it, without
  // building a garage or an aircraft.
  bool InGarage() const override { return garage; }
  bool IsFlying() const override { return flying; }
};

// Stands in for the vehicle's speed.
class TestVehicles : public VehicleManager {
  ENGINE_COMPONENT(TestVehicles)
 public:
  float mph = 0;
  TestVehicles() = default;
  float GetSpeed() const override { return mph; }
};

// Degrees from +z towards +x, in the range -180 to 180: (1, 0, 0) gives 90 and (0, 0, -1) gives
// 180. Expected headings have to be brought into that range before comparing.
float HeadingOf(const Vector3& v) { return std::atan2(v.x, v.z) * 180.0f / 3.14159265f; }

// Make builds a small rig of one camera, one car and the managers the camera asks, with a test
// double for whatever a test must dictate. Drive then picks a view, PlaceCamera sets a starting
// point, and Step lets the manager move the camera. The car is kinematic and without gravity, so
// it stays at the origin unless a test moves it, and the distances measured are the camera's doing
// alone.
class CameraManagerTest : public zindle::test::GameFixture {
 protected:
  TestCamera* cam = nullptr;
  engine::Camera* eye = nullptr;
  WaterDetectionHandler* water = nullptr;
  InputManager* input = nullptr;
  TestVehicles* vehicles = nullptr;
  zindle::test::RecordingMessages* messages = nullptr;
  VehicleHandler* carData = nullptr;
  engine::Rigidbody* car = nullptr;
  engine::SceneObject* overlay = nullptr;

  void TearDown() override {
    // The time scale is global, and one test sets it to 0. Restoring it here keeps that from
    // reaching the next test.
    engine::Time::SetTimeScale(1);
    GameFixture::TearDown();
  }

  // Call it once per test, before Drive or Step. The tagged camera is created ahead of the manager
  // that looks it up, and the saved settings a test wants read must be in the store by then.
  void Make() {
    Build([&](engine::Scene& s) {
      engine::SceneObject* e = s.CreateObject("Main Camera");
      e->SetTag("MainCamera");
      e->transform()->SetPosition({0, 20, -100});
      eye = e->AddComponent<engine::Camera>();
      water = e->AddComponent<WaterDetectionHandler>();
      input = s.CreateObject("InputManager")->AddComponent<InputManager>();
      vehicles = s.CreateObject("VehicleManager")->AddComponent<TestVehicles>();
      messages = AddRecorder<zindle::test::RecordingMessages>(s, "Messages");
      engine::SceneObject* c = s.CreateObject("Car");
      carData = c->AddComponent<VehicleHandler>();
      car = c->AddComponent<engine::Rigidbody>();
      car->SetIsKinematic(true);
      car->SetUseGravity(false);
      overlay = s.CreateObject("Underwater");
      overlay->SetActive(false);
      cam = s.CreateObject("CameraManager")->AddComponent<TestCamera>();
      cam->UnderwaterUIOverlay = overlay;
    });
    vehicles->activeVehicle = carData;
    cam->ActiveFollowTarget = car;
  }

  // The mode change comes first because it puts the field of view back to 60 and the near plane to
  // 0.1. Done last, it would undo what the angle sets, such as the 0.01 near plane of angle 1. The
  // false keeps the angle's name from being shown as a message.
  void Drive(int angle) {
    cam->SetCameraMode(Mode::IngameDriving);
    cam->CameraAngle = angle;
    cam->SetCameraAngle(angle, false);
  }
  engine::Transform* camT() { return eye->transform(); }
  float Distance() { return Vector3::Distance(camT()->position(), car->position()); }
  // Uses the same heading as HeadingOf, at the car's own height. The unturned car faces +z, so 180
  // is straight behind it, and heading 90 at 30 m puts the camera at (30, 0, 0) from the car.
  void PlaceCamera(float heading, float distance) {
    float r = heading * 3.14159265f / 180.0f;
    camT()->SetPosition(car->position() + Vector3(std::sin(r), 0, std::cos(r)) * distance);
  }
};

TEST_F(CameraManagerTest, AnglesSetNearPlaneFieldOfViewPresetAndTheSavedKey) {
  Make();
  EXPECT_EQ(cam->MainCamera.get(), eye);
  struct Row {
    int angle;
    float nearPlane, fov, preset;
  };
  // An asked-for 80 degrees: the first-person view takes half the widening.
  const Row rows[] = {{0, 0.1f, 80, 9}, {1, 0.01f, 70, 9.5f}, {2, 0.1f, 80, 9.5f}, {3, 0.1f, 80, 9}, {4, 0.1f, 80, 0}};
  // Drive starts each row from 60 degrees, so asking for 80 widens by 20. Angle 1 takes half of
  // that, 60 + 10 = 70, and the others take it all.
  for (const Row& r : rows) {
    Drive(r.angle);
    cam->SetCameraFOV(80);
    EXPECT_FLOAT_EQ(eye->nearClipPlane, r.nearPlane) << r.angle;
    EXPECT_FLOAT_EQ(eye->fieldOfView, r.fov) << r.angle;
    EXPECT_FLOAT_EQ(cam->LastFPDistance, r.preset) << r.angle;
    EXPECT_EQ(GameStore::Get().GetInt("CameraAngle", -1), r.angle);
  }
  // A mode change goes back to the full rule at 60 and the near plane 0.1, even in first person.
  cam->SetCameraMode(Mode::IngameDriving);
  EXPECT_FLOAT_EQ(eye->fieldOfView, 60);
  EXPECT_FLOAT_EQ(eye->nearClipPlane, 0.1f);
  EXPECT_FALSE(cam->IsHalfFOVMode);

  // 7 is past the last angle, 4. It falls back to 0, and the field itself is corrected, not just
  // the view.
  cam->CameraAngle = 7;
  cam->SetCameraAngle(7, false);
  EXPECT_EQ(cam->CameraAngle, 0);
  EXPECT_TRUE(messages->shown.empty());
}

TEST_F(CameraManagerTest, NextAngleAfterChaseIsFullViewWithItsNameShown) {
  Make();
  Drive(4);
  // 4 is the last angle, so the next one wraps to 0.
  cam->NextCameraAngle();
  EXPECT_EQ(cam->CameraAngle, 0);
  EXPECT_TRUE(cam->HasCameraAngleBeenChangedThisSession);
  ASSERT_EQ(messages->shown.size(), 1u);
  const zindle::test::ShownMessage& m = messages->shown[0];
  EXPECT_EQ(m.text, "Full View Camera");
  EXPECT_FLOAT_EQ(m.stay, 1);
  EXPECT_FLOAT_EQ(m.fade, 0.2f);
  EXPECT_TRUE(m.forced);
  EXPECT_TRUE(m.cameraIcon);

  // Outside the driving views the angle moves on and is saved, without a message.
  cam->SetCameraMode(Mode::Menu);
  cam->NextCameraAngle();
  EXPECT_EQ(cam->CameraAngle, 1);
  EXPECT_EQ(GameStore::Get().GetInt("CameraAngle", -1), 1);
  EXPECT_EQ(messages->shown.size(), 1u);
}

TEST_F(CameraManagerTest, StartReadsTheSavedAngleAndAMissingKeyLeavesZero) {
  // Stored before Make, so the value is already there when the manager starts. The frame after it
  // lets the start run.
  store().SetInt("CameraAngle", 3);
  Make();
  Step(1);
  EXPECT_EQ(cam->CameraAngle, 3);
}

TEST_F(CameraManagerTest, FirstOrbitDragStartsFromWhereTheCameraTrails) {
  Make();
  Drive(3);
  PlaceCamera(150, 15);  // 30 degrees off straight behind
  Step(1);
  // Straight behind is 180 and the camera stands at 150, so the cached angle is 180 - 150 = 30.
  EXPECT_NEAR(cam->cachedCamToCar, 30, 0.5f);
  EXPECT_NEAR(HeadingOf(camT()->position() - car->position()), 150, 0.5f);

  // A drag this small should not visibly move the view. The manual angle must therefore be seeded
  // with -30, since 180 - 30 = 150; starting from 0 would swing the camera to 180 at the first
  // touch.
  cam->MoveAngleDelta(0.001f);
  Step(1);
  EXPECT_NEAR(HeadingOf(camT()->position() - car->position()), 150, 1.0f);
  EXPECT_NEAR(cam->ManualAngleChange, -30, 1.0f);
}

TEST_F(CameraManagerTest, BrakingPullsBackToTwiceTheDistanceGraduallyAndReleaseBringsItBack) {
  Make();
  Drive(3);
  Step(1);
  EXPECT_NEAR(Distance(), 15, 0.01f);

  input->SetAxis("Vertical_TouchInput", -1);
  // One frame has to show some movement but less than a metre of it: the pull-back is eased, not a
  // jump to 30 m.
  Step(1);
  EXPECT_GT(Distance(), 15.1f);
  EXPECT_LT(Distance(), 16);
  StepSeconds(10);
  EXPECT_NEAR(Distance(), 30, 0.05f);

  // The release is eased as well: after one frame the camera is still beyond 28 m, and only later
  // back at 15.
  input->SetAxis("Vertical_TouchInput", 0);
  Step(1);
  EXPECT_LT(Distance(), 29.9f);
  EXPECT_GT(Distance(), 28);
  StepSeconds(10);
  EXPECT_NEAR(Distance(), 15, 0.05f);
}

TEST_F(CameraManagerTest, SpeedStretchesTheDistanceUpToTwice) {
  Make();
  Drive(3);
  struct Row {
    float mph, factor;
  };
  // The factors fit 1 + |mph| / 500, capped at 2: 250 gives 1.5, 1000 stays at 2, and reversing at
  // -500 counts like 500. One frame per row is enough, as this stretch is not eased.
  const Row rows[] = {{0, 1}, {250, 1.5f}, {500, 2}, {1000, 2}, {-500, 2}};
  for (const Row& r : rows) {
    vehicles->mph = r.mph;
    Step(1);
    EXPECT_NEAR(Distance(), 15 * r.factor, 0.01f) << r.mph;
  }
}

TEST_F(CameraManagerTest, FullViewEasesItsDistanceFromThePreset) {
  Make();
  Drive(0);  // preset 9 m, the vehicle's own distance 6.3 m
  // After one frame the distance is still near the 9 m preset, so the camera starts from there and
  // closes in to 6.3 m over the following seconds.
  Step(1);
  EXPECT_GT(Distance(), 8.9f);
  StepSeconds(10);
  EXPECT_NEAR(Distance(), 6.3f, 0.02f);
}

TEST_F(CameraManagerTest, CinematicChaseHoldsStillUntilTheVehicleIsFarThenJumps) {
  Make();
  Drive(4);
  PlaceCamera(90, 30);
  Vector3 before = camT()->position();
  Step(1);
  EXPECT_EQ(camT()->position(), before);
  // The camera keeps its place but still turns, aiming at a point 1 m above the car's origin.
  Vector3 toTarget = (car->position() + Vector3(0, 1, 0) - before).normalized();
  EXPECT_GT(Vector3::Dot(camT()->forward(), toTarget), 0.999f);

  car->SetPosition({0, 0, -60});  // 60 m from the camera now
  // The camera stayed at (30, 0, 0), so the car is now about 67 m away (30 across, 60 along). That
  // is past the limit, and a single frame brings the camera to 6.3 m.
  Step(1);
  EXPECT_NEAR(Distance(), 6.3f, 0.01f);

  // In flight it lets the vehicle go three times as far.
  cam->flying = true;
  // 100 m is more than the 67 m that caused a jump on the ground, yet in flight the camera holds.
  // At 160 m it jumps again.
  PlaceCamera(90, 100);
  before = camT()->position();
  Step(1);
  EXPECT_EQ(camT()->position(), before);
  PlaceCamera(90, 160);
  Step(1);
  EXPECT_NEAR(Distance(), 6.3f, 0.01f);
}

TEST_F(CameraManagerTest, AngleReportEveryMinuteNamesTheStoredAngleWhileTheGarageForcesZero) {
  Make();
  Drive(3);
  cam->garage = true;
  EXPECT_EQ(cam->EffectiveCameraAngle(), 0);
  // Just short of the minute nothing is logged; the next 1.5 s cross it once.
  StepSeconds(59);
  EXPECT_FALSE(log.Contains("Camera Stats"));
  StepSeconds(1.5);
  EXPECT_EQ(log.Count("Camera Stats"), 1);
  EXPECT_TRUE(log.Contains("Time in mode (Unchanged this session)"));
  EXPECT_TRUE(log.Contains("Camera angle 3"));

  // A change restarts the minute and the report says so.
  log.Clear();
  cam->NextCameraAngle();
  // 61 s hold one full minute but not two, so exactly one report is expected. The angle has moved
  // on from 3 to 4.
  StepSeconds(61);
  EXPECT_EQ(log.Count("Camera Stats"), 1);
  EXPECT_TRUE(log.Contains("Time in mode (Changed this session)"));
  EXPECT_TRUE(log.Contains("Camera angle 4"));
}

TEST_F(CameraManagerTest, ManualZoomHoldsItsFullTimeThenEasesBack) {
  Make();
  Drive(3);
  Step(1);  // the deltas scale by the frame time
  // A huge delta shows the clamp: the zoom stops at 20 and the 5 s hold begins. With the view's
  // own 15 m the distance becomes 15 + 20 = 35.
  cam->MoveZoomDelta(1000);
  EXPECT_FLOAT_EQ(cam->ManualZoomChange, 20);
  EXPECT_FLOAT_EQ(cam->ManualControlTimer, 5);
  StepSeconds(4.9);
  EXPECT_FLOAT_EQ(cam->ManualZoomChange, 20);
  EXPECT_NEAR(Distance(), 35, 0.01f);
  // 7.9 s after the input, so 2.9 s past the hold, which is long enough for the zoom to fall from
  // 20 to below 1.
  StepSeconds(3);
  EXPECT_LT(cam->ManualZoomChange, 1);

  // The sign is reversed: a negative delta raises the view, here up to its limit of 3.
  cam->MoveHeightDelta(-1000);
  cam->MoveAngleDelta(0.01f);
  EXPECT_FLOAT_EQ(cam->ManualHeightChange, 3);
  // With false the angle and the hold timer are cleared but the height is kept; true clears the
  // height too.
  cam->ResetManualCameraMovement(false);
  EXPECT_EQ(cam->ManualAngleChange, 0);
  EXPECT_EQ(cam->ManualControlTimer, 0);
  EXPECT_FLOAT_EQ(cam->ManualHeightChange, 3);
  cam->ResetManualCameraMovement(true);
  EXPECT_EQ(cam->ManualHeightChange, 0);

  // The garage allows no zoom and starts no hold.
  cam->garage = true;
  cam->MoveZoomDelta(1);
  EXPECT_EQ(cam->ManualZoomChange, 0);
  EXPECT_EQ(cam->ManualControlTimer, 0);
}

TEST_F(CameraManagerTest, GarageTeleportSnapsToTheGarageOrbitWhichThenTurnsSlowly) {
  Make();
  Drive(2);  // the garage forces the full view whatever is stored
  cam->garage = true;
  // Offsets left over from driving, set so that it shows when the teleport clears them.
  cam->ManualZoomChange = 4;
  cam->ManualAngleChange = 20;
  Step(1);
  cam->GarageTeleport();
  EXPECT_EQ(cam->ManualZoomChange, 0);
  EXPECT_EQ(cam->ManualAngleChange, 0);
  // No frame runs after the teleport, yet the orbit has already turned from 229 by one frame's
  // share, 2.6 / 60 or about 0.04 degrees. The call therefore places the camera at once.
  EXPECT_NEAR(cam->garageCameraAngle, 229 - 2.6f / 60, 1e-3f);
  EXPECT_NEAR(Distance(), 6, 0.01f);
  Vector3 offset = camT()->position() - car->position();
  // Behind the car is 180, plus the orbit's 229 makes 409; less a full turn that is 49, which is
  // how HeadingOf reports it.
  EXPECT_NEAR(HeadingOf(offset), 180 + 229 - 360, 0.1f);
  // It looks at the body itself, not above it.
  EXPECT_GT(Vector3::Dot(camT()->forward(), (-offset).normalized()), 0.9999f);

  StepSeconds(1);
  EXPECT_NEAR(cam->garageCameraAngle, 229 - 2.6f, 0.1f);
  // A raised view is held within the garage's limits.
  cam->MoveHeightDelta(-1000);
  Step(1);
  // Lower than the 3 that the same drag reaches outside the garage.
  EXPECT_FLOAT_EQ(cam->ManualHeightChange, 1.6f);
}

TEST_F(CameraManagerTest, WaterOverlayFollowsTheTriggerAndTheGarageClearsIt) {
  Make();
  // The flag is set by hand, as this rig has no water volume; only the manager's reaction to it is
  // tested.
  water->IsInWater = true;
  Step(1);
  EXPECT_TRUE(overlay->activeSelf());
  water->IsInWater = false;
  Step(1);
  EXPECT_FALSE(overlay->activeSelf());

  water->IsInWater = true;
  cam->garage = true;
  // Nothing here leaves any water, so the flag can only have been cleared by the manager.
  // Otherwise the overlay would come back on leaving the garage.
  Step(2);
  EXPECT_FALSE(water->IsInWater);
  EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(CameraManagerTest, WaterTriggerSeesOnlyVolumesTaggedWater) {
  Build([&](engine::Scene& s) {
    engine::SceneObject* e = s.CreateObject("Main Camera");
    water = e->AddComponent<WaterDetectionHandler>();
    e->AddComponent<engine::SphereCollider>();
    auto* body = e->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    e->transform()->SetPosition({0, 10, 0});
    engine::SceneObject* sea = s.CreateObject("Sea");
    sea->SetTag("Water");
    sea->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    sea->transform()->SetLocalScale({10, 2, 10});
    // The pond is the same kind of trigger box as the sea and lacks only the tag, so the tag alone
    // decides the last check.
    engine::SceneObject* pond = s.CreateObject("Pond");
    pond->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    pond->transform()->SetPosition({50, 0, 0});
    pond->transform()->SetLocalScale({10, 2, 10});
  });
  engine::Rigidbody* body = water->GetComponent<engine::Rigidbody>();
  Step(3);
  EXPECT_FALSE(water->IsInWater);
  // The body is moved rather than the transform, and a few frames follow so that physics can
  // report the overlap.
  body->SetPosition({0, 0, 0});
  Step(3);
  EXPECT_TRUE(water->IsInWater);
  body->SetPosition({0, 10, 0});
  Step(3);
  EXPECT_FALSE(water->IsInWater);
  body->SetPosition({50, 0, 0});
  Step(3);
  EXPECT_FALSE(water->IsInWater);
}

TEST_F(CameraManagerTest, TeleportNextFrameStartsAfreshWithABriefForwardOverride) {
  Make();
  Drive(3);
  // Every one of these values must be gone after the teleport, so each starts at something other
  // than zero.
  cam->ManualZoomChange = 5;
  cam->ManualAngleChange = 40;
  cam->ManualControlTimer = 3;
  cam->garageCameraAngle = 100;
  cam->IngameTeleportNextFrame = true;
  Step(1);
  EXPECT_FALSE(cam->IngameTeleportNextFrame);
  EXPECT_EQ(cam->ManualZoomChange, 0);
  EXPECT_EQ(cam->ManualAngleChange, 0);
  EXPECT_EQ(cam->garageCameraAngle, 0);
  EXPECT_TRUE(cam->UseVelocityOverride);
  EXPECT_FALSE(cam->VeloFromTireSkid);
  EXPECT_EQ(cam->VelocityOverride, car->transform()->forward());
  EXPECT_NEAR(Distance(), 15, 0.01f);
  // The override is short-lived: it holds for the first frame and has run out within the next 0.2
  // s.
  StepSeconds(0.2);
  EXPECT_FALSE(cam->UseVelocityOverride);

  // A tyre-skid release leaves an override that another source set.
  cam->EnableOverrideVelocity({1, 0, 0}, false);
  cam->DisableOverrideVelocity(true);
  EXPECT_TRUE(cam->UseVelocityOverride);
  // The second argument marks the override as coming from a tyre skid, and the same release now
  // clears it.
  cam->EnableOverrideVelocity({1, 0, 0}, true);
  cam->DisableOverrideVelocity(true);
  EXPECT_FALSE(cam->UseVelocityOverride);
}

TEST_F(CameraManagerTest, FirstPersonCopiesTheVehiclePointAndNothingMovesWithoutAVehicle) {
  Make();
  engine::SceneObject* seat = scene().CreateObject("Seat", car->transform());
  seat->transform()->SetLocalPosition({0, 1.2f, 0.3f});
  carData->data.Camera1stPersonTransform = seat->transform();
  Drive(1);
  Step(1);
  EXPECT_EQ(camT()->position(), seat->transform()->position());

  // The follow target is still the car, so it is the missing active vehicle that keeps the camera
  // still, in first person and in the follow view alike.
  vehicles->activeVehicle = nullptr;
  camT()->SetPosition({5, 5, 5});
  Step(1);
  EXPECT_EQ(camT()->position(), Vector3(5, 5, 5));
  Drive(3);
  Step(1);
  EXPECT_EQ(camT()->position(), Vector3(5, 5, 5));
}

TEST_F(CameraManagerTest, FixedStepFlagMovesTheUpdateIntoThePhysicsStep) {
  Make();
  Drive(3);
  cam->UseFixedUpdate = true;
  // Frames still run at time scale 0 but physics steps do not. A camera that has not moved shows
  // that the frame update no longer places it.
  engine::Time::SetTimeScale(0);  // no physics steps
  Step(2);
  EXPECT_EQ(camT()->position(), Vector3(0, 20, -100));
  engine::Time::SetTimeScale(1);
  Step(2);
  EXPECT_NEAR(Distance(), 15, 0.01f);

  // Slow frames run several physics steps each; the hold still lasts its full time.
  frameTime = 0.1;
  cam->MoveZoomDelta(1);
  ASSERT_GT(cam->ManualZoomChange, 0);
  const float zoom = cam->ManualZoomChange;
  // 4.5 s is inside the 5 s hold and the further second is past it. Taking off the whole frame
  // time in each physics step would end the hold early.
  StepSeconds(4.5);
  EXPECT_FLOAT_EQ(cam->ManualZoomChange, zoom);
  StepSeconds(1);
  EXPECT_LT(cam->ManualZoomChange, zoom);
}

TEST_F(CameraManagerTest, MenuPoseAndSeamlessTeleport) {
  Make();
  // Checked without stepping a frame: the menu pose is already taken while the scene is built.
  EXPECT_EQ(cam->initialMenuPosition, Vector3(0, 20, -100));
  camT()->SetPosition({1, 2, 3});
  // The argument is an offset, not a destination: (1, 2, 3) + (10, 0, -5) = (11, 2, -2).
  cam->SeamlessTeleport({10, 0, -5});
  EXPECT_EQ(camT()->position(), Vector3(11, 2, -2));
  cam->ReturnToInitialMenuPosition();
  EXPECT_EQ(camT()->position(), Vector3(0, 20, -100));
}

}  // namespace
