// The garage: opening and leaving it, browsing vehicles and wing sets, buying on the way out,
// the interstitial of every third exit, the vehicle card and the HUD's vehicle icons.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UILabel.h"
#include "game/controls/CameraManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/jobs/BikeSelect.h"
#include "game/jobs/IconSwitcher.h"
#include "game/vehicles/FlightHandler.h"
#include "tests/game/jobs/EconomyFixture.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;

// Drives the garage through its own entry points against a roster the test fills, then reads the
// outcome from labels, saved values and the log of recorded calls. The roster has to be set before
// the scene is built, and play is entered before the garage opens. Open() runs that sequence and
// starts from an empty log, while tests that need another starting state build the scene
// themselves. Many checks follow a call without a frame step because the effect happens inside the
// call; the card is read after a step or an explicit UpdateScreen.
class Garage : public EconomyFixture {
 protected:
  void Open(int cash = 0) {
    CashManager::SetplayerCash(cash);
    BuildScene();
    EnterPlay();
    garage().GotoGarage();
    Step(1);
    // Drops what building the scene and opening the garage recorded, so a test that looks for a
    // spawn or an ad request finds only those its own actions caused.
    calls.Clear();
  }
  int Selected() { return vehicles->ActiveVehicleId; }
  BikeSelection& card() { return BikeSelect::self->singleSelection; }
  // Reads the object's own active flag, so a hidden parent doesn't count. A null object counts as
  // not shown, which means an EXPECT_FALSE on it also passes when the reference was never set.
  bool Shown(engine::SceneObject* o) { return o && o->activeSelf(); }
  bool Shown(engine::UILabel* l) { return l && l->sceneObject()->activeSelf(); }
  bool BingPlaying() {
    auto* bing = SoundManager::Instance->SourceList[static_cast<int>(SoundManager::SoundList::CashBing)].get();
    return bing && bing->isPlaying();
  }
  engine::SceneObject* Vehicle(int id) { return vehicles->sourceVehicles[id]->sceneObject(); }
};

// Everything here is checked without a frame step after GotoGarage, so the flag, the screen, the
// garage set, the spawn and the texts must all be in place when that call returns. The title
// counts from one: index 0 of two vehicles reads "1 / 2".
TEST_F(Garage, OpeningShowsTheSetAndScreenAndSpawnsTheChoiceAtTheGarage) {
  roster = {{"Scooter"}, {"Van"}};
  BuildScene();
  EnterPlay();
  calls.Clear();
  garage().GotoGarage();
  EXPECT_TRUE(GarageManager::inGarage);
  EXPECT_TRUE(screens().IsScreenTopmost(S::BikeSelect));
  EXPECT_TRUE(garage().garageObject->activeSelf());
  EXPECT_TRUE(calls.Has("Vehicles.Spawn GotoGarage"));
  EXPECT_EQ(garage().carTitle->text(), "Vehicle [FFEE00]1 / 2[-]");
  EXPECT_EQ(garage().carDescription->text(), "Scooter");
  EXPECT_EQ(CameraManager::Instance->CurrentCameraMode, CameraManager::CameraMode::IngameDriving);
  // The garage set stands on its own floor, away from both maps.
  const engine::Vector3 spawn = garage().spawnPoint->transform()->position();
  EXPECT_NEAR(spawn.x, content::kGaragePosition.x, 0.01f);
}

