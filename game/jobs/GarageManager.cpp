/*
 * Runs the garage from entry, through the vehicle and wing selectors, to the return to the world.
 * GarageButton records the player's position and calls GotoGarage, which opens the screen and
 * spawns the vehicle on display; SelectCar and StepWing change the choice, and SelectBike buys if
 * needed and spawns in the world. The choice lives outside this class, in the vehicle manager's
 * ActiveVehicleId and in FlightHandler::selectedWing. inGarage is set by GotoGarage and cleared by
 * SelectBike, and restoreNextTime carries a mid-air exit across the visit.
 */
#include "game/jobs/GarageManager.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/UILabel.h"
#include "game/ads/AdMob_Manager.h"
#include "game/controls/AccelerometerManager.h"
#include "game/controls/CameraManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/screens/SensitivityBarHandler.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/FuelManager.h"
#include "game/promo/IAS_Manager.h"
#include "game/vehicles/FlightHandler.h"
#include "game/vehicles/FlightMonitor.h"
#include "game/vehicles/PlayerHandler.h"
#include "game/vehicles/RestorePointManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleController.h"

engine::Ref<GarageManager> GarageManager::Instance;

namespace {
using Screen = ScreenManager::ScreenType;

// --- The active vehicle, as the vehicle manager keeps it --------------------------------------
engine::SceneObject* ActiveVehicleObject() {
  VehicleManager* vehicles = VehicleManager::Instance.get();
  VehicleHandler* active = vehicles ? vehicles->activeVehicle.get() : nullptr;
  return active ? active->sceneObject() : nullptr;
}

int RosterSize() {
  VehicleManager* vehicles = VehicleManager::Instance.get();
  return vehicles ? static_cast<int>(vehicles->sourceVehicles.size()) : 0;
}

// Returns null for an id outside the roster or an empty slot, so a caller can pass an id unchecked
// but must test the result.
const VehicleData* RosterData(int id) {
  VehicleManager* vehicles = VehicleManager::Instance.get();
  if (!vehicles || id < 0 || id >= static_cast<int>(vehicles->sourceVehicles.size())) return nullptr;
  const VehicleHandler* entry = vehicles->sourceVehicles[static_cast<std::size_t>(id)].get();
  return entry ? &entry->data : nullptr;
}

// canAfford counts as available because SelectBike buys such a vehicle on the way out.
bool IsAvailable(VStatus status) { return status == VStatus::usable || status == VStatus::canAfford; }

}  // namespace

// Counted afresh on each call, since the sets belong to the active vehicle and the selectors can
// replace it; 0 when there is none.
int GarageManager::WingSetCount() {
  engine::SceneObject* vehicle = ActiveVehicleObject();
  return vehicle ? static_cast<int>(vehicle->GetComponentsInChildren<WingStateHandler>(true).size()) : 0;
}

void GarageManager::Start() {
  if (!Instance) Instance = this;
  if (AnalyticsStore* record = settings()) ++record->totalLaunches;
}

// --- Opening --------------------------------------------------------------------------------
void GarageManager::GarageButton() {
  VehicleManager* vehicles = vehMan();
  WingStateHandler* wings = WingStateHandler::Instance.get();
  engine::SceneObject* vehicle = ActiveVehicleObject();
  if (vehicles && wings && vehicle) {
    auto* controller = vehicle->GetComponentInChildren<Tandrel::VehicleController>(true);
    // Leaving in mid-air must not drop the vehicle from where it flew.
    if (controller && controller->groundedWheels == 0 && wings->IsWingsDeployed) restoreNextTime = true;
  }
  // Must come before GotoGarage, which cleans up the level and spawns a vehicle in the garage.
  if (vehicles) vehicles->RecordPlayerPosition();
  FlightMonitor::UserHitGarageButton();
  GotoGarage();
}

