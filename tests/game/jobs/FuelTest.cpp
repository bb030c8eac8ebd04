// Fuel: the tank's bar and percentage, the drain, the vehicle manager's drain while driving in
// and out of a job, and the out-of-fuel check that pauses play and opens the out-of-fuel screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UIWidget.h"
#include "game/controls/InputManager.h"
#include "game/jobs/MishMan.h"
#include "game/vehicles/PlayerHandler.h"
#include "game/vehicles/VehicleHandler.h"
#include "tests/game/jobs/EconomyFixture.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;

class Fuel : public EconomyFixture {
 protected:
  std::string Percent() { return fuel().FuelbarValueLabel->text(); }
  float BarFill() { return fuel().FuelbarForeground->rightAnchor.relative; }
  bool OutOfFuelShown() { return screens().IsScreenTopmost(S::OutOfFuel); }
};

TEST_F(Fuel, PercentageCountsDoubleFuelTwiceAndRoundsHalvesToEven) {
  BuildScene();
  struct Case {
    float miles;
    bool doubleFuel;
    const char* shown;
  };
  const Case cases[] = {
      {2.5f, true, "200%"},     // a full tank of double fuel
      {1.25f, true, "100%"},    // half of it
      {2.5f, false, "100%"},
      {1.25f, false, "50%"},
      {0.0125f, false, "0%"},   // 0.5 % rounds to the even 0
      {0.0375f, false, "2%"},   // 1.5 % rounds to the even 2
  };
  for (const Case& c : cases) {
    record().usingDoubleFuel = c.doubleFuel;
    fuel().SetFuel(c.miles);
    EXPECT_EQ(Percent(), c.shown) << c.miles << (c.doubleFuel ? " double" : "");
    EXPECT_FLOAT_EQ(BarFill(), c.miles / 2.5f) << "the bar shows the tank, whatever the fuel";
  }
}

TEST_F(Fuel, DrainTakesMilesButNothingFromAnEmptyTank) {
  BuildScene();
  EXPECT_FLOAT_EQ(fuel().RemainingFuel, 2.5f) << "full from the start";
  fuel().DrainFuel(1);
  EXPECT_FLOAT_EQ(fuel().RemainingFuel, 1.5f);
  fuel().DrainFuel(1.6f);
  EXPECT_NEAR(fuel().RemainingFuel, -0.1f, 1e-6f) << "the last drain may go below 0";
  fuel().DrainFuel(1);
  EXPECT_NEAR(fuel().RemainingFuel, -0.1f, 1e-6f);
  fuel().SetFuel(0.5f);
  fuel().SetMinFuel();
  EXPECT_FLOAT_EQ(fuel().RemainingFuel, 1.25f) << "level entry tops a low tank up to half";
}

TEST_F(Fuel, PremiumPlayHidesTheBarsRefillsOnEveryDrainAndNeverRunsDry) {
  Build([&](engine::Scene& s) {
    fw = content::BuildFramework(s);
    fw.game->IsPremiumBuild = true;
    content::BuildLaterManagers(s, fw.managers->transform());
    content::BuildEconomy(s);
  });
  Step(1);
  EXPECT_FALSE(fuel().FuelContainer->activeSelf());
  EXPECT_FALSE(fuel().WaterbarContainer->activeSelf());
  screens().SetScreen(S::Ingame, true);
  fuel().SetFuel(0.2f);
  fuel().DrainFuel(1);
  EXPECT_FLOAT_EQ(fuel().RemainingFuel, 2.5f);
  fuel().SetFuel(0);
  Step(2);
  EXPECT_FALSE(OutOfFuelShown());
}

