// GameManager: start-up, maps, level entry and the ways out of play.
#include "game/framework/GameManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/ads/AdMob_Manager.h"
#include "game/ads/PersonalisationManager.h"
#include "game/controls/AccelerometerManager.h"
#include "game/controls/CameraManager.h"
#include "game/controls/InputManager.h"
#include "game/controls/Joystick_NGUI.h"
#include "game/framework/quality/QualityThingie.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/NagManager.h"
#include "game/promo/IAS_Manager.h"
#include "game/vehicles/PlayerHandler.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/world/TrafficLaneManager.h"

// Storage for the static declared in the header; empty until the first Awake.
engine::Ref<GameManager> GameManager::Instance;

namespace {
constexpr const char* kTag = "framework";
using Screen = ScreenManager::ScreenType;

void RefreshSquarePromo() { IAS_Manager::RefreshBanners(IASAdSize::Square, false); }
}  // namespace

// The first manager to wake takes Instance. A later one leaves it alone but still applies both
// application settings.
void GameManager::Awake() {
  if (!Instance) Instance = this;
  engine::Application::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
  engine::Application::SetRunInBackground(true);
}

// --- Start-up -------------------------------------------------------------------------------
void GameManager::Start() {
  // SaveDataManager starts first, so the records are loaded here.
  SaveDataManager* save = SaveDataManager::Instance.get();
  // A copy, so the writes SetHandedMode makes to PlayerSettings below do not change what is read
  // here. Without a save manager the defaults of SettingsStore apply.
  SettingsStore saved = save ? save->PlayerSettings : SettingsStore{};
  // Only the stored value 2 leads straight to the menu; any other value goes to the consent
  // screen.
  if (saved.personalisedAds == 2) {
    if (ScreenManager* screens = screenMan()) screens->SetScreen(Screen::Menu, true);
  } else if (PersonalisationManager* consent = PersonalisationManager::Instance.get()) {
    consent->ShowAdPersonalisationScreen();
  } else {
    engine::Log::Warning(kTag, "no consent manager; the consent screen is skipped");
  }
  SetControlMethod(saved.ControlMethod);
  // Passing true also writes the value back to PlayerSettings and saves the settings record, as a
  // tap on the toggle would.
  SetHandedMode(saved.IsRightHanded, true);
  // Both ends of the range are accepted: 10 and 30 are kept, while 9.5 or 31 becomes 17. This
  // replaces the member's initial value of 2.
  float s = saved.RotationSensitivity;
  // Written so that NaN also falls back to the default.
  RotationSensitivity = (s >= 10 && s <= 30) ? s : 17.0f;
  if (IsAndroidTVBuild || IsPremiumBuild) DisableAds();
}

// Every step checks its own object, so a missing button or manager is passed over and the
// remaining steps still run.
void GameManager::DisableAds() {
  if (AdMob_Manager* ads = AdMob_Manager::instance.get()) {
    ads->HideBannerAd(false);
    ads->DestroyBannerAd(false);
    ads->CancelInterstitialAd();
    ads->SetAdRemovalPurchased(true);
  }
  if (adsButtonOnThePauseScreen) adsButtonOnThePauseScreen->SetActive(false);
  else engine::Log::Error(kTag, "pause ads button is missing");
  if (adsButtonOnTheFuelScreen) adsButtonOnTheFuelScreen->SetActive(false);
  else engine::Log::Error(kTag, "fuel ads button is missing");
  if (FuelManager* fuel = fuelMan()) {
    if (fuel->FuelContainer) fuel->FuelContainer->SetActive(false);
    if (fuel->WaterbarContainer) fuel->WaterbarContainer->SetActive(false);
  }
}

void GameManager::EnableAds() {
  engine::Log::Error(kTag, "EnableAds>...");
  IsAndroidTVBuild = false;
  // Clearing IsAndroidTVBuild above reaches beyond Start: LevelEntry tests that flag before it
  // loads an interstitial.
  IsPremiumBuild = false;
  DisableIngameBanner = false;
  if (AdMob_Manager* ads = AdMob_Manager::instance.get()) {
    ads->enableAdMob = true;
    ads->SetAdRemovalPurchased(false);
  }
}

// --- Maps -----------------------------------------------------------------------------------
void GameManager::SetMap(int MapID) {
  // Stored before the range check, so an id without a root object is kept too. All maps are then
  // off, and GetSpawnTransform returns null if the spawn list has no such index either.
  ActiveMapID = MapID;
  // Everything goes off first so that two maps are never left on together. Choosing the current
  // map again switches its root off and back on.
  SetAll(MapObjects, false);
  if (MapID >= 0 && MapID < static_cast<int>(MapObjects.size()) && MapObjects[MapID]) MapObjects[MapID]->SetActive(true);
  else engine::Log::Warning(kTag, "map " + std::to_string(MapID) + " has no root object");
  if (TrafficLaneManager* traffic = TrafficLaneManager::Instance.get()) traffic->SetActiveMap(MapID);
}