void GarageManager::GotoGarage() {
  if (AccelerometerManager* tilt = AccelerometerManager::Instance.get()) tilt->SetCalibrationAngle();
  if (SensitivityBarHandler* bar = SensitivityBarHandler::Instance.get()) bar->OnProgressBarFinished();
  IAS_Manager::RefreshBanners(IASAdSize::Square, false);
  GameManager* game = gm();
  if (game) game->CleanupLevel(false);

  if (CameraManager* camera = camMan()) camera->SetCameraMode(CameraManager::CameraMode::IngameDriving);
  if (PlayerHandler* player = game ? game->Player.get() : nullptr) player->ForceDisableHose();
  if (ScreenManager* screens = screenMan()) screens->SetScreen(Screen::BikeSelect, true);
  if (garageObject) garageObject->SetActive(true);

  // The request is cleared as it is served, so later visits keep the player's own choice. It is
  // served before CarChanged, which reads ActiveVehicleId for the title.
  if (gotoHighestCar) {
    gotoHighestCar = false;
    SelectHighestAvailable();
  }

  // Holds back FuelManager's empty-tank check for the length of the visit.
  inGarage = true;
  if (VehicleManager* vehicles = vehMan()) vehicles->SimpleSpawn("GotoGarage", SpawnLoc::GARAGE, -1);
  // The selector texts come after the spawn because wingChanged counts the wing sets on the active
  // vehicle.
  CarChanged();
  wingChanged();
}

void GarageManager::SelectHighestAvailable() {
  VehicleManager* vehicles = vehMan();
  if (!vehicles) return;
  // The search runs from the top of the roster down and stops before 0, so vehicle 0 is the
  // fallback whatever its status.
  int highest = 0;
  for (int i = RosterSize() - 1; i > 0; --i) {
    if (IsAvailable(vehicles->GetCarStatus(i))) {
      highest = i;
      break;
    }
  }
  vehicles->ActiveVehicleId = highest;
}

// --- Selectors ------------------------------------------------------------------------------
void GarageManager::CarChanged() {
  if (CameraManager* camera = camMan()) camera->GarageTeleport();
  VehicleManager* vehicles = vehMan();
  // Ids start at 0 and the title at 1: id 2 in a roster of 12 reads 3 / 12.
  const int id = vehicles ? vehicles->ActiveVehicleId : 0;
  if (carTitle)
    carTitle->SetText("Vehicle [FFEE00]" + std::to_string(id + 1) + " / " + std::to_string(RosterSize()) + "[-]");
  if (carDescription) {
    const VehicleData* data = RosterData(id);
    carDescription->SetText(data ? data->BikeName : "");
  }
}

void GarageManager::wingChanged() {
  // A vehicle without wing sets shows none chosen, and no name past the end of the list.
  const int sets = WingSetCount();
  const bool hasWings = sets > 0 && !wingNames.empty();
  // With five names, selectedWing 0 reads 1 / 5; a vehicle without wing sets reads 0 / 0.
  const int shown = hasWings ? FlightHandler::selectedWing + 1 : 0;
  const int count = hasWings ? static_cast<int>(wingNames.size()) : 0;
  if (wingTitle)
    wingTitle->SetText("Wing [FFEE00]" + std::to_string(shown) + " / " + std::to_string(count) + "[-]");
  if (wingDescription) {
    const int wing = FlightHandler::selectedWing;
    // selectedWing is not reset when the vehicle changes, so it is tested against the list before
    // it is used as an index.
    const bool named = hasWings && wing >= 0 && wing < static_cast<int>(wingNames.size());
    wingDescription->SetText(named ? wingNames[static_cast<std::size_t>(wing)] : "");
  }
}

// The neighbour's id goes in unwrapped, even past either end; SelectCar brings it back into the
// roster.
void GarageManager::NextCar() { SelectCar(vehMan() ? vehMan()->ActiveVehicleId + 1 : 0, "NextCar"); }

void GarageManager::PreviousCar() { SelectCar(vehMan() ? vehMan()->ActiveVehicleId - 1 : 0, "PreviousCar"); }

