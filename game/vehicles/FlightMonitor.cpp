/*
 * Watches play for three moments, namely enough speed to take off, a first long flight and a newly
 * available vehicle, and shows a tutorial for each. Update handles the back key, then asks MayRun
 * before running the three checks. Showing a tutorial stores its flag, slows time to the frozen
 * scale and switches its widgets on; the matching callback restores time and switches them off.
 * The isShowing flags keep the checks from opening one tutorial over another.
 */
#include "game/vehicles/FlightMonitor.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/storage/KeyValueStore.h"
#include "game/ads/AdMob_Manager.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/BikeSelect.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/NagManager.h"
#include "game/vehicles/VehicleData.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleController.h"

engine::Ref<FlightMonitor> FlightMonitor::Instance;
bool FlightMonitor::isShowing1 = false;
bool FlightMonitor::isShowing2 = false;
bool FlightMonitor::isShowing3 = false;
bool FlightMonitor::isShowing4 = false;

namespace {
void StoreFlag(const char* key, bool value) {
  engine::KeyValueStore& store = GameStore::Get();
  store.SetInt(key, value ? 1 : 0);
  // Saved at once rather than left for a later save, as the flag decides what the next session
  // shows.
  store.Save();
}
}  // namespace

// --- Shown flags ----------------------------------------------------------------------------

void FlightMonitor::Set_didShowTutorial1(bool value) {
  // An unchanged value returns before the store is touched, so callers may set the flag
  // repeatedly, even every frame.
  if (m_didShow1 == value) return;
  m_didShow1 = value;
  StoreFlag(kTakeOffKey, value);
}

void FlightMonitor::Set_didShowTutorial2(bool value) {
  if (m_didShow2 == value) return;
  m_didShow2 = value;
  StoreFlag(kAirBrakeKey, value);
}

void FlightMonitor::SetdidShowTutorial_NewVehicle(bool value) {
  if (m_didShow3 == value) return;
  m_didShow3 = value;
  StoreFlag(kNewVehicleKey, value);
}

// --- Lifecycle ------------------------------------------------------------------------------

void FlightMonitor::Start() {
  Instance = this;
  for (int i = 1; i <= 3; ++i) Hide(i);
  const engine::KeyValueStore& store = GameStore::Get();
  // Written straight to the members, because the setters would save the values just read. A key
  // that is absent counts as not shown.
  m_didShow1 = store.GetInt(kTakeOffKey, 0) > 0;
  m_didShow2 = store.GetInt(kAirBrakeKey, 0) > 0;
  m_didShow3 = store.GetInt(kNewVehicleKey, 0) > 0;
}

bool FlightMonitor::OwnsBackKey() {
  // Stays true for the rest of the frame in which the key closed a tutorial, so that code asking
  // later in that frame does not act on the same press.
  return showingAnyTutorial() || backKeyClosedFrame == engine::Time::frameCount();
}

void FlightMonitor::Update() {
  // The back key first: it is ours while a tutorial shows, whatever else holds the monitor.
  HandleBackKey();
  // While this says no the checks do not run at all, so inAirCount holds its value instead of
  // returning to zero.
  if (!MayRun()) return;
  CheckTakeOff();
  CheckAirBrake();
  CheckNewVehicle();
}

bool FlightMonitor::MayRun() const {
  if (GarageManager::inGarage) return false;
  const ScreenManager* screens = screenMan();
  // A missing ScreenManager blocks the tutorials, whereas the other managers below only block when
  // they exist and report a reason.
  if (!screens || !screens->IsIngame()) return false;
  if (const MishMan* jobs = mishMan(); jobs && (jobs->IsMissionPrompted || jobs->IsInMission)) return false;
  if (const GameManager* game = gm(); game && game->IsPaused) return false;
  if (const AdMob_Manager* ad = AdMob_Manager::instance.get()) {
    if (ad->intIsVisible[0]) return false;
    if (ad->interstitialWaitScreen && ad->interstitialWaitScreen->activeInHierarchy()) return false;
  }
  if (const NagManager* nag = NagManager::self.get(); nag && nag->timeSinceMission() < kAfterJobDelay) return false;
  return true;
}

// --- Checks ---------------------------------------------------------------------------------