// With an ad ready, exits 1 and 2 request nothing and exit 3 makes one request. With none ready,
// exits 4 and 5 each make one, although neither is a third exit.
TEST_F(Garage, OnlyEveryThirdExitShowsAReadyInterstitialAndEachExitPreloadsOtherwise) {
  roster = {{"Scooter"}};
  Open();
  ads->onLoad = RecordingAds::Load::Ready;
  ads->intIsReady[0] = true;
  for (int exit = 1; exit <= 3; ++exit) {
    calls.Clear();
    garage().SelectBike(false);
    EXPECT_EQ(calls.Count("Ads.LoadInterstitial"), exit == 3 ? 1 : 0) << "exit " << exit;
    // Goes back in so that the next pass has a garage to leave.
    garage().GotoGarage();
  }
  // Nothing ready: every exit asks for one.
  ads->onLoad = RecordingAds::Load::Nothing;
  ads->intIsReady[0] = false;
  for (int exit = 4; exit <= 5; ++exit) {
    calls.Clear();
    garage().SelectBike(false);
    EXPECT_EQ(calls.Count("Ads.LoadInterstitial"), 1) << "exit " << exit;
    garage().GotoGarage();
  }
  // The garage was opened six times and left five, so the counter follows exits, not entries.
  EXPECT_EQ(GarageManager::garageCount, 5);
}

// No frame passes between SelectBike and the checks, so leaving must switch the screen, unpause,
// refill from 0.3 to 2.5 miles and count one play within the call. The camera's teleport is only
// flagged here, for the next frame to act on.
TEST_F(Garage, LeavingSpawnsInTheWorldWithAFullTankAndGoesBackToPlay) {
  roster = {{"Scooter"}};
  Open();
  fuel().SetFuel(0.3f);
  const int plays = record().totalPlays;
  garage().SelectBike(false);
  EXPECT_TRUE(calls.Has("Vehicles.Spawn SelectBike"));
  EXPECT_FALSE(GarageManager::inGarage);
  EXPECT_FALSE(garage().garageObject->activeSelf());
  EXPECT_TRUE(screens().IsScreenTopmost(S::Ingame));
  EXPECT_FALSE(game().IsPaused);
  EXPECT_FLOAT_EQ(fuel().RemainingFuel, 2.5f);
  EXPECT_EQ(fuel().FuelbarValueLabel->text(), "100%");
  EXPECT_EQ(record().totalPlays, plays + 1);
  EXPECT_TRUE(CameraManager::Instance->IngameTeleportNextFrame);
}

// The price is rounded to a whole amount for the card and for the charge alike: 99.5 is shown as
// 100, and 150 - 100 leaves 50. Charging the raw price would not match what the player was shown.
TEST_F(Garage, BuyingAt99_5With150CashLeaves50AndTheNextVisitFindsItOwned) {
  roster = {{"Scooter"}, {"Racer", 99.5f}};
  Open(150);
  garage().NextCar();
  ASSERT_EQ(Selected(), 1);
  Step(1);
  EXPECT_EQ(card().priceLabel->text(), "[sm1]x[/sm1][33FF33]100[-]\n[b]Buy me![/b]");
  EXPECT_TRUE(Shown(card().priceLabel.get()));
  EXPECT_FALSE(Shown(card().playLabel.get()));
  EXPECT_FALSE(Shown(card().lockContainer_AllVehicles.get()));
  garage().SelectBike(false);
  EXPECT_EQ(CashManager::playerCash(), 50);
  EXPECT_TRUE(vehicles->GetBoughtWithInGameCash(1));
  EXPECT_EQ(store().GetInt("vehicle_unlocked_1"), 1);
  EXPECT_FALSE(BingPlaying()) << "the bing comes a tenth of a second later";
  // Steps past the tenth of a second the sound is delayed by; the check before it proves the sound
  // doesn't start within the purchase itself.
  StepSeconds(0.15);
  EXPECT_TRUE(BingPlaying());

  garage().GotoGarage();
  Step(1);
  EXPECT_EQ(vehicles->GetCarStatus(1), VStatus::usable);
  EXPECT_TRUE(Shown(card().playLabel.get()));
  EXPECT_FALSE(Shown(card().priceLabel.get()));
  garage().SelectBike(false);
  EXPECT_EQ(CashManager::playerCash(), 50) << "bought once";
}