TEST_F(Fuel, AnEmptyTankInPlayPausesAndOpensTheScreenWithTheTankStillEmpty) {
  BuildScene();
  EnterPlay();
  InputManager::Instance->SetAxis("Acceleration", 1);
  InputManager::Instance->SetAxis("Lean_TouchInput", 1);
  const int refuels = game().AnalyticsTotalRefuels;
  fuel().SetFuel(0.01f);
  Step(2);
  EXPECT_FALSE(OutOfFuelShown());
  fuel().DrainFuel(0.02f);
  Step(1);
  ASSERT_TRUE(OutOfFuelShown());
  EXPECT_TRUE(game().IsPaused);
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_EQ(InputManager::Instance->GetAxis("Acceleration"), 0);
  EXPECT_EQ(InputManager::Instance->GetAxis("Lean_TouchInput"), 0);
  EXPECT_EQ(game().AnalyticsTotalRefuels, refuels + 1);
  // The tank fills with the refuel the player chooses, not before.
  EXPECT_LE(fuel().RemainingFuel, 0);
  EXPECT_EQ(Percent(), "0%");
  Step(5);
  EXPECT_EQ(game().AnalyticsTotalRefuels, refuels + 1) << "opened once";
}

TEST_F(Fuel, TheCheckWaitsForGarageJobPauseInterstitialAndItsWaitScreen) {
  BuildScene();
  EnterPlay();
  engine::SceneObject* waitScreen = scene().CreateObject("InterstitialWait");
  waitScreen->SetActive(false);
  ads->interstitialWaitScreen = waitScreen;
  struct Case {
    const char* what;
    std::function<void(bool)> hold;
  };
  const Case cases[] = {
      {"a job", [&](bool on) { MishMan::Instance->IsInMission = on; }},
      {"the garage", [&](bool on) { GarageManager::inGarage = on; }},
      {"the pause", [&](bool on) { game().SetPausedState(on); }},
      {"an interstitial", [&](bool on) { ads->intIsVisible[0] = on; }},
      {"the wait screen", [&](bool on) { waitScreen->SetActive(on); }},
      {"another screen on top", [&](bool on) { on ? screens().SetScreen(S::Pause, false) : screens().HideScreen(S::Pause); }},
  };
  for (const Case& c : cases) {
    c.hold(true);
    fuel().SetFuel(0);
    Step(2);
    EXPECT_FALSE(OutOfFuelShown()) << c.what;
    c.hold(false);
    Step(1);
    EXPECT_TRUE(OutOfFuelShown()) << "after " << c.what;
    // Back to play with a full tank for the next case.
    fuel().SetFuel(2.5f);
    game().SetPausedState(false);
    screens().SetScreen(S::Ingame, true);
    Step(1);
  }
}

/// The real tank, counting what the vehicle manager asks of it.
class MeteredTank : public FuelManager {
  ENGINE_COMPONENT(MeteredTank)
 public:
  int fuelDrains = 0;
  int waterDrains = 0;
  float water = 0;
  MeteredTank() = default;
  void DrainFuel(float miles) override {
    ++fuelDrains;
    FuelManager::DrainFuel(miles);
  }
  void DrainWater(float amount) override {
    ++waterDrains;
    water += amount;
    FuelManager::DrainWater(amount);
  }
};

// The vehicle manager's own mileage count and drain, over a vehicle reporting a steady speed.
class FuelDrive : public EconomyFixture {
 protected:
  MeteredTank* tank = nullptr;

  void BuildDrive() {
    roster = {{"Pumper"}};
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      ads = AddRecorder<RecordingAds>(s, "Ads", fw.managers->transform());
      vehicles = AddRecorder<RosterVehicles>(s, "Vehicles", fw.managers->transform());
      // Made before the scene's own tank, so it is the published one and the other goes.
      tank = s.CreateObject("MeteredTank", fw.managers->transform())->AddComponent<MeteredTank>();
      content::BuildLaterManagers(s, fw.managers->transform());
      content::BuildEconomy(s);
      AddRoster(s);
    });
    Step(1);
    ASSERT_EQ(FuelManager::Instance.get(), tank);
    EnterPlay();
    ASSERT_TRUE(vehicles->activeVehicle);
    // Only a vehicle with its own behaviour counts miles.
    VehicleHandler* pumper = vehicles->sourceVehicles[0].get();
    pumper->data.CarScript = pumper;
    ASSERT_TRUE(game().Player);
    game().Player->IsHoseActive = true;
    vehicles->steadyMph = 60;  // a mile a minute
  }
  float Miles() const { return vehicles->TotalDriveDistance; }
  bool OutOfFuelShown() { return screens().IsScreenTopmost(S::OutOfFuel); }
};