engine::Transform* GameManager::GetSpawnTransform() const {
  // Checked against its own list, which may be shorter than MapObjects. An entry inside the range
  // may still be empty and also gives null.
  if (ActiveMapID < 0 || ActiveMapID >= static_cast<int>(SpawnPositions.size())) return nullptr;
  return SpawnPositions[ActiveMapID].get();
}

void GameManager::StartGameMap(int MapID) {
  RefreshSquarePromo();
  // Set before EnterGame because LevelEntry reads it to decide whether to load an interstitial.
  InterstitialWanted = true;
  SetMap(MapID);
  // The selection has to be loaded before entry starts, since LevelEntry spawns the vehicle later.
  if (VehicleManager* vehicles = vehMan()) vehicles->LoadSavedVehicleSelection();
  else engine::Log::Warning(kTag, "no vehicle manager; no vehicle to spawn");
  EnterGame();
}

// LevelEntry runs over many frames, so the level is not ready when this returns. It uses
// ActiveMapID as it stands; call SetMap first to change maps.
void GameManager::EnterGame() { StartRoutine(LevelEntry()); }

void GameManager::ShowMenuModels() { SetAll(menuModels, true); }

// --- Level entry ----------------------------------------------------------------------------
engine::Routine GameManager::LevelEntry() {
  // Raw pointers to other managers are not used across a wait without being fetched again, because
  // an object may be destroyed while the routine is suspended. Keep to this when adding steps.
  ScreenManager* screens = screenMan();
  if (screens) screens->SetScreen(Screen::Loading, true);
  RefreshSquarePromo();
  // Real time, so the wait ends even if the time scale is 0.
  co_await engine::Wait::Realtime(0.5f);

  AdMob_Manager* ads = AdMob_Manager::instance.get();
  if (InterstitialWanted && !IsAndroidTVBuild && ads) {
    ads->LoadInterstitialAd(true, true);
    float waited = 0;  // scaled seconds
    // Real time bounds the wait too: a time scale of 0 or 1e-9 must not hold level entry.
    const double realStart = engine::Time::realtimeSinceStartupAsDouble();
    // Fetches the ad manager afresh on each check and stores it in ads, which the test after the
    // loop relies on. The first limit reached ends the wait. With a maximum of 3, a time scale of
    // 2 ends it after about 1.5 real seconds; a scale of 0 keeps waited at 0, and the real clock
    // ends it after 3.
    auto stillWaiting = [&] {
      ads = AdMob_Manager::instance.get();
      return ads && !ads->intIsReady[0] && ads->intIsLoading[0] && waited < MaxInterstitialWaitTime &&
             engine::Time::realtimeSinceStartupAsDouble() - realStart < MaxInterstitialWaitTime;
    };
    while (stillWaiting()) {
      waited += engine::Time::deltaTime();
      co_await engine::Wait::NextFrame();
    }
    // True only if time ended the loop with the ad still loading and wanted. A finished load, a
    // load that stopped without success and a vanished ad manager all count as not run out, and
    // take the extra wait and the SetMinFuel call.
    bool ranOut = ads && !ads->intIsReady[0] && ads->intWantedVisible[0] && ads->intIsLoading[0];
    if (!ranOut) {
      co_await engine::Wait::EndOfFrame();
      co_await engine::Wait::Realtime(0.5f);
      if (FuelManager* fuel = fuelMan()) fuel->SetMinFuel();
    }
  } else {
    co_await engine::Wait::Realtime(0.5f);
  }

  // A late load must not show during play. (Our physics layer writes transforms back at each
  // step itself; it has no automatic sync to switch off here.)
  if (AdMob_Manager* a = AdMob_Manager::instance.get()) a->CancelInterstitialAd();
  for (int i = 0; i < 10; ++i) co_await engine::Wait::EndOfFrame();

  RespawnTraffic();
  co_await engine::Wait::NextFrame();

  // The vehicle must exist before the steps below: SetVehicleMode and the camera both read
  // activeVehicle.
  if (VehicleManager* vehicles = vehMan()) {
    vehicles->SimpleSpawn("levelEnter", SpawnLoc::AUTO, -1);
    vehicles->SaveDriveDistance();
  } else {
    engine::Log::Warning(kTag, "level entry: no vehicle manager");
  }
  if (AccelerometerManager* tilt = AccelerometerManager::Instance.get()) tilt->SetCalibrationAngle();
  co_await engine::Wait::NextFrame();

  // Comes after the spawn because it takes the exit point from the active vehicle; without one it
  // logs a warning and does not place the player.
  if (GameManager* game = Instance.get()) game->SetVehicleMode(true);
  if (CameraManager* camera = camMan()) {
    camera->SetCameraAngle(camera->CameraAngle, false);
    VehicleManager* vehicles = vehMan();
    VehicleHandler* active = vehicles ? vehicles->activeVehicle.get() : nullptr;
    // Still called when there is no active vehicle, then with null.
    camera->SetInitialCamera(active ? active->data.Camera3rdPersonTransform.get() : nullptr);
  }
  for (int i = 0; i < 3; ++i) co_await engine::Wait::NextFrame();

  ShowFirstScreen();
  co_await engine::Wait::NextFrame();

  // Undone by ShowMenuModels when GoMainMenu returns to the menu.
  SetAll(menuModels, false);
  // Stamped last, so the loading and ad waits above are not included.
  if (NagManager* nag = nagMan()) nag->levelEnterTime = engine::Time::time();
}

