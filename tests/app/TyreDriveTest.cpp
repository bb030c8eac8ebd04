// Driving the default scene's maps as a player: a handbrake skid on the road lays skid marks
// and raises smoke, and running off the end of a street onto the grass puts the wheels on the
// grass's drag and leaves ruts.
#include <gtest/gtest.h>

#include <string>

#include "app/Program.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/GroundContent.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/physics/GroundMaterial.h"
#include "game/vehicles/physics/TireMarksRenderer.h"
#include "game/vehicles/physics/VehicleController.h"
#include "game/vehicles/physics/VehicleTireEffects.h"
#include "tests/support/GameFixture.h"

namespace {

using engine::Vector3;
using Tandrel::GroundMaterial;

Tandrel::TireMarksRenderer* Marks(engine::Scene& scene, const char* name) {
  engine::SceneObject* o = scene.Find(name);
  return o ? o->GetComponent<Tandrel::TireMarksRenderer>() : nullptr;
}

TEST(TyreDrive, OnBothMapsASkidMarksTheRoadAndTheGrassDragsTheWheels) {
  for (int map = 0; map < 2; ++map) {
    SCOPED_TRACE("map " + std::to_string(map + 1));
    zindle::test::GameRuntime runtime;
    runtime.Build(zindle::app::BuildStartScene);
    auto* game = runtime.scene().FindObjectOfType<GameManager>();
    auto* screens = runtime.scene().FindObjectOfType<ScreenManager>();
    ASSERT_TRUE(game && screens);
    runtime.Frames(5, 1.0 / 60);
    game->StartGameMap(map);
    for (int i = 0; i < 600 && !screens->IsIngame(); ++i) runtime.Frame(1.0 / 60);
    ASSERT_TRUE(screens->IsIngame());
    runtime.Frames(60, 1.0 / 60);

    VehicleHandler* vehicle = VehicleManager::Instance->activeVehicle.get();
    ASSERT_TRUE(vehicle);
    engine::Rigidbody* body = vehicle->myBody.get();
    const Tandrel::VehicleController& controller = *vehicle->carControl;
    Tandrel::TireMarksRenderer* asphalt = Marks(runtime.scene(), content::kAsphaltMarksName);
    Tandrel::TireMarksRenderer* soil = Marks(runtime.scene(), content::kSoilMarksName);
    ASSERT_TRUE(asphalt && soil);
    EXPECT_EQ(asphalt->segmentCount(), 0);
    InputManager* input = InputManager::Instance.get();

    // Up the street at 18 m/s, then the handbrake and a turn: the rear tyres slide.
    body->SetVelocity(vehicle->transform()->forward() * 18);
    input->touchHandbrakeValue = 1;
    input->SetAxis("Horizontal_TouchInput", 0.6f);
    bool skidding = false;
    for (int i = 0; i < 60; ++i) {
      runtime.Frame(1.0 / 60);
      skidding = skidding || vehicle->SelfVehicleTireEffects->IsTiresSkidding();
    }
    EXPECT_GT(asphalt->segmentCount(), 10);
    EXPECT_TRUE(skidding);
    EXPECT_EQ(soil->segmentCount(), 0);
    for (const auto& wd : controller.wheelData()) {
      ASSERT_TRUE(wd.groundMaterial);
      EXPECT_EQ(wd.groundMaterial->surfaceType, GroundMaterial::SurfaceType::Hard);
    }
    input->touchHandbrakeValue = 0;
    input->SetAxis("Horizontal_TouchInput", 0);

    // Near the end of the long street, running north off it onto the grass.
    engine::Transform* root = game->MapObjects[static_cast<std::size_t>(map)]->transform();
    const Vector3 start = root->TransformPoint({0, 0.6f, 295});
    auto place = [&] {
      vehicle->transform()->SetPositionAndRotation(start, engine::Quaternion::identity);
      body->SetPosition(start);
      body->SetRotation(engine::Quaternion::identity);
      body->SetAngularVelocity(Vector3::zero);
      body->SetVelocity(Vector3::zero);
    };
    // Twice: the wheels' first contacts after a jump are the ones from before it.
    place();
    runtime.Frames(3, 1.0 / 60);
    place();
    body->SetVelocity({0, 0, 14});
    input->SetAxis("Vertical_TouchInput", 1);
    runtime.Frames(30, 1.0 / 60);
    for (const auto& wd : controller.wheelData()) {
      ASSERT_TRUE(wd.groundMaterial);
      EXPECT_EQ(wd.groundMaterial->drag, 0.0f);  // the road keeps the tuned handling
      EXPECT_EQ(wd.dragForce.magnitude(), 0.0f);
    }
    for (int i = 0; i < 240 && root->InverseTransformPoint(vehicle->transform()->position()).z < 340; ++i)
      runtime.Frame(1.0 / 60);
    runtime.Frames(10, 1.0 / 60);
    EXPECT_GT(root->InverseTransformPoint(vehicle->transform()->position()).z, 335);
    int onGrass = 0;
    for (const auto& wd : controller.wheelData()) {
      if (!wd.grounded || !wd.groundMaterial) continue;
      EXPECT_EQ(wd.groundMaterial->surfaceType, GroundMaterial::SurfaceType::Soft);
      EXPECT_GT(wd.groundMaterial->drag, 0.0f);
      EXPECT_GT(wd.dragForce.magnitude(), 0.0f);
      ++onGrass;
    }
    EXPECT_GE(onGrass, 2);
    EXPECT_GT(soil->segmentCount(), 0);  // ruts
    input->SetAxis("Vertical_TouchInput", 0);
  }
}

}  // namespace