void FlightMonitor::CheckTakeOff() {
  if (m_didShow1 || showingAnyTutorial()) return;
  const VehicleManager* vehicles = vehMan();
  const WingStateHandler* wings = WingStateHandler::Instance.get();
  // Deployed wings mean the player needs no prompt to take off.
  if (!vehicles || !vehicles->hasActiveVehicle() || !wings || wings->IsWingsDeployed) return;
  if (vehicles->GetSpeed() > kTakeOffSpeed) ShowTakeOffTutorial();
}

// The air-brake tutorial comes with the first real flight: wings out and no wheel on the
// ground for a while. Someone who brakes in the air before that already knows the brake.
void FlightMonitor::CheckAirBrake() {
  const VehicleManager* vehicles = vehMan();
  const VehicleHandler* active = vehicles ? vehicles->activeVehicle.get() : nullptr;
  const Tandrel::VehicleController* car = active ? active->carControl.get() : nullptr;
  const WingStateHandler* wings = WingStateHandler::Instance.get();
  // Exactly zero grounded wheels are required, so a single wheel touching restarts the count.
  const bool counting = wings && wings->IsWingsDeployed && car && car->groundedWheels == 0;
  if (counting) inAirCount += engine::Time::deltaTime();
  else inAirCount = 0;
  // Placed after the count, so touching down resets it even while a tutorial is open.
  if (showingAnyTutorial()) return;
  InputManager* input = InputManager::Instance.get();
  // Comes before the show test, so braking in the very frame the delay runs out still prevents the
  // tutorial.
  if (counting && input && input->GetHandbrake() != 0) Set_didShowTutorial2(true);
  // Needs the take-off tutorial to have been shown, which keeps the two in order.
  if (m_didShow1 && !m_didShow2 && inAirCount > kAirBrakeDelay) ShowAirBrakeTutorial();
}

void FlightMonitor::CheckNewVehicle() {
  VehicleManager* vehicles = vehMan();
  if (!vehicles) return;
  int count = 0;
  const int size = static_cast<int>(vehicles->sourceVehicles.size());
  for (int i = 0; i < size; ++i) {
    const VStatus status = vehicles->GetCarStatus(i);
    // Counts vehicles that can be used or afforded; the rest do not matter here.
    if (status != VStatus::usable && status != VStatus::canAfford) continue;
    ++count;
    const VehicleHandler* entry = vehicles->sourceVehicles[static_cast<std::size_t>(i)].get();
    // Ends on the highest index that passes. The pointer leads into the handler's own data, so it
    // is good only as long as that handler exists.
    if (entry && (status == VStatus::usable || BikeSelect::notBoughtButCanBuy(i))) lastAvailable = &entry->data;
  }
  if (!showingAnyTutorial() && count > lastNumAvail) {
    // The first rise only sets the baseline, since vehicles available from the start are no news.
    // After that, going from 3 to 4 brings the tutorial once and a message on later rises.
    if (!gotFirstCarCount) {
      gotFirstCarCount = true;
    } else if (m_didShow3) {
      if (IngameMessageManager* messages = imm()) {
        if (lastAvailable) messages->SetIcon(lastAvailable->myIcon);
        messages->ShowMessage("A new vehicle is available!", 5, 1, false, false);
      }
    } else {
      ShowNewVehicleTutorial();
    }
  }
  // Follows the count down as well: after a fall from 4 to 3, a return to 4 is announced again.
  lastNumAvail = count;
}

void FlightMonitor::HandleBackKey() {
  if (!showingAnyTutorial()) return;
  InputManager* input = InputManager::Instance.get();
  if (!input || !input->GetBackscreenKey()) return;
  // Noted before the callbacks clear the isShowing flags, because OwnsBackKey then has only this
  // frame number to go by.
  backKeyClosedFrame = engine::Time::frameCount();
  if (isShowing1) Tutorial1Callback();
  if (isShowing2) Tutorial2Callback();
  if (isShowing3) Tutorial3Callback();
}

// --- Showing and closing --------------------------------------------------------------------

void FlightMonitor::ShowTakeOffTutorial() {
  // Stored before anything is shown, so quitting with the tutorial open does not bring it back
  // next time.
  Set_didShowTutorial1(true);
  Show(1);
}