void GarageManager::SelectCar(int index, const char* logSource) {
  VehicleManager* vehicles = vehMan();
  const int size = RosterSize();
  // An empty roster must stop here, since the wrap below divides by size.
  if (!vehicles || size == 0) return;
  // The remainder of a negative number is not positive in C++, hence the added size: with 12
  // vehicles, -1 becomes 11, and 12 becomes 0.
  index = ((index % size) + size) % size;
  vehicles->ActiveVehicleId = index;
  vehicles->SimpleSpawn(logSource, SpawnLoc::GARAGE, index);
  CarChanged();
}

void GarageManager::NextWing() { StepWing(1); }

void GarageManager::PreviousWing() { StepWing(-1); }

// Wraps as SelectCar does: with 4 sets, a step back from 0 gives 3. An index left over from a
// vehicle with more sets also comes back into range, as 6 + 1 becomes 3.
void GarageManager::StepWing(int step) {
  const int sets = WingSetCount();
  // Without wing sets there is nothing to wrap over.
  if (sets > 0) FlightHandler::selectedWing = (((FlightHandler::selectedWing + step) % sets) + sets) % sets;
  wingChanged();
}

// --- Leaving --------------------------------------------------------------------------------
void GarageManager::SelectBike(bool doOverride) {
  VehicleManager* vehicles = vehMan();
  const int id = vehicles ? vehicles->ActiveVehicleId : 0;
  const VStatus status = vehicles ? vehicles->GetCarStatus(id) : VStatus::usable;
  // The override lets a vehicle out whatever its status; one with status canAfford is still bought
  // on the next line.
  if (!doOverride && !IsAvailable(status)) return;
  if (status == VStatus::canAfford) BuyIfAffordable(id);

  if (vehicles) vehicles->SimpleSpawn("SelectBike", SpawnLoc::WORLD, id);
  if (ScreenManager* screens = screenMan()) screens->SetScreen(Screen::Ingame, true);
  if (GameManager* game = gm()) game->SetPausedState(false);
  // A full tank keeps FuelManager from opening the refuel screen as soon as inGarage is cleared
  // below.
  if (FuelManager* fuel = fuelMan()) fuel->SetFuel(fuel->MaxFuelFreeplay);

  inGarage = false;
  if (garageObject) garageObject->SetActive(false);
  if (AnalyticsStore* record = settings()) ++record->totalPlays;
  if (CameraManager* camera = camMan()) camera->IngameTeleportNextFrame = true;

  if (restoreNextTime) {
    // Once: a later exit from the ground stays where the vehicle was.
    restoreNextTime = false;
    RestorePointManager::RestoreCurrentVehicle();
  }
  ++garageCount;
  ShowExitInterstitial();
}

// Does not compare cash with the price itself: SelectBike calls it just for status canAfford, and
// a new caller must make the same check.
void GarageManager::BuyIfAffordable(int id) {
  VehicleManager* vehicles = vehMan();
  if (!vehicles) return;
  vehicles->SetBoughtWithIngameCash(id);
  CashManager::SetplayerCash(CashManager::playerCash() - vehicles->CashNeededVehicle(id));
  if (SoundManager* sound = soundMan()) sound->PlaySoundDelayed(SoundManager::SoundList::CashBing, 1, 1, false, 0.1f);
}

void GarageManager::ShowExitInterstitial() {
  AdMob_Manager* adManager = ads();
  if (!adManager) return;
  // With an ad ready, the call is made when garageCount is a multiple of 3, such as 3, 6 or 9, and
  // other exits pass without one. With none ready, the request goes out at every exit.
  if (adManager->intIsReady[0]) {
    if (garageCount % 3 == 0) adManager->LoadInterstitialAd(true, true);
  } else {
    adManager->LoadInterstitialAd(false, true);
  }
}

// Uses the same restore as an exit from the garage after flight.
void GarageManager::FlipButton() { RestorePointManager::RestoreCurrentVehicle(); }
