/*
 * Puts the static members of the game's classes back to their start values around a test run, so
 * that what one test left behind does not reach the next. Three private helpers split the work
 * into published instances, switches and lists, and events, and ResetGameStatics runs all of them.
 * StartGameRun resets and then attaches an in-memory store to the given runtime, while EndGameRun
 * clears the scene and then resets. The statics belong to the process and not to a runtime, so
 * starting a second run while another still has objects built takes away the instances those
 * objects published.
 */
#include "tests/support/GameFixture.h"

#include "game/ads/AdMob_Manager.h"
#include "game/ads/GDPRHandler.h"
#include "game/ads/PersonalisationManager.h"
#include "game/controls/AccelerometerManager.h"
#include "game/controls/CameraManager.h"
#include "game/controls/InputManager.h"
#include "game/controls/Joystick_NGUI.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/ClickLockManager.h"
#include "game/framework/feedback/IngameLabelManager.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/framework/feedback/SparkleMan.h"
#include "game/framework/feedback/SuperFuntimeFadeScript.h"
#include "game/framework/platform/CrossPlatformManager.h"
#include "game/framework/platform/FirebaseManager.h"
#include "game/framework/platform/FirebaseMessagingManager.h"
#include "game/framework/platform/JarLoader.h"
#include "game/framework/quality/AverageFramerate.h"
#include "game/framework/quality/DisableFoliage.h"
#include "game/framework/quality/PoolManager.h"
#include "game/framework/quality/QualityThingie.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/screens/SensitivityBarHandler.h"
#include "game/framework/screens/TargetPointer.h"
#include "game/jobs/BikeSelect.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/ControllerStopTimer.h"
#include "game/ads/DisplayGoogleSmartBannerSelfPos.h"
#include "game/jobs/ExtraTimeHandler.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/LevelPassedScreen.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/NagManager.h"
#include "game/jobs/RewardButton.h"
#include "game/jobs/PedGenerator.h"
#include "game/jobs/PedSounds.h"
#include "game/jobs/RefuelScreen.h"
#include "game/jobs/RefuelingButton.h"
#include "game/jobs/StuntManager.h"
#include "game/jobs/TipUpdate.h"
#include "game/promo/IAS_Manager.h"
#include "game/promo/LocalNotificationsManager.h"
#include "game/promo/RatingHandler.h"
#include "game/promo/ShareManager.h"
#include "game/promo/androidReview.h"
#include "game/framework/debug/DebugPanel.h"
#include "game/vehicles/FlightHandler.h"
#include "game/vehicles/FlightMonitor.h"
#include "game/vehicles/RestorePointManager.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleController.h"
#include "game/world/AICarGenerator.h"
#include "game/world/CObjectManager.h"
#include "game/world/PopulationManager.h"
#include "game/world/TrafficLaneManager.h"

