// Flight as a player sees it at 1280 x 720: the HUD with its Fly button, each tutorial's
// overlay, a winged vehicle with its wings out on the ground and in the air, the landing guide
// under it and the garage's wing choice. Each picture goes to the shot folder to be looked at,
// and is read from the widget kit: no caption over another, none cut off, no blank widget.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRoot.h"
#include "game/content/Vehicles.h"
#include "game/content/WingsContent.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/MishMan.h"
#include "game/vehicles/FlightHandler.h"
#include "game/vehicles/FlightMonitor.h"
#include "game/vehicles/GroundCaster.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleController.h"
#include "tests/app/ScreenCheck.h"
#include "tests/app/ScreenShots.h"

namespace zindle::test {
namespace {

class FlightScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.ok()) << run.error();
    SeedAnsweredConsent(run.store());
    run.Start();
    // The coast: open ground to fly over.
    ASSERT_TRUE(run.EnterMap(1));
    // No job offer over the pictures.
    if (MishMan::Instance) MishMan::Instance->SetEnabled(false);
    ASSERT_TRUE(vehicle());
    ASSERT_TRUE(content::HasWings(vehicle()->data.BikeName)) << "a new player starts on a winged vehicle";
  }

  VehicleHandler* vehicle() const { return VehicleManager::Instance ? VehicleManager::Instance->activeVehicle.get() : nullptr; }

  /// Captures `name` and expects the captions `texts` and a clean screen.
  void Shot(const std::string& name, std::initializer_list<const char*> texts) {
    engine::RgbaImage image = run.Capture("flight_" + name);
    std::vector<Caption> captions = DrawnCaptions(*run.uiRoot());
    for (const char* text : texts) {
      bool found = false;
      for (const Caption& c : captions) found = found || c.text.find(text) != std::string::npos;
      EXPECT_TRUE(found) << name << ": no caption \"" << text << "\"";
    }
    std::string faults;
    for (const std::string& f : ScreenFaults(run.runtime, image)) faults += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << name << ":" << faults;
  }

  void Click(const std::string& path) {
    engine::Transform* t = run.uiRoot()->transform()->Find(path);
    ASSERT_TRUE(t) << path;
    t->sceneObject()->GetComponent<engine::UIButton>()->onClick.Invoke();
    run.Frames(3);
  }

  int GuidesShown() {
    int shown = 0;
    auto* caster = vehicle()->sceneObject()->GetComponentInChildren<GroundCaster>(true);
    if (!caster) return 0;
    for (auto& o : caster->lineObjects) shown += o && o->activeSelf();
    for (auto& o : caster->bottomObjects) shown += o && o->activeSelf();
    return shown;
  }

  ScreenShotRun run{1280, 720};
};

