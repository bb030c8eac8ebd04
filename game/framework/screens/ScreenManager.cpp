/*
 * Switches the full-screen objects and keeps activeScreens in the order the screens were last
 * shown. SetScreen and HideScreen both go through LogScreen, which moves a screen to the top,
 * reports it to analytics and starts the banner routine. Update adds up play time while Ingame is
 * on top, and OnDestroy reports the totals.
 */
#include "game/framework/screens/ScreenManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UIPanel.h"
#include "game/ads/AdMob_Manager.h"
#include "game/ads/SquareBannerTemplate.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"

namespace {
// A fade elsewhere may have lowered the in-game panel's alpha.
void SetIngamePanelAlpha(engine::SceneObject& screen) {
  if (engine::UIPanel* panel = screen.GetComponent<engine::UIPanel>()) panel->SetAlpha(1);
}
}  // namespace

std::string_view ScreenManager::AnalyticsName(ScreenType type) {
  switch (type) {
    case ScreenType::Loading: return "Loading";
    case ScreenType::Menu: return "Main Menu";
    case ScreenType::Ingame: return "Ingame";
    case ScreenType::Pause: return "Pause";
    case ScreenType::Backscreen: return "Backscreen";
    case ScreenType::ControlSelect: return "Control Select";
    case ScreenType::OutOfFuel: return "Out of Fuel";
    case ScreenType::LevelSelect: return "Level Selection";
    case ScreenType::BikeSelect: return "Bike Selection";
    case ScreenType::ControlSelectAdvanced: return "Control Select Advanced";
    case ScreenType::OutOfWater: return "Out of Water";
    case ScreenType::LevelPassed: return "Level Passed!";
    case ScreenType::GDPR:
    case ScreenType::Unknown: break;
  }
  return "Unknown Screen";
}

void ScreenManager::Awake() {
  // The first manager to wake claims the slot, and a later one leaves it alone while it is still
  // filled.
  if (!self) self = this;
}

// Returns null for a value outside the list as well as for an empty slot. With 13 entries, Unknown
// (13) falls just past the end.
engine::SceneObject* ScreenManager::ObjectOf(ScreenType type) const {
  int i = static_cast<int>(type);
  if (i < 0 || i >= static_cast<int>(screenObj.size())) return nullptr;
  return screenObj[i].get();
}

// CloseOthers turns objects off but leaves their stack entries. After Menu, showing Pause gives
// [Menu, Pause] although Menu's object is inactive. The stack therefore tells the order of
// showing, and IsScreenActive tells what is switched on.
void ScreenManager::SetScreen(ScreenType inScreen, bool CloseOthers) {
  if (CloseOthers)
    for (const auto& o : screenObj)
      if (o) o->SetActive(false);
  // Reported before activation, so only a screen that was already active gets its banner nudged.
  LogScreen(inScreen);
  engine::SceneObject* o = ObjectOf(inScreen);
  if (!o) {
    engine::Log::Warning("framework", "screen " + std::string(AnalyticsName(inScreen)) + " has no object");
    return;
  }
  o->SetActive(true);
  if (inScreen == ScreenType::Ingame) SetIngamePanelAlpha(*o);
}

void ScreenManager::HideScreen(ScreenType inScreen) {
  engine::SceneObject* o = ObjectOf(inScreen);
  // A screen that is not switched on is left alone, with no change to the stack and no analytics
  // report.
  if (!o || !o->activeSelf()) return;
  o->SetActive(false);
  // Only this screen leaves the stack, wherever it stands in it.
  std::erase(activeScreens, inScreen);
  // The screen now on top is reported as a new view, but its object is not activated here.
  // LogScreen takes the type by value, which matters because it edits the vector that back()
  // refers into.
  if (!activeScreens.empty()) LogScreen(activeScreens.back());
}

bool ScreenManager::IsIngame() const { return IsScreenTopmost(ScreenType::Ingame); }

bool ScreenManager::IsScreenTopmost(ScreenType RequestedScreen) const {
  return !activeScreens.empty() && activeScreens.back() == RequestedScreen;
}

ScreenManager::ScreenType ScreenManager::GetTopmostScreen() const {
  return activeScreens.empty() ? ScreenType::Unknown : activeScreens.back();
}

bool ScreenManager::IsScreenActive(ScreenType RequestedScreen) const {
  engine::SceneObject* o = ObjectOf(RequestedScreen);
  return o && o->activeSelf();
}

void ScreenManager::LogScreen(ScreenType inScreen) {
  lastActiveScreen = inScreen;
  // Removing the old entry before the push keeps each screen in the stack at most once: showing
  // Ingame again turns [Menu, Ingame, Pause] into [Menu, Pause, Ingame].
  std::erase(activeScreens, inScreen);
  activeScreens.push_back(inScreen);
  FirebaseAnalyticsManager::LogScreen(std::string(AnalyticsName(inScreen)));
  bool hide = inScreen == ScreenType::Backscreen || inScreen == ScreenType::ControlSelectAdvanced;
  // The banner routine is started only while this manager's own object is active in the hierarchy.
  if (sceneObject()->activeInHierarchy()) StartRoutine(UpdateBanner(hide));
}

engine::Routine ScreenManager::UpdateBanner(bool inHide) {
  if (inHide) {
    if (AdMob_Manager* ads = AdMob_Manager::instance.get()) ads->HideBannerAd(false);
    co_return;
  }
  engine::SceneObject* screen = ObjectOf(lastActiveScreen);
  if (!screen || !screen->activeInHierarchy()) co_return;
  SquareBannerTemplate* found = screen->GetComponentInChildren<SquareBannerTemplate>();
  if (!found) co_return;
  // Held as a Ref because the banner may be destroyed during the waits below; the check before
  // reactivation relies on that.
  engine::Ref<engine::SceneObject> banner = found->sceneObject();
  banner->SetActive(false);
  // The waits run on real time, so the banner comes back even when game time is stopped by a
  // pause.
  co_await engine::Wait::Realtime(0.01f);
  co_await engine::Wait::Realtime(0.01f);
  // Activation makes the template lay itself out anew.
  if (banner) banner->SetActive(true);
}

void ScreenManager::Update() {
  // Time counts only while Ingame is the top screen, so a pause or menu screen above it stops both
  // counters.
  if (!IsIngame()) return;
  float dt = engine::Time::deltaTime();
  playTimeThisSession += dt;
  if (AnalyticsStore* record = settings()) record->totalPlayTime += dt;
}

void ScreenManager::OnDestroy() {
  FirebaseAnalyticsManager::LogEvent("PlayTime", "Session", playTimeThisSession);
  // The session total is sent in any case, while the all-time total needs the analytics record.
  if (AnalyticsStore* record = settings()) FirebaseAnalyticsManager::LogEvent("PlayTime", "Alltime", record->totalPlayTime);
}