namespace zindle::test {
namespace {

// Published instances. A Ref reads as null once its object goes, but "first one wins" rules and
// handles held across runs are safer cleared. JarLoader keeps its own private and clears it in
// OnDestroy.
void ResetInstances() {
  AdMob_Manager::instance = nullptr;
  GDPRHandler::lastInstance = nullptr;
  PersonalisationManager::Instance = nullptr;

  AccelerometerManager::Instance = nullptr;
  CameraManager::Instance = nullptr;
  CameraManager::overrideObject = nullptr;
  InputManager::Instance = nullptr;
  Joystick_NGUI::Instance = nullptr;

  GameManager::Instance = nullptr;
  ClickLockManager::Instance = nullptr;
  IngameLabelManager::Instance = nullptr;
  IngameMessageManager::Instance = nullptr;
  MessagePopupManager::Instance = nullptr;
  SoundManager::Instance = nullptr;
  SparkleMan::lastInstance = nullptr;
  SuperFuntimeFadeScript::Instance = nullptr;
  CrossPlatformManager::instance = nullptr;
  FirebaseManager::instance = nullptr;
  AverageFramerate::Instance = nullptr;
  DisableFoliage::Instance = nullptr;
  PoolManager::self = nullptr;
  SaveDataManager::Instance = nullptr;
  ScreenManager::self = nullptr;
  SensitivityBarHandler::Instance = nullptr;
  TargetPointer::Instance = nullptr;

  BikeSelect::self = nullptr;
  CashManager::lastInstance = nullptr;
  FuelManager::Instance = nullptr;
  GarageManager::Instance = nullptr;
  LevelPassedScreen::self = nullptr;
  MishMan::Instance = nullptr;
  NagManager::self = nullptr;
  ExtraTimeHandler::self = nullptr;
  PedSounds::Instance = nullptr;
  PedGenerator::Instance = nullptr;
  StuntManager::Instance = nullptr;
  // A handle, not a published instance, as is CameraManager::overrideObject above. Both are
  // cleared with the instances because they too are static and would outlast the run that set
  // them.
  StuntManager::lastCarriedPedestrian = nullptr;
  TipUpdate::Instance = nullptr;
  ControllerStopTimer::self = nullptr;
  RefuelScreen::self = nullptr;
  RefuelingButton::Instance = nullptr;
  ControllerStopTimer::self = nullptr;

  IAS_Manager::instance = nullptr;
  // This class has its events emptied here beside its instance, so ResetEvents has no lines for
  // them.
  IAS_Manager::OnIASDataReady.Clear();
  IAS_Manager::OnIASImageDownloaded.Clear();
  IAS_Manager::OnForceChangeWanted.Clear();
  IAS_Manager::OnIASForceReset.Clear();
  IAS_Manager::OnAnimatedTexturesReady.Clear();
  RatingHandler::self = nullptr;
  androidReview::instance = nullptr;
  LocalNotificationsManager::instance = nullptr;
  ShareManager::instance = nullptr;
  DebugPanel::self = nullptr;

  VehicleManager::Instance = nullptr;
  RestorePointManager::Instance = nullptr;
  WingStateHandler::Instance = nullptr;
  FlightHandler::Instance = nullptr;
  FlightMonitor::Instance = nullptr;
  Tandrel::VehicleController::current = nullptr;

  AICarGenerator::Instance = nullptr;
  CObjectManager::Instance = nullptr;
  PopulationManager::Instance = nullptr;
  TrafficLaneManager::Instance = nullptr;
}

// Class-wide switches and lists, to the values they start the program with.
void ResetSwitches() {
  QualityThingie::forceLow = false;  // lowQuality reads it (and the run's graphics tier)
  CObjectManager::deletedFenceColliders = false;
  FlightMonitor::isShowing1 = false;
  FlightMonitor::isShowing2 = false;
  FlightMonitor::isShowing3 = false;
  FlightMonitor::isShowing4 = false;
  FlightMonitor::backKeyClosedFrame = -1;
  // The flag and the value go back as a pair. Were the flag left false, the 0 below could pass for
  // a current amount although the next run starts with a fresh store.
  CashManager::cacheDirty = true;
  CashManager::cachedVal = 0;
  GarageManager::inGarage = false;
  GarageManager::gotoHighestCar = false;
  GarageManager::restoreNextTime = false;
  GarageManager::garageCount = 0;
  RefuelScreen::isActive = false;
  RefuelScreen::didGiveOneFreebie = false;
  ExtraTimeHandler::isShowing = false;
  FlightHandler::selectedWing = 0;
  VehicleManager::shuffleTarg = 0;
  TipUpdate::labelAlpha = 0;
  ExtraTimeHandler::processingReward = false;
  LevelPassedScreen::isActive = false;
  LevelPassedScreen::didGiveOneFreebie = false;
  RewardButton::didGiveOneFreebie = false;
  DisplayGoogleSmartBannerSelfPos::isActive = false;
  DebugPanel::forceBanner = false;

  // Clearing these containers drops the entries only; the scene's own objects go in EndGameRun,
  // through the scene's Clear.
  PoolManager::pooledNames.clear();
  PoolManager::pooledObjects.clear();
  PoolManager::poolHolder = nullptr;
  PoolManager::waitingList.clear();
  // Start values are not always zero or false: poolMax begins at 1 and useCache at true, as
  // cacheDirty does above, and backKeyClosedFrame begins at -1. The line for a new static has to
  // match its initialiser, or the first test in the process would see a different value from the
  // later ones.
  PoolManager::poolMax = 1;
  PoolManager::useCache = true;
  PoolManager::disableMe = false;
  // Goes back together with the lists and the holder, as a flag left true would claim a set-up
  // whose results were just dropped.
  PoolManager::didInit = false;

  JarLoader::LoggingEnabled = false;
  JarLoader::ScriptReady = false;
  JarLoader::ScriptInitialised = false;
  // These handles are emptied along with the two Script flags above, so that neither flag stays
  // true from a run whose handles are gone.
  JarLoader::Activity.reset();
  JarLoader::ActivityContext.reset();
  JarLoader::AppInfoClass.reset();
  JarLoader::LocalNotificationsClass.reset();
  JarLoader::SystemInfoClass.reset();
  JarLoader::ToastsClass.reset();
  JarLoader::VibrationClass.reset();
}

// Class-wide events: a handler a test or an object left behind must not hear the next run.
void ResetEvents() {
  AdMob_Manager::OnInitializationComplete.Clear();
  AdMob_Manager::OnAdMobReady.Clear();
  // The braced list holds pointers, so Clear reaches the static events themselves and not copies.
  // Its elements must all have one type for the loop to compile, so an event with a different
  // signature needs its own line or another list, such as the one for the failed-to-load events
  // below.
  for (auto* e : {&AdMob_Manager::OnInterstitialAdReady, &AdMob_Manager::OnBannerAdReady, &AdMob_Manager::OnRewardAdReady,
                  &AdMob_Manager::OnRewardedInterstitialAdReady, &AdMob_Manager::OnInterstitialAdShown,
                  &AdMob_Manager::OnBannerAdShown, &AdMob_Manager::OnRewardAdShown,
                  &AdMob_Manager::OnRewardedInterstitialAdShown, &AdMob_Manager::OnInterstitialAdClosed,
                  &AdMob_Manager::OnBannerAdClosed, &AdMob_Manager::OnRewardAdClosed,
                  &AdMob_Manager::OnRewardedInterstitialAdClosed, &AdMob_Manager::OnRewardAdFailedToShow})
    e->Clear();
  AdMob_Manager::OnRewardAdRewarded.Clear();
  AdMob_Manager::OnRewardedInterstitialAdRewarded.Clear();
  AdMob_Manager::OnRewardedInterstitialAdFailedToShow.Clear();
  for (auto* e : {&AdMob_Manager::OnInterstitialAdFailedToLoad, &AdMob_Manager::OnBannerAdFailedToLoad,
                  &AdMob_Manager::OnRewardAdFailedToLoad, &AdMob_Manager::OnRewardedInterstitialAdFailedToLoad})
    e->Clear();
  PersonalisationManager::OnAuthRequestComplete.Clear();
  CrossPlatformManager::OnStoreInitializeFinished.Clear();
  CrossPlatformManager::OnStoreInitializeSuccessful.Clear();
  CrossPlatformManager::OnStoreInitializeFailed.Clear();
  FirebaseManager::OnFirebaseInitialised.Clear();
  FirebaseManager::OnFirebaseInitialisationDone.Clear();
  FirebaseMessagingManager::OnSubscribeActionComplete.Clear();
  FirebaseMessagingManager::OnSubscribeActionFailed.Clear();
  FirebaseMessagingManager::OnUnsubscribeActionComplete.Clear();
  FirebaseMessagingManager::OnUnsubscribeActionFailed.Clear();
}

}  // namespace

// A static added to the game belongs in one of these, or tests leak it into each other.
void ResetGameStatics() {
  // The helpers write different members, so their order does not matter. Setting start values
  // twice gives the same result as once, which lets the end of one run and the start of the next
  // both call this.
  ResetInstances();
  ResetSwitches();
  ResetEvents();
}

// Resets first even though EndGameRun does too, because a test that used the game's statics
// without this fixture may have run in between. The returned reference is to the store held by the
// runtime's GameStore, the same one both store() accessors look up later, so it must not be used
// after the runtime is gone.
engine::KeyValueStore& StartGameRun(engine::Runtime& runtime) {
  ResetGameStatics();
  return GameStore::Attach(runtime, engine::KeyValueStore::InMemory()).store();
}

// Has to run while the runtime and whatever its objects point to are still alive. GameRuntime
// calls it from its destructor, before the base Runtime is destroyed. GameFixture calls it from
// TearDown, when its `calls` log still exists for recorders that write during teardown. A test
// class that overrides TearDown must therefore call the base version.
void EndGameRun(engine::Runtime& runtime) {
  // Comes before the reset because objects can write statics as they go; in the other order, those
  // writes would survive into the next run.
  runtime.scene().Clear();
  ResetGameStatics();
}

// Relies on the constructor having attached a GameStore through StartGameRun, since the lookup's
// result is used without a check.
engine::KeyValueStore& GameRuntime::store() { return GetSystem<GameStore>()->store(); }

// Reads from the fixture's own runtime, so values set here are not seen by a separate GameRuntime
// made inside the test, which has its own store.
engine::KeyValueStore& GameFixture::store() { return runtime.GetSystem<GameStore>()->store(); }

}  // namespace zindle::test