// Covers three reasons for refusal in roster order: a price of 500 against 10 cash, 50 miles
// needed, and 3 jobs needed. The last two vehicles cost nothing, so their lock comes from the
// requirement alone.
TEST_F(Garage, AVehicleOutOfReachIsRefusedUnlessOverriddenAndTheCardSaysWhy) {
  roster = {{"Scooter"}, {"Truck", 500}, {"Jet", 0, 40, false, 50}, {"Limo", 0, 40, false, 0, 3}};
  Open(10);
  garage().NextCar();
  Step(1);
  EXPECT_EQ(card().priceLabel->text(), "[sm1]x[/sm1][FFEE00]500[-]");
  EXPECT_TRUE(Shown(card().lockContainer_AllVehicles.get()));
  garage().SelectBike(false);
  EXPECT_TRUE(GarageManager::inGarage) << "refused";
  EXPECT_TRUE(screens().IsScreenTopmost(S::BikeSelect));

  // Each locked vehicle shows its own requirement, not what the one before left.
  garage().NextCar();
  Step(1);
  EXPECT_EQ(card().priceLabel->text(), "[FFEE00]50[-] miles needed");
  EXPECT_TRUE(Shown(card().lockContainer_AllVehicles.get()));
  garage().NextCar();
  Step(1);
  EXPECT_EQ(card().priceLabel->text(), "[FFEE00]3[-] jobs needed");
  garage().SelectBike(false);
  EXPECT_TRUE(GarageManager::inGarage);

  // The vehicle selected here is the one that needs 3 jobs, so the override gets past a lock that
  // isn't about money, and the cash stays at 10.
  garage().SelectBike(true);
  EXPECT_FALSE(GarageManager::inGarage) << "the override leaves";
  EXPECT_EQ(CashManager::playerCash(), 10);
}

// With four vehicles, one step back from index 0 lands on 3, shown as "4 / 4", and one step on
// from 3 returns to 0. Title and description have to follow the wrapped index.
TEST_F(Garage, BrowsingWrapsAtBothEndsOfTheRoster) {
  roster = {{"A"}, {"B"}, {"C"}, {"D"}};
  Open();
  garage().PreviousCar();
  EXPECT_EQ(Selected(), 3);
  EXPECT_TRUE(calls.Has("Vehicles.Spawn PreviousCar"));
  EXPECT_EQ(garage().carTitle->text(), "Vehicle [FFEE00]4 / 4[-]");
  EXPECT_EQ(garage().carDescription->text(), "D");
  garage().NextCar();
  EXPECT_EQ(Selected(), 0);
  garage().NextCar();
  EXPECT_EQ(Selected(), 1);
}

TEST_F(Garage, WingSetsWrapAndAVehicleWithoutThemShowsNone) {
  RosterEntry winged{"Winged"};
  winged.wingSets = 3;
  RosterEntry twoSets{"TwoNames"};
  twoSets.wingSets = 3;
  roster = {winged, {"Plain"}, twoSets};
  Open();
  EXPECT_EQ(garage().wingTitle->text(), "Wing [FFEE00]1 / 3[-]");
  EXPECT_EQ(garage().wingDescription->text(), "fill");
  garage().PreviousWing();
  EXPECT_EQ(FlightHandler::selectedWing, 2);
  EXPECT_EQ(garage().wingDescription->text(), "out");
  garage().NextWing();
  EXPECT_EQ(FlightHandler::selectedWing, 0) << "past the last set comes the first";

  // A count of zero sets is the edge case for wrapping, as there is no valid index to wrap to.
  // Both directions must leave "0 / 0" and an empty name.
  garage().NextCar();  // no wing sets: nothing to wrap over, nothing named
  garage().NextWing();
  garage().PreviousWing();
  EXPECT_EQ(garage().wingTitle->text(), "Wing [FFEE00]0 / 0[-]");
  EXPECT_EQ(garage().wingDescription->text(), "");

  // Fewer names than sets: no name past the end of the list.
  garage().NextCar();
  // Two names for three sets: stepping back from set 0 selects index 2, one past the last name, so
  // the text must be empty instead of reading beyond the list.
  garage().wingNames = {"fill", "me"};
  garage().PreviousWing();
  EXPECT_EQ(FlightHandler::selectedWing, 2);
  EXPECT_EQ(garage().wingDescription->text(), "");
}