TEST_F(FuelDrive, AJobNeverEmptiesTheTankBelowATenthWhileMilesStillCount) {
  BuildDrive();
  MishMan::Instance->IsInMission = true;
  struct Case {
    float tank;       // miles at the start, of 2.5
    float heldAbove;  // the tank ends at or above this
    bool drains;      // fuel and hose water drain at all
  };
  const Case cases[] = {
      {0.2f, 0.2f, false},      // 8 %: at or under a tenth, nothing drains
      {0.25f, 0.25f, false},    // exactly a tenth holds too
      {0.3f, 0.24f, true},      // 12 %: drains down to about a tenth, then holds
  };
  for (const Case& c : cases) {
    tank->SetFuel(c.tank);
    tank->fuelDrains = tank->waterDrains = 0;
    tank->water = 0;
    const float miles = Miles();
    const float own = vehicles->sourceVehicles[0]->data.Mileage();
    StepSeconds(6);  // a tenth of a mile
    EXPECT_NEAR(Miles() - miles, 0.1f, 0.01f) << c.tank << ": the job's miles count";
    EXPECT_NEAR(vehicles->sourceVehicles[0]->data.Mileage() - own, 0.1f, 0.01f) << c.tank;
    EXPECT_GE(tank->RemainingFuel, c.heldAbove) << c.tank;
    EXPECT_LE(tank->RemainingFuel, c.drains ? 0.25f : c.tank) << c.tank;
    EXPECT_EQ(tank->fuelDrains > 0, c.drains) << c.tank;
    EXPECT_EQ(tank->waterDrains > 0, c.drains) << c.tank << ": the hose draws from the same drain";
    EXPECT_FALSE(OutOfFuelShown()) << c.tank;
  }

  // Out of the job the same drive drains fuel and the hose's water.
  MishMan::Instance->IsInMission = false;
  tank->SetFuel(0.2f);
  tank->fuelDrains = tank->waterDrains = 0;
  StepSeconds(3);
  EXPECT_NEAR(tank->RemainingFuel, 0.15f, 0.01f);
  EXPECT_GT(tank->water, 0);
}

TEST_F(FuelDrive, DrivingTheTankEmptyOpensTheOutOfFuelScreen) {
  BuildDrive();
  tank->SetFuel(0.01f);  // 36 s of driving at a mile a minute
  StepSeconds(0.3);
  EXPECT_FALSE(OutOfFuelShown());
  EXPECT_GT(tank->RemainingFuel, 0);
  for (int i = 0; i < 120 && !OutOfFuelShown(); ++i) Step(1);
  ASSERT_TRUE(OutOfFuelShown());
  EXPECT_LE(tank->RemainingFuel, 0);
  EXPECT_TRUE(game().IsPaused);
  EXPECT_NEAR(Miles(), 0.01f, 0.002f) << "the drive that emptied it";
  // Paused, the vehicle manager counts no more miles.
  const float miles = Miles();
  Step(30);
  EXPECT_FLOAT_EQ(Miles(), miles);
}

TEST_F(Fuel, ASecondFuelManagerRemovesItself) {
  BuildScene();
  FuelManager* first = &fuel();
  engine::SceneObject* second = scene().CreateObject("SecondFuel");
  second->AddComponent<FuelManager>();
  Step(1);
  EXPECT_EQ(FuelManager::Instance.get(), first);
  EXPECT_EQ(scene().Find("SecondFuel"), nullptr);
}

}  // namespace
}  // namespace zindle::test
