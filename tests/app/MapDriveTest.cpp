// Entering each map of the default scene as the player would, then driving: the vehicle settles
// on the road with the camera behind it, the in-game HUD shows its speed, and the stored
// "DriveDistance" keys hold the distance driven.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Program.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/InputDevices.h"
#include "engine/ui/UIRoot.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UILabel.h"
#include "game/content/Vehicles.h"
#include "game/controls/CameraManager.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/IngameLabelManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/physics/VehicleController.h"
#include "tests/support/GameFixture.h"

namespace {

using engine::Vector3;

// Degrees between the camera's bearing from the vehicle and straight behind it, seen from above.
float CameraOffBehind(const engine::Transform& camera, const engine::Transform& vehicle) {
  Vector3 toCamera = camera.position() - vehicle.position();
  toCamera.y = 0;
  Vector3 back = -vehicle.forward();
  back.y = 0;
  return Vector3::Angle(toCamera, back);
}

TEST(MapDrive, OnBothMapsTheVehicleSettlesDrivesAndItsMilesAreStored) {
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
    runtime.Frames(120, 1.0 / 60);

    VehicleManager* vehicles = VehicleManager::Instance.get();
    ASSERT_TRUE(vehicles && vehicles->activeVehicle);
    VehicleHandler* vehicle = vehicles->activeVehicle.get();
    engine::Transform* body = vehicle->transform();
    const Tandrel::VehicleController& controller = *vehicle->carControl;

    // Settled on the road at the map's spawn point, every wheel down.
    const Vector3 spawn = game->SpawnPositions[static_cast<std::size_t>(map)]->position();
    EXPECT_LT(Vector3::Distance(body->position(), spawn), 1.0f);
    EXPECT_EQ(controller.groundedWheels, static_cast<int>(controller.wheels.size()));
    EXPECT_LT(std::fabs(controller.speed()), 0.05f);
    EXPECT_LT(Vector3::Angle(body->up(), Vector3::up), 2.0f);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(body->position() + Vector3(0, 5, 0), Vector3::down, hit, 10,
                                         ~(1 << content::kPlayerLayer)));
    EXPECT_EQ(hit.collider->sceneObject()->name(), "Roads");

    // The camera behind it.
    CameraManager* camera = CameraManager::Instance.get();
    ASSERT_TRUE(camera && camera->MainCamera);
    engine::Transform* eye = camera->MainCamera->transform();
    EXPECT_LT(CameraOffBehind(*eye, *body), 10.0f);

    // Driving down the street: the HUD counts the speed, the camera follows behind.
    InputManager* input = InputManager::Instance.get();
    input->SetAxis("Vertical_TouchInput", 1);
    Vector3 last = body->position();
    float metres = 0;
    for (int i = 0; i < 300; ++i) {
      runtime.Frame(1.0 / 60);
      metres += Vector3::Distance(last, body->position());
      last = body->position();
    }
    const float mph = vehicles->GetSpeed();
    EXPECT_GT(mph, 20);
    auto near = [&](const std::string& text) {
      // The labels were written up to three frames ago: a mile an hour either way.
      for (int d = -1; d <= 1; ++d)
        if (text.find(std::to_string(std::lround(mph) + d) + " mph") != std::string::npos) return true;
      return false;
    };
    EXPECT_TRUE(near(IngameLabelManager::Instance->SpeedLabel->text())) << IngameLabelManager::Instance->SpeedLabel->text();
    EXPECT_TRUE(near(vehicles->IngameSpeedometerLabel->text())) << vehicles->IngameSpeedometerLabel->text();
    EXPECT_LT(CameraOffBehind(*eye, *body), 15.0f);
    EXPECT_GT(Vector3::Distance(eye->position(), body->position()), 3.0f);

    // Stop and quit: the keys hold the miles driven.
    input->SetAxis("Vertical_TouchInput", 0);
    for (int i = 0; i < 180; ++i) {
      runtime.Frame(1.0 / 60);
      metres += Vector3::Distance(last, body->position());
      last = body->position();
    }
    const int id = vehicles->ActiveVehicleId;
    runtime.Quit();
    runtime.Frame(0);
    const float miles = metres / 1609.344f;
    EXPECT_GT(miles, 0.02f);
    EXPECT_NEAR(runtime.store().GetFloat("DriveDistance", -1), miles, miles * 0.03f);
    EXPECT_NEAR(runtime.store().GetFloat("DriveDistance_" + std::to_string(id), -1), miles, miles * 0.03f);
  }
}