// The label is rounded but the bar is not: 20 m/s gives 44.74, shown as 45, while the bar fills to
// 44.74 / 150 = 0.298. The 1e-4 tolerance is tight enough to tell that from 45 / 150 = 0.3. The
// bonus depends on the roster index, so the order of the rows matters.
TEST_F(Garage, TheCardShowsTopSpeedInMphWithTheMotorbikeStepWaterAndMileage) {
  struct Row {
    RosterEntry entry;
    const char* speed;
    float bar;
  };
  const float kMph = 2.23694f;
  // 20 m/s is 44.7 mph; a motorbike at index i adds 4 i - 2 (i mod 2).
  const Row rows[] = {
      {{"Car", 0, 20}, "45 MPH", 20 * kMph / 150},
      {{"Car", 0, 30}, "67 MPH", 30 * kMph / 150},
      {{"Bike", 0, 20, true}, "53 MPH", (20 * kMph + 8) / 150},   // index 2: + 8
      {{"Bike", 0, 20, true}, "55 MPH", (20 * kMph + 10) / 150},  // index 3: + 10
      {{"Bike", 0, 20, true}, "61 MPH", (20 * kMph + 16) / 150},  // index 4: + 16
  };
  for (const Row& r : rows) roster.push_back(r.entry);
  Open();
  vehicles->sourceVehicles[0]->data.SetMileage(3.14159f);
  vehicles->sourceVehicles[0]->data.WaterCapacity = 0.5f;
  // The mileage and water values were changed after the card was last drawn, so it needs a redraw
  // before they are read.
  BikeSelect::self->UpdateScreen();
  EXPECT_EQ(card().MileageValue->text(), "3.14 mi");
  EXPECT_EQ(card().WaterCapacityValue->text(), "379BHP");
  EXPECT_FLOAT_EQ(card().WaterCapacityInnerBar->rightAnchor.relative, 0.5f);
  for (int i = 0; i < 5; ++i) {
    vehicles->ActiveVehicleId = i;
    BikeSelect::self->UpdateScreen();
    EXPECT_EQ(card().TopSpeedValue->text(), rows[i].speed) << "index " << i;
    EXPECT_NEAR(card().TopSpeedInnerBar->rightAnchor.relative, rows[i].bar, 1e-4f) << "index " << i;
  }
}

// The flag is raised by GarageButton when the wings are out and no wheel touches the ground, and
// SelectBike consumes it. The second visit changes just the wheel count to 2 and never resets the
// wings in the test, and the flag stays down.
TEST_F(Garage, AMidAirEntryPutsTheVehicleOnTheRestorePointOnceOnTheWayOut) {
  RosterEntry winged{"Winged"};
  winged.wingSets = 1;
  roster = {winged};
  BuildScene();
  EnterPlay();
  engine::SceneObject* vehicle = Vehicle(0);
  vehicle->transform()->SetPosition({40, 80, 10});  // up in the air with the wings out
  WingStateHandler::Instance->IsWingsDeployed = true;
  vehicle->GetComponent<Tandrel::VehicleController>()->groundedWheels = 0;
  garage().GarageButton();
  EXPECT_EQ(vehicles->lastWorldPosition, engine::Vector3(40, 80, 10)) << "the pose is recorded";
  EXPECT_TRUE(GarageManager::restoreNextTime);
  // Stands in for a spawn that puts the vehicle back in mid-air, so ending up at the restore point
  // proves that SelectBike moved it there.
  vehicle->transform()->SetPosition({40, 80, 10});  // the world pose the spawn would restore
  garage().SelectBike(false);
  const engine::Vector3 restore = game().GetSpawnTransform()->position();
  EXPECT_NEAR((vehicle->transform()->position() - restore).magnitude(), 0, 0.01f);
  EXPECT_FALSE(GarageManager::restoreNextTime) << "used once";

  // From the ground the next visit leaves the vehicle where the world pose puts it.
  vehicle->GetComponent<Tandrel::VehicleController>()->groundedWheels = 2;
  garage().GarageButton();
  EXPECT_FALSE(GarageManager::restoreNextTime);
  vehicle->transform()->SetPosition({40, 5, 10});
  garage().SelectBike(false);
  EXPECT_NEAR(vehicle->transform()->position().y, 5, 0.01f);
}