TEST_F(FlightScreens, HudTutorialsWingsInFlightLandingGuideAndGarage) {
  Shot("hud", {"Fly", "Garage", "Handbrake"});

  FlightMonitor& monitor = *FlightMonitor::Instance;
  struct Tutorial {
    const char* name;
    void (FlightMonitor::*show)();
    void (*close)();
    const char* title;
  };
  for (const Tutorial& t : {Tutorial{"takeoff_tutorial", &FlightMonitor::ShowTakeOffTutorial, &FlightMonitor::Tutorial1Callback, "Take off!"},
                            Tutorial{"airbrake_tutorial", &FlightMonitor::ShowAirBrakeTutorial, &FlightMonitor::Tutorial2Callback, "Air brake"},
                            Tutorial{"newvehicle_tutorial", &FlightMonitor::ShowNewVehicleTutorial, &FlightMonitor::Tutorial3Callback,
                                     "A new vehicle is available!"}}) {
    (monitor.*t.show)();
    run.Frames(2);
    ASSERT_TRUE(FlightMonitor::showingAnyTutorial()) << t.name;
    Shot(t.name, {t.title});
    t.close();
    run.Frames(2);
  }
  // The take-off tutorial's close unfolded the wings.
  WingStateHandler* wings = WingStateHandler::Instance.get();
  ASSERT_TRUE(wings);
  EXPECT_TRUE(wings->IsWingsDeployed);
  run.Frames(300);
  EXPECT_EQ(wings->foldstate, WingStateHandler::FOLDSTATE::extended);
  Shot("wings_on_ground", {"Fly"});

  // Lifted into the air at speed, full throttle: it flies.
  InputManager& input = *InputManager::Instance;
  engine::Rigidbody* body = vehicle()->myBody.get();
  const engine::Vector3 forward = vehicle()->transform()->forward();
  const float ground = body->position().y;
  body->SetPosition(body->position() + engine::Vector3(0, 40, 0));
  body->SetVelocity(forward * 30);
  input.SetAxis("Vertical_TouchInput", 1);
  run.Frames(90);
  EXPECT_EQ(vehicle()->carControl->groundedWheels, 0);
  EXPECT_TRUE(vehicle()->myFlight->IsFlying);
  Shot("in_flight", {"Fly"});

  // Held low over the ground with the air brake on: a line and a marker under each wheel, once
  // the puffs at the wheels that the brake's press makes have gone.
  input.SetAxis("Vertical_TouchInput", 0);
  input.touchHandbrakeValue = 1;
  for (int i = 0; i < 75; ++i) {
    const engine::Vector3 p = body->position(), v = body->velocity();
    body->SetPosition({p.x, ground + 4, p.z});
    body->SetVelocity({v.x, 0, v.z});
    run.Frames(1);
  }
  const int wheels = static_cast<int>(vehicle()->carControl->wheels.size());
  EXPECT_EQ(GuidesShown(), 2 * wheels) << "height " << body->position().y;
  Shot("landing_guide", {"Handbrake"});
  input.touchHandbrakeValue = 0;
  run.Frames(240);

  // The garage's wing choice, then the next set.
  Click("Ingame/VehicleHUD/BikeSelectButton");
  ASSERT_TRUE(GarageManager::inGarage);
  run.Frames(60);
  Shot("garage_wings", {"Wing", "1 / 3", content::WingSetNames()[0].c_str()});
  Click("BikeSelect/NextWing");
  run.Frames(60);
  Shot("garage_next_wing", {"2 / 3", content::WingSetNames()[1].c_str()});

  // Back in play on a vehicle without wings: no Fly button to press in vain.
  Click("BikeSelect/SelectBike");
  ASSERT_TRUE(run.screens()->IsIngame());
  int wingless = 0;
  while (content::HasWings(content::Roster()[static_cast<std::size_t>(wingless)].name)) ++wingless;
  VehicleManager::Instance->SpawnVehicle(wingless, vehicle()->transform()->position(), vehicle()->transform()->rotation());
  run.Frames(30);
  ASSERT_EQ(vehicle()->data.BikeName, content::Roster()[static_cast<std::size_t>(wingless)].name);
  engine::RgbaImage image = run.Capture("flight_hud_wingless");
  for (const Caption& c : DrawnCaptions(*run.uiRoot())) EXPECT_NE(c.text, "Fly") << c.path;

  // A winged motorbike: the button is back, and its wings unfold from the bike, whose jet
  // pushes it off on two wheels.
  int bike = 0;
  while (!content::HasWings(content::Roster()[static_cast<std::size_t>(bike)].name) || !vehicle() ||
         content::Roster()[static_cast<std::size_t>(bike)].type != content::Roster()[static_cast<std::size_t>(wingless)].type)
    ++bike;
  VehicleManager::Instance->SpawnVehicle(bike, vehicle()->transform()->position(), vehicle()->transform()->rotation());
  run.Frames(30);
  Click("Ingame/VehicleHUD/FlightButton");
  run.Frames(300);
  ASSERT_TRUE(WingStateHandler::Instance);
  EXPECT_TRUE(WingStateHandler::Instance->IsWingsDeployed);
  Shot("bike_wings_out", {"Fly"});
}

}  // namespace
}  // namespace zindle::test