// The three ways a player drives in the desktop program: the keyboard, a mouse drag on the
// on-screen stick, and a game controller's trigger and stick.
TEST(MapDrive, TheKeyboardTheOnScreenStickAndAControllerEachDriveAndSteerIt) {
  zindle::test::GameRuntime runtime;
  runtime.Build(zindle::app::BuildStartScene);
  auto* game = runtime.scene().FindObjectOfType<GameManager>();
  auto* screens = runtime.scene().FindObjectOfType<ScreenManager>();
  ASSERT_TRUE(game && screens);
  runtime.Frames(5, 1.0 / 60);
  game->StartGameMap(0);
  for (int i = 0; i < 600 && !screens->IsIngame(); ++i) runtime.Frame(1.0 / 60);
  runtime.Frames(120, 1.0 / 60);
  VehicleManager* vehicles = VehicleManager::Instance.get();
  ASSERT_TRUE(vehicles && vehicles->activeVehicle);
  engine::InputDevices& devices = engine::InputDevices::Of(runtime);
  // Each way starts afresh at the map's spawn point, away from the walls the last one reached.
  const Tandrel::VehicleController* controller = nullptr;
  auto restart = [&] {
    // The old clone leaves first, as at the end of the frame a game spawn comes in.
    vehicles->HideAllVehicles("test");
    runtime.Frame(1.0 / 60);
    vehicles->SimpleSpawn("test", SpawnLoc::WORLD, -1);
    runtime.Frames(60, 1.0 / 60);
    controller = vehicles->activeVehicle->carControl.get();
    EXPECT_LT(std::fabs(controller->speed()), 0.3f);
  };
  restart();

  // The keyboard: W and D.
  devices.QueueKeyDown(engine::KeyCode::W);
  devices.QueueKeyDown(engine::KeyCode::D);
  runtime.Frames(90, 1.0 / 60);
  EXPECT_GT(controller->speed(), 3) << "W drives";
  EXPECT_GT(controller->steerInput, 0.5f) << "D steers right";
  devices.QueueKeyUp(engine::KeyCode::W);
  devices.QueueKeyUp(engine::KeyCode::D);
  runtime.Frames(30, 1.0 / 60);
  restart();

  // The mouse: a drag up and left on the on-screen stick.
  engine::UIRoot* root = runtime.scene().FindObjectOfType<engine::UIRoot>();
  ASSERT_TRUE(root);
  const engine::Vector2 stick = root->VirtualToScreen({-460, -190});
  const engine::Vector2 unit = root->VirtualToScreen({1, 1}) - root->VirtualToScreen({0, 0});
  root->PointerDown(1, stick);
  root->PointerMove(1, stick + engine::Vector2{-unit.x * 30, unit.y * 90});
  runtime.Frames(90, 1.0 / 60);
  EXPECT_GT(controller->speed(), 3) << "the stick drives";
  EXPECT_LT(controller->steerInput, -0.1f) << "and steers left";
  root->PointerUp(1, stick + engine::Vector2{-unit.x * 30, unit.y * 90});
  restart();

  // A controller: a press of A switches to it, then its right trigger and left stick.
  devices.QueueControllerName(0, "Xbox Wireless Controller");
  runtime.Frames(61, 1.0 / 60);
  devices.QueueControllerButton(0, 0, true);
  runtime.Frame(1.0 / 60);
  devices.QueueControllerButton(0, 0, false);
  runtime.Frame(1.0 / 60);
  ASSERT_TRUE(InputManager::Instance->IsControllerActive());
  devices.QueueControllerAxis(0, 5, 1);
  devices.QueueControllerAxis(0, 0, 0.8f);
  runtime.Frames(90, 1.0 / 60);
  EXPECT_GT(controller->speed(), 3) << "the trigger drives";
  EXPECT_GT(controller->steerInput, 0.5f) << "the stick steers";

  // Out of the vehicle with the trigger still held: it stops and stays put.
  devices.QueueControllerAxis(0, 0, 0);
  devices.QueueControllerAxis(0, 5, 0);
  restart();
  devices.QueueControllerAxis(0, 5, 1);
  runtime.Frames(30, 1.0 / 60);
  ASSERT_GT(controller->speed(), 0.5f);
  game->SetVehicleMode(false);
  ASSERT_FALSE(game->IsInVehicleMode) << "the driver's door is free";
  runtime.Frames(180, 1.0 / 60);
  const Vector3 parked = vehicles->activeVehicle->transform()->position();
  runtime.Frames(300, 1.0 / 60);
  EXPECT_LT(Vector3::Distance(parked, vehicles->activeVehicle->transform()->position()), 0.01f) << "no creep";
}

}  // namespace