// With 50 cash, index 1 at 40 is the highest within reach: index 2 costs 900 and index 3 is free
// but needs 99 miles. The request flag is static and must be cleared once used, or later visits
// would override the player's own choice.
TEST_F(Garage, TheHighestAvailableVehicleIsChosenWhenAsked) {
  roster = {{"A"}, {"B", 40}, {"C", 900}, {"D", 0, 30, false, 99}};
  CashManager::SetplayerCash(50);
  BuildScene();
  EnterPlay();
  GarageManager::gotoHighestCar = true;
  garage().GotoGarage();
  EXPECT_EQ(Selected(), 1) << "B is affordable; C costs too much and D needs miles";
  EXPECT_FALSE(GarageManager::gotoHighestCar);
}

// The garage button's icon: the vehicle, or the wings while flying outside the garage.
TEST_F(Garage, IconsFollowTheVehicleAndTheWings) {
  RosterEntry bike{"Bike", 0, 20, true};
  bike.wingSets = 1;
  roster = {{"Car"}, bike};
  BuildScene();
  EnterPlay();
  auto* icons = fw.Screen(S::Ingame)->GetComponentInChildren<IconSwitcher>(true);
  ASSERT_NE(icons, nullptr);
  ASSERT_TRUE(icons->isForCarSelect);
  // This second switcher is not marked for car select. The cases show it following the wings
  // alone, with icon_Bike while flying, iconFlying otherwise and iconCar never, whatever the
  // vehicle or the garage state.
  auto* other = scene().CreateObject("FlightIcons")->AddComponent<IconSwitcher>();
  other->iconCar = scene().CreateObject("Car");
  other->icon_Bike = scene().CreateObject("Bike");
  other->iconFlying = scene().CreateObject("Flying");
  struct Case {
    int vehicle;
    bool flying, inGarage;
    bool car, bike, wings;            // the garage button
    bool otherCar, otherBike, otherWings;
  };
  // The last two rows differ only in being inside the garage: the button's icon goes from the
  // wings back to the bike, while the second switcher keeps the same icon.
  const Case cases[] = {
      {0, false, false, true, false, false, false, false, true},
      {1, false, false, false, true, false, false, false, true},
      {1, true, false, false, false, true, false, true, false},
      {1, true, true, false, true, false, false, true, false},  // the garage shows the vehicle
  };
  for (const Case& c : cases) {
    vehicles->SimpleSpawn("test", SpawnLoc::WORLD, c.vehicle);
    WingStateHandler::Instance->IsWingsDeployed = c.flying;
    GarageManager::inGarage = c.inGarage;
    Step(1);
    const std::string row = "vehicle " + std::to_string(c.vehicle) + (c.flying ? " flying" : "") +
                            (c.inGarage ? " in the garage" : "");
    EXPECT_EQ(icons->iconCar->activeSelf(), c.car) << row;
    EXPECT_EQ(icons->icon_Bike->activeSelf(), c.bike) << row;
    EXPECT_EQ(icons->iconFlying->activeSelf(), c.wings) << row;
    EXPECT_EQ(other->iconCar->activeSelf(), c.otherCar) << row;
    EXPECT_EQ(other->icon_Bike->activeSelf(), c.otherBike) << row;
    EXPECT_EQ(other->iconFlying->activeSelf(), c.otherWings) << row;
  }
}

}  // namespace
}  // namespace zindle::test