void FlightMonitor::ShowAirBrakeTutorial() {
  Set_didShowTutorial2(true);
  Show(2);
}

void FlightMonitor::ShowNewVehicleTutorial() {
  SetdidShowTutorial_NewVehicle(true);
  if (IngameMessageManager* messages = imm()) messages->ClearMessages();
  Show(3);
}

void FlightMonitor::Show(int tutorial) {
  // Frozen, not paused: the monitor keeps running so the tutorial's own keys can close it.
  engine::Time::SetTimeScale(kFrozenTimeScale);
  if (tutorial == 1) isShowing1 = true;
  else if (tutorial == 2) isShowing2 = true;
  else isShowing3 = true;
  if (tutorial == 1) SetShown(tutorial1Widgets, tutorial1Conditional, tutorial1Sources, true);
  else if (tutorial == 2) SetShown(tutorial2Widgets, tutorial2Conditional, tutorial2Sources, true);
  else SetShown(tutorial3Widgets, tutorial3Conditional, tutorial3Sources, true);
}

// Touches only the widgets. The isShowing flags and the time scale are left to the callbacks.
void FlightMonitor::Hide(int tutorial) {
  if (tutorial == 1) SetShown(tutorial1Widgets, tutorial1Conditional, tutorial1Sources, false);
  else if (tutorial == 2) SetShown(tutorial2Widgets, tutorial2Conditional, tutorial2Sources, false);
  else SetShown(tutorial3Widgets, tutorial3Conditional, tutorial3Sources, false);
}

void FlightMonitor::SetShown(std::vector<engine::Ref<engine::SceneObject>>& widgets,
                             std::vector<engine::Ref<engine::SceneObject>>& conditional,
                             std::vector<engine::Ref<engine::SceneObject>>& sources, bool shown) {
  for (auto& w : widgets)
    if (w) w->SetActive(shown);
  for (std::size_t i = 0; i < conditional.size(); ++i) {
    engine::SceneObject* o = conditional[i].get();
    if (!o) continue;
    const engine::SceneObject* source = i < sources.size() ? sources[i].get() : nullptr;
    // Each conditional object is paired with the source of the same index and appears only while
    // that source is active. Without a source it stays off, and hiding switches it off in any
    // case.
    o->SetActive(shown && source && source->activeInHierarchy());
  }
}

void FlightMonitor::Tutorial1Callback() {
  // Tested before isShowing1 is cleared, as that may be the only flag set. With nothing showing, a
  // call leaves the time scale and the wings alone; otherwise closing also deploys the wings.
  if (showingAnyTutorial()) {
    engine::Time::SetTimeScale(1);
    if (WingStateHandler* wings = WingStateHandler::Instance.get()) wings->ToggleWingState(true, false);
  }
  isShowing1 = false;
  if (FlightMonitor* monitor = Instance.get()) {
    monitor->Hide(1);
    monitor->Set_didShowTutorial1(true);
  }
}

void FlightMonitor::Tutorial2Callback() {
  if (showingAnyTutorial()) engine::Time::SetTimeScale(1);
  isShowing2 = false;
  // The time scale and flag are already restored by now, so play resumes even when no monitor
  // exists.
  if (FlightMonitor* monitor = Instance.get()) {
    monitor->Hide(2);
    monitor->Set_didShowTutorial2(true);
  }
}

void FlightMonitor::Tutorial3Callback() {
  // Time must run again before the game goes on, whichever way the tutorial is closed.
  if (showingAnyTutorial()) engine::Time::SetTimeScale(1);
  isShowing3 = false;
  if (FlightMonitor* monitor = Instance.get()) {
    monitor->Hide(3);
    monitor->SetdidShowTutorial_NewVehicle(true);
  }
}

void FlightMonitor::UserHitGarageButton() {
  if (showingAnyTutorial()) {
    Tutorial3Callback();
    GarageManager::gotoHighestCar = true;
  } else if (FlightMonitor* monitor = Instance.get()) {
    // Opening the garage unprompted counts as having seen the new-vehicle tutorial; later vehicles
    // are then announced by message only.
    monitor->SetdidShowTutorial_NewVehicle(true);
  }
}