void GameManager::RespawnTraffic() {
  TrafficLaneManager* traffic = TrafficLaneManager::Instance.get();
  if (!traffic) return;
  // CleanupLevel leaves traffic running, so vehicles from the previous level are removed here.
  traffic->DespawnAllTraffic();
  traffic->ClearMonitoredTransforms();
  // Other maps are cleared but get no traffic from here.
  if (ActiveMapID != 0 && ActiveMapID != 1) return;
  const int target = QualityThingie::lowQuality ? 20 : 30;
  // A spawn attempt may add nothing, so the loop is bounded: at most 80 attempts for a target of
  // 20, or 120 for 30. TotalAIVehicles is read again before each attempt, and the loop stops as
  // soon as the target is met.
  for (int attempt = 0; attempt < 4 * target; ++attempt) {
    if (traffic->TotalAIVehicles >= target) break;
    traffic->SpawnRandomTrafficVehicle(-1, -1);
  }
}

void GameManager::ShowFirstScreen() {
  ScreenManager* screens = screenMan();
  InputManager* input = InputManager::Instance.get();
  bool controllerActive = input && input->IsControllerActive();
  AnalyticsStore* record = settings();
  // AlwaysAskControlSelection overrides the first-launch flag: when it is on, only an active
  // controller prevents the question. Otherwise the question needs the first-launch flag and no
  // recorded choice; a missing record counts as no choice.
  bool askControls = AlwaysAskControlSelection
                         ? !controllerActive
                         : AskControlSelectionFirstLaunch && !(record && record->HasSelectedControls);
  if (askControls && screens) screens->SetScreen(Screen::ControlSelect, true);
  if (AlwaysAskVehicleSelection) {
    if (GarageManager* garage = GarageManager::Instance.get()) garage->GotoGarage();
    else engine::Log::Warning(kTag, "level entry: no garage manager");
  } else if (screens) {
    screens->SetScreen(Screen::Ingame, true);
  }
}

// --- Leaving play ---------------------------------------------------------------------------
void GameManager::CleanupLevel(bool /*clearTrafic*/) {
  // Restores the time scale and mute state from before the pause; does nothing if the game is not
  // paused.
  SetPausedState(false);
  if (CameraManager* camera = camMan()) camera->SetCameraMode(CameraManager::CameraMode::Menu);
  if (MishMan* jobs = mishMan()) {
    if (jobs->IsInMission) jobs->MissionFailed("Quit to menu", true);
    else jobs->Cleanup();
  }
  // Centres the knob and forgets the accumulated drag. Clearing the axes alone would leave CurPos,
  // and the next drag would continue from the old position.
  if (Joystick_NGUI* stick = Joystick_NGUI::Instance.get()) stick->ResetPosition();
  ClearTouchAxes();
}

void GameManager::GoMainMenu() {
  RefreshSquarePromo();
  // Runs before the Menu screen is set, so the pause and any mission have ended by then.
  CleanupLevel(true);
  CameraManager* camera = camMan();
  if (camera) camera->SetCameraMode(CameraManager::CameraMode::Menu);
  if (ScreenManager* screens = screenMan()) screens->SetScreen(Screen::Menu, true);
  if (Player) Player->ForceDisableHose();
  if (camera) camera->ReturnToInitialMenuPosition();
  ShowMenuModels();
}

void GameManager::CarDestroyed() {
  engine::Log::Info(kTag, "Car Destroyed");
  if (GarageManager* garage = GarageManager::Instance.get()) garage->FlipButton();
  else engine::Log::Warning(kTag, "no garage manager; the vehicle stays where it is");
}

void GameManager::ClearTouchAxes() {
  InputManager* input = InputManager::Instance.get();
  if (!input) return;
  for (const char* axis : {"Vertical_TouchInput", "Lean_TouchInput", "Horizontal_TouchInput", "Acceleration"})
    input->SetAxis(axis, 0);
}

// Empty entries are skipped, so the scene lists may have gaps.
void GameManager::SetAll(const std::vector<engine::Ref<engine::SceneObject>>& objects, bool active) {
  for (const auto& o : objects)
    if (o) o->SetActive(active);
}
