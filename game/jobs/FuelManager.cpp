/*
 * Keeps the fuel tank and the hose water and shows both as bars. Changes made here go through
 * SetFuel or SetWater, which store the value and redraw its bar in one step. Update watches for an
 * empty tank in free play and opens the refuel screen. On premium and Android TV builds useFuel is
 * false: the gauges are hidden, a drain refills the tank and the refuel screen stays away.
 */
#include "game/jobs/FuelManager.h"

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIWidget.h"
#include "game/ads/AdMob_Manager.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/MishMan.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"

engine::Ref<FuelManager> FuelManager::Instance;

namespace {
using Screen = ScreenManager::ScreenType;

// The record of the vehicle now driven, or null.
VehicleData* ActiveVehicleData() {
  VehicleManager* vehicles = VehicleManager::Instance.get();
  VehicleHandler* active = vehicles ? vehicles->activeVehicle.get() : nullptr;
  return active ? &active->data : nullptr;
}

// The bar's right edge at `fraction` of its container, no offset.
void SetBarFill(engine::UIWidget* bar, float fraction) {
  if (!bar) return;
  bar->rightAnchor.relative = fraction;
  bar->rightAnchor.absolute = 0;
  bar->UpdateAnchors();
}
}  // namespace

bool FuelManager::useFuel() {
  GameManager* game = gm();
  // With no game manager the answer is true, so fuel counts.
  return !(game && (game->IsPremiumBuild || game->IsAndroidTVBuild));
}

// --- Lifecycle ------------------------------------------------------------------------------
void FuelManager::Awake() {
  // The first instance stays; a later one destroys its own object and returns before it touches
  // Instance or the tank.
  if (Instance && Instance.get() != this) {
    scene().Destroy(sceneObject());
    return;
  }
  Instance = this;
  SetFuel(MaxFuelFreeplay);
  SetWater(GetMaxAcceleration());
}

void FuelManager::Start() {
  if (useFuel()) return;
  if (FuelContainer) FuelContainer->SetActive(false);
  if (WaterbarContainer) WaterbarContainer->SetActive(false);
}

void FuelManager::Update() {
  if (MayCheckTank() && useFuel() && RemainingFuel <= 0) ShowRefuelScreen();
}

void FuelManager::OnDisable() { lastDisableTime = engine::Time::time(); }

// Tells whether an empty tank may open the refuel screen now. The test for Ingame on top also
// keeps Update from opening it again on each frame while another screen covers the game.
bool FuelManager::MayCheckTank() const {
  if (GarageManager::inGarage) return false;
  ScreenManager* screens = screenMan();
  if (!screens || !screens->IsScreenTopmost(Screen::Ingame)) return false;
  if (MishMan* jobs = mishMan(); jobs && jobs->IsInMission) return false;
  if (GameManager* game = gm(); game && game->IsPaused) return false;
  if (AdMob_Manager* adManager = ads()) {
    if (adManager->intIsVisible[0]) return false;
    if (adManager->interstitialWaitScreen && adManager->interstitialWaitScreen->activeSelf()) return false;
  }
  return true;
}

// --- Fuel -----------------------------------------------------------------------------------
void FuelManager::DrainFuel(float DrainAmount) {
  if (!useFuel()) {
    SetFuel(MaxFuelFreeplay);
    return;
  }
  if (RemainingFuel <= 0) return;
  // The last drain can take the tank a little under 0, which Update's test still counts as empty.
  SetFuel(RemainingFuel - DrainAmount);
}

void FuelManager::SetFuel(float Value) {
  RemainingFuel = Value;
  // With a 2.5 mile tank, 1.25 miles gives 0.5, labelled 50%, or 100% with double fuel. A tank
  // size of 0 gives an empty bar instead of a division by zero.
  const float fraction = MaxFuelFreeplay > 0 ? Value / MaxFuelFreeplay : 0.0f;
  SetBarFill(FuelbarForeground.get(), fraction);
  if (engine::UILabel* label = FuelbarValueLabel.get()) {
    AnalyticsStore* record = settings();
    // Double fuel halves the drain, so a full tank reads as twice the distance.
    const float percent = fraction * (record && record->usingDoubleFuel ? 200.0f : 100.0f);
    label->SetText(std::to_string(engine::Mathf::RoundToInt(percent)) + "%");
  }
}

void FuelManager::SetMinFuel() {
  // 1 mile in a 2.5 mile tank rises to 1.25, while 2 miles stays as it is.
  if (RemainingFuel < MaxFuelFreeplay * 0.5f) SetFuel(MaxFuelFreeplay * 0.5f);
}

void FuelManager::ResetFuel() { SetFuel(MaxFuelFreeplay); }

// --- Water ----------------------------------------------------------------------------------
void FuelManager::DrainWater(float /*amount*/) {}

float FuelManager::GetMaxAcceleration() const {
  VehicleData* vehicle = ActiveVehicleData();
  return vehicle ? vehicle->WaterCapacity : 0.5f;
}

void FuelManager::SetWater(float Value) {
  RemainingWater = Value;
  const float max = GetMaxAcceleration();
  SetBarFill(WaterbarForeground.get(), max > 0 ? Value / max : 0.0f);
}

void FuelManager::SetMinWater() {
  const float half = GetMaxAcceleration() * 0.5f;
  if (RemainingWater < half) SetWater(half);
}

void FuelManager::ResetWater() { SetWater(GetMaxAcceleration()); }

// --- Out of fuel ----------------------------------------------------------------------------
// The tank is filled by the refuel the player chooses on the screen, not here: leaving the
// screen any other way finds it still empty, and the check opens it again.
void FuelManager::ShowRefuelScreen() {
  GameManager* game = gm();
  if (game) game->SetPausedState(true);
  if (ScreenManager* screens = screenMan()) screens->SetScreen(Screen::OutOfFuel, true);
  GameManager::ClearTouchAxes();
  if (game) ++game->AnalyticsTotalRefuels;
  // Water comes back to at least half right here, without waiting for the player's choice.
  SetMinWater();
}
