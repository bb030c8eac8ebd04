// The tyre effects as a player sees them, drawn offscreen: after a handbrake skid in the city the
// road around the car carries dark skid marks.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/GroundContent.h"
#include "game/controls/InputManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/physics/TireMarksRenderer.h"
#include "tests/app/ScreenShots.h"
#include "tests/engine/render/gl/PixelProbe.h"

namespace {

using namespace zindle::test;
using engine::Vector3;

// Pixels darker than the road's own grey: marks, tyres and shadowed undersides.
int DarkPixels(const engine::RgbaImage& image) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
    n += image.pixels[i] < 30 && image.pixels[i + 1] < 30 && image.pixels[i + 2] < 30;
  return n;
}

TEST(TyreScreenshot, ASkidLeavesDarkMarksOnTheRoadBehindTheCar) {
  ScreenShotRun run(640, 360);
  ASSERT_TRUE(run.ok()) << run.error();
  SeedAnsweredConsent(run.store());
  run.Start();
  ASSERT_TRUE(run.EnterMap(0));
  run.Frames(60);
  VehicleHandler* vehicle = VehicleManager::Instance->activeVehicle.get();
  ASSERT_TRUE(vehicle);
  const int before = DarkPixels(run.Capture("tyres_before"));

  InputManager* input = InputManager::Instance.get();
  vehicle->myBody->SetVelocity(vehicle->transform()->forward() * 16);
  input->touchHandbrakeValue = 1;
  input->SetAxis("Horizontal_TouchInput", 0.5f);
  run.Frames(50);
  input->touchHandbrakeValue = 0;
  input->SetAxis("Horizontal_TouchInput", 0);
  run.Frames(40);
  auto* marks = run.runtime.scene().Find(content::kAsphaltMarksName)->GetComponent<Tandrel::TireMarksRenderer>();
  EXPECT_GT(marks->segmentCount(), 20);
  const int after = DarkPixels(run.Capture("tyres_skid"));
  EXPECT_GT(after, before + 400) << before << " dark pixels before the skid, " << after << " after";
}

}  // namespace
