/*
 * Drives a hidden tester panel from raw taps to game commands. Each frame Update refreshes the
 * frame-rate figures and turns a new press into a quadrant digit; when the latest digits match the
 * code, the button appears. OnClick then toggles the panel through SetState, which also stamps the
 * time used to hold off quick repeat clicks. ProcessCommand acts on whichever managers exist and
 * closes the panel afterwards.
 */
#include "game/framework/debug/DebugPanel.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputDevices.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/ads/AdMob_Manager.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/FireGroupHandler.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/NagManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"

engine::Ref<DebugPanel> DebugPanel::self;

namespace {

constexpr const char* kTag = "framework";

void Message(const std::string& text) {
  // Without a message manager the text goes to the log, so the tester's feedback is not lost.
  if (IngameMessageManager* messages = MonoBase::imm()) messages->ShowMessage(text);
  else engine::Log::Info(kTag, "DebugPanel: " + text);
}

AdMob_Manager* Ads() {
  AdMob_Manager* ads = AdMob_Manager::instance.get();
  if (!ads) engine::Log::Warning(kTag, "DebugPanel: no ad manager");
  return ads;
}

}  // namespace

void DebugPanel::Awake() { self = this; }

void DebugPanel::OnDestroy() {
  // A later panel may have taken over the reference, so only the current holder clears it.
  if (self.get() == this) self = nullptr;
}

void DebugPanel::Start() {
  MakeTheButtonVisible(false);
  // This also stamps the time, so a click within the first second after Start is refused.
  SetState(DPState::close);
}

void DebugPanel::Update() {
  CountFrame();
  ReadTap();
}

void DebugPanel::CountFrame() {
  float dt = engine::Time::unscaledDeltaTime();
  // A frame without time (the first, or a stalled clock) has no rate.
  if (dt <= 0) return;
  lastFPS = 1.0f / dt;
  // The list is a ring of ten slots and floatMod is the next to overwrite, wrapping from 9 to 0.
  // Frames of 0.02 s each store 50, and ten of them sum to 500, giving an average of 50.
  floatList[static_cast<std::size_t>(floatMod % 10)] = lastFPS;
  floatMod = (floatMod + 1) % 10;
  float sum = 0;
  for (float f : floatList) sum += f;
  averageFPS = sum * 0.1f;
  // The text is built only while the label is showing; the figures above are updated either way.
  if (myLabel && myLabel->sceneObject()->activeInHierarchy())
    myLabel->SetText("Debug " + std::to_string(static_cast<int>(std::lround(averageFPS))) + " fps");
}

