/*
 * Checks how a camera maps between world, viewport and screen, and which cameras and distances
 * count for drawing. SetUp() places one tagged camera in a scene and fixes the screen size; tests
 * then change the transform, rect or clip settings and convert points straight away, with no frame
 * in between. In viewport and screen points, x and y start at the bottom left and z is the depth
 * along the view direction. Screen and quality settings are reached through static calls, not
 * through the camera.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/RenderWorld.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Camera;
using engine::Vector3;

// A 1280 x 720 screen and a 90-degree camera at the origin looking along +z.
class CameraTest : public zindle::test::SceneFixture {
 protected:
  Camera* camera = nullptr;
  // The resolution is set after the camera is made, so the camera has to use the current screen
  // size when it converts. Setting it here also gives each test the same start, since one of them
  // changes it.
  void SetUp() override {
    Build([&](engine::Scene& s) {
      auto* object = s.CreateObject("cam");
      object->SetTag("MainCamera");
      camera = object->AddComponent<Camera>();
      camera->fieldOfView = 90;
    });
    engine::Screen::SetResolution(1280, 720);
  }
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(CameraTest, WorldToScreenOfKnownPoints) {
  // At 90 degrees the view's half height equals the depth and its half width is depth * 16/9. For
  // {5, 0, 10} that is 5 / 17.78 = 0.28125 of the half width, so viewport x is 0.5 + 0.140625 =
  // 0.640625 and screen x is 0.640625 * 1280 = 820.
  const float aspect = 1280.0f / 720.0f;
  struct Case {
    const char* what;
    Vector3 world;
    Vector3 viewport;
    Vector3 screen;
  } cases[] = {
      {"straight ahead", {0, 0, 10}, {0.5f, 0.5f, 10}, {640, 360, 10}},
      {"top-right corner", {10 * aspect, 10, 10}, {1, 1, 10}, {1280, 720, 10}},
      {"bottom-left corner", {-20 * aspect, -20, 20}, {0, 0, 20}, {0, 0, 20}},
      {"right of centre", {5, 0, 10}, {0.640625f, 0.5f, 10}, {820, 360, 10}},
      {"behind: negative depth", {0, 0, -4}, {0.5f, 0.5f, -4}, {640, 360, -4}},
  };
  for (const auto& c : cases) {
    ExpectNear(camera->WorldToViewportPoint(c.world), c.viewport, 1e-4f, c.what);
    ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, 0.05f, c.what);
    // Only points in front of the camera are taken back to world space.
    if (c.world.z > 0) ExpectNear(camera->ScreenToWorldPoint(c.screen), c.world, 1e-3f, c.what);
  }
}

TEST_F(CameraTest, FollowsItsTransformAndRect) {
  camera->transform()->SetPosition({1, 2, 3});
  camera->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));  // looks along +x
  // The point lies 10 m along +x from the camera, which after the turn is straight ahead, so it
  // lands mid-screen at depth 10.
  ExpectNear(camera->WorldToScreenPoint({11, 2, 3}), {640, 360, 10}, 0.05f, "turned");
  camera->rect = engine::Rect(0.5f, 0, 0.5f, 1);  // right half of the screen
  EXPECT_FLOAT_EQ(camera->pixelWidth(), 640);
  // The view now spans x from 640 to 1280, so its centre is 640 + 320 = 960. Screen points count
  // from the whole screen's corner, not from the rect's.
  ExpectNear(camera->WorldToScreenPoint({11, 2, 3}), {960, 360, 10}, 0.05f, "half rect");
}

TEST_F(CameraTest, ScreenPointToRayStartsOnTheNearPlaneThroughThePixel) {
  camera->nearClipPlane = 0.5f;
  Vector3 target{3, -2, 12};
  // Goes from world to pixel and back to a ray. The camera looks along +z from the origin, so the
  // near plane is z = 0.5, and the ray must still point at the target.
  engine::Ray ray = camera->ScreenPointToRay(camera->WorldToScreenPoint(target));
  EXPECT_NEAR(ray.origin.z, 0.5f, 1e-4f);
  Vector3 toTarget = (target - ray.origin).normalized();
  ExpectNear(ray.direction, toTarget, 1e-4f, "direction");
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
  EXPECT_EQ(Camera::main(), camera);
  auto* second = scene().CreateObject("second");
  second->SetTag("MainCamera");
  Camera* other = second->AddComponent<Camera>();
  // Disabling the component and deactivating the object must both take a camera out of the
  // running, for main() and for allCameras().
  camera->SetEnabled(false);
  EXPECT_EQ(Camera::main(), other);
  second->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_TRUE(Camera::allCameras().empty());
}

TEST_F(CameraTest, LayerCullDistancesFallBackToTheFarPlane) {
  camera->layerCullDistances[9] = 300;  // e.g. "Buildings"
  EXPECT_TRUE(camera->WithinCullDistance({0, 0, 299}, 9));
  EXPECT_FALSE(camera->WithinCullDistance({0, 0, 301}, 9));
  // Layer 0 has no distance of its own, so the limit is the far plane, which these two checks
  // place between 999 and 1001.
  EXPECT_TRUE(camera->WithinCullDistance({0, 0, 999}, 0));
  EXPECT_FALSE(camera->WithinCullDistance({0, 0, 1001}, 0));
  // Planar by default: sideways distance does not count.
  EXPECT_TRUE(camera->WithinCullDistance({500, 0, 200}, 9));
  camera->layerCullSpherical = true;
  // Measured as a sphere, the point is sqrt(500^2 + 200^2), about 539 m away and past 300;
  // measured by depth alone it was 200.
  EXPECT_FALSE(camera->WithinCullDistance({500, 0, 200}, 9));
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithViewportMapping) {
  Vector3 world{2, 1, 8};
  engine::Vector4 clip = camera->projectionMatrix() *
                         engine::Vector4(camera->worldToCameraMatrix().MultiplyPoint(world).x,
                                         camera->worldToCameraMatrix().MultiplyPoint(world).y,
                                         camera->worldToCameraMatrix().MultiplyPoint(world).z, 1);
  Vector3 viewport = camera->WorldToViewportPoint(world);
  // Dividing by w gives -1 to 1, and halving plus 0.5 maps that to the viewport's 0 to 1. Here y
  // is 1/8 = 0.125, so 0.5625.
  EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, viewport.x, 1e-4f);
  EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, viewport.y, 1e-4f);
}

TEST_F(CameraTest, ScreenAndTierAreSettableAndChecked) {
  engine::Screen::SetResolution(800, 600);
  EXPECT_EQ(engine::Screen::width(), 800);
  // A zero size is refused and the earlier one stays.
  engine::Screen::SetResolution(0, 600);
  EXPECT_EQ(engine::Screen::width(), 800);
  EXPECT_EQ(engine::QualitySettings::graphicsTier(), 2);
  engine::QualitySettings::SetGraphicsTier(0);
  EXPECT_EQ(engine::QualitySettings::graphicsTier(), 0);

  EXPECT_EQ(engine::Screen::dpi(), 96.0f);
  engine::Screen::SetDpi(480);
  engine::Screen::SetDpi(0);  // refused
  EXPECT_EQ(engine::Screen::dpi(), 480.0f);

  // The safe area is the whole screen until the program reports a notch.
  EXPECT_EQ(engine::Screen::safeArea(), engine::Rect(0, 0, 800, 600));
  engine::Screen::SetSafeArea({0, 40, 800, 520});
  EXPECT_EQ(engine::Screen::safeArea(), engine::Rect(0, 40, 800, 520));
  engine::Screen::ClearSafeArea();
  EXPECT_EQ(engine::Screen::safeArea(), engine::Rect(0, 0, 800, 600));
}

}  // namespace