void DebugPanel::ReadTap() {
  bool touching = engine::Input::touchCount() > 0;
  bool down = touching || engine::Input::GetMouseButton(0);
  // Only the change from up to down counts, so a finger held for many frames enters one digit.
  if (down && !downLastFrame) {
    // A touch takes precedence over the mouse position when both are present.
    engine::Vector3 at = touching ? engine::Vector3(engine::Input::GetTouch(0).position.x,
                                                    engine::Input::GetTouch(0).position.y, 0)
                                  : engine::Input::mousePosition();
    RegisterTap(at.x, at.y, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
  }
  downLastFrame = down;
}

void DebugPanel::RegisterTap(float x, float y, float screenWidth, float screenHeight) {
  // On a 1000 by 600 screen a tap at (200, 500) is left and upper, giving 1. A tap exactly on the
  // centre is neither left nor upper, giving 4.
  bool left = x < screenWidth * 0.5f;
  bool upper = y > screenHeight * 0.5f;
  char digit = upper ? (left ? '1' : '2') : (left ? '3' : '4');
  activationString += digit;
  // Dropping the oldest digits keeps a sliding window of the last 16, so wrong taps need no reset:
  // the full code entered after them still matches.
  if (activationString.size() > kCodeLength) activationString.erase(0, activationString.size() - kCodeLength);
  if (activationString == kAccessCode) MakeTheButtonVisible(true);
}

void DebugPanel::MakeTheButtonVisible(bool inState) {
  // The collider and sprite are switched singly, not the whole object, so this behaviour stays
  // active and goes on reading taps while the button is hidden.
  if (auto* collider = GetComponent<engine::BoxCollider2D>()) collider->SetEnabled(inState);
  if (auto* sprite = GetComponent<engine::UISprite>()) sprite->SetEnabled(inState);
  if (myLabel) myLabel->sceneObject()->SetActive(inState);
}

void DebugPanel::OnClick() {
  // Real time is used, so the hold does not depend on the game's time scale. A refused click
  // leaves the stamp alone and does not lengthen the wait.
  if (engine::Time::realtimeSinceStartup() - lastStateChangeTime < kClickHold) {
    engine::Log::Info(kTag, "Wait!");
    return;
  }
  SetState(myState == DPState::open ? DPState::close : DPState::open);
}

void DebugPanel::SetState(DPState inState) {
  lastStateChangeTime = engine::Time::realtimeSinceStartup();
  myState = inState;
  // The panel follows myState, so setting the same state again is harmless apart from renewing the
  // time stamp.
  if (subPanel) subPanel->SetActive(myState == DPState::open);
}

void DebugPanel::ProcessCommand(DebugPanelCommand inCommand, int /*inParam*/) {
  using C = DebugPanelCommand;
  GameManager* game = gm();
  MishMan* jobs = MishMan::Instance.get();
  switch (inCommand) {
    case C::addCash: CashManager::CashRoutine(200); break;
    case C::rateScreen:
      if (NagManager* nag = nagMan()) nag->ShowPreRatingDialog();
      break;
    case C::emptyFuel:
      if (FuelManager* fuel = FuelManager::Instance.get()) fuel->DrainFuel(99);
      break;
    case C::emptyHealth: Message("not a problem"); break;
    case C::loadInterstitial:
    case C::showInterstitial:
      if (game) game->EnableAds();
      if (AdMob_Manager* ads = Ads()) ads->LoadInterstitialAd(false, false);
      break;
    case C::hideBanner:
      if (AdMob_Manager* ads = Ads()) ads->HideBannerAd(false);
      // The flag is cleared even when there is no ad manager to hide the banner.
      forceBanner = false;
      break;
    case C::promptMission:
      if (jobs) jobs->PromptMission();
      break;
    case C::failMission:
      if (jobs) jobs->MissionFailed("Test Condition", false);
      break;
    case C::warpToPickup:
      if (jobs) WarpTo(jobs->LastPromptedPickupID);
      break;
    case C::warpToDropoff:
      if (jobs) WarpTo(jobs->LastPromptedDropId);
      break;
    case C::forceBanner:
      forceBanner = true;
      if (game) game->EnableAds();
      if (AdMob_Manager* ads = Ads()) ads->LoadBannerAd(engine::AdSize::SmartBanner(), engine::AdPosition::Top, true, 0);
      break;
    case C::forceEnableAdsAndRefresh:
      // The flag is raised before the refresh starts, so code that reads it during the refresh
      // sees the request.
      forceBanner = true;
      if (game) game->EnableAds();
      if (ScreenManager* screens = screenMan())
        screens->StartRoutine(screens->UpdateBanner(screens->IsScreenActive(ScreenManager::ScreenType::Backscreen)));
      break;
    case C::forceDisableAds:
      forceBanner = false;
      if (game) game->DisableAds();
      break;
    case C::checkRewardAds: CheckRewardAds(); break;
    case C::showRewardAd:
      if (AdMob_Manager* ads = Ads()) ads->ShowRewardAd(0);
      break;
    case C::shortOnTime:
      // Moves the job clock to 10 short of its total: with a total of 90 it becomes 80.
      if (jobs) jobs->timeInMission = jobs->totalMissionTime - 10;
      break;
    case C::completeMission:
      if (jobs) jobs->MissionComplete();
      break;
    case C::openTestSuite:
      if (AdMob_Manager* ads = Ads()) ads->OpenAdInspector();
      break;
    case C::toggleSequence: break;
    case C::unknown:
    default: Message("Unknown button!"); break;
  }
  // Every command ends here, unknown ones included, and the stamp makes the button wait a second
  // before it can reopen the panel.
  SetState(DPState::close);
}

void DebugPanel::CheckRewardAds() {
  AdMob_Manager* ads = Ads();
  if (!ads) return;
  std::string body;
  // Ready is tested before loading, and a load is started only when neither holds, so repeated
  // checks do not stack requests.
  if (ads->rewardIsReady[0]) {
    body = "Reward ads are ready!";
  } else if (ads->rewardIsLoading[0]) {
    body = "reward is loading...";
  } else {
    body = "reward is not ready or loading,\n doing that now...";
    ads->LoadRewardAd(false);
  }
  if (MessagePopupManager* popup = popupMan()) popup->ShowMessage(" ", body);
}

void DebugPanel::WarpTo(int siteId) {
  MishMan* jobs = MishMan::Instance.get();
  VehicleManager* vehicles = vehMan();
  // The order matters: the id must be proven in range before it indexes FireGroups, and the group
  // must exist before its spot is read.
  if (!jobs || siteId < 0 || siteId >= static_cast<int>(jobs->FireGroups.size()) || !jobs->FireGroups[siteId] ||
      !jobs->FireGroups[siteId]->pickupSpot) {
    engine::Log::Warning(kTag, "DebugPanel: no site " + std::to_string(siteId) + " to warp to");
    return;
  }
  if (!vehicles || !vehicles->activeVehicle) {
    engine::Log::Warning(kTag, "DebugPanel: no active vehicle to warp");
    return;
  }
  engine::Vector3 spot = jobs->FireGroups[siteId]->pickupSpot->transform()->position();
  VehicleHandler* vehicle = vehicles->activeVehicle.get();
  vehicle->transform()->SetPosition(spot);
  if (engine::Rigidbody* body = vehicle->myBody.get()) {
    // The body gets the same position as the transform, so both agree on the new place, and zero
    // velocity stops the vehicle from carrying its old speed there.
    body->SetPosition(spot);
    body->SetVelocity({0, 0, 0});
  }
}
