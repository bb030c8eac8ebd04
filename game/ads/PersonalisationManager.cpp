#include "game/ads/PersonalisationManager.h"

#include <string>

#include "engine/core/Log.h"
#include "game/ads/AdMob_Manager.h"
#include "game/framework/ClickLockManager.h"
#include "game/framework/SaveDataManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/JarLoader.h"

namespace {
constexpr const char* kTag = "ads";
using Screen = ScreenManager::ScreenType;
}  // namespace

void PersonalisationManager::Awake() {
  if (!Instance) Instance = this;
  OnAuthRequestComplete.Add(this, &PersonalisationManager::OnRequestComplete);
}

void PersonalisationManager::Start() { GetMajorDeviceVersion(); }

void PersonalisationManager::ShowAdPersonalisationScreen() {
  if (ScreenManager* screens = ScreenManager::self.get()) screens->SetScreen(Screen::GDPR, true);
  else engine::Log::Error(kTag, "no screen manager; the consent screen cannot open");
}

void PersonalisationManager::HideAdPersonalisationScreen() {
  if (ScreenManager* screens = ScreenManager::self.get()) screens->HideScreen(Screen::GDPR);
}

void PersonalisationManager::OnManagePreferencesClicked() {
  isManagePreferencesOpen = !isManagePreferencesOpen;
  if (engine::TweenAlpha* tween = personalisationSettingsTween.get()) tween->Play(isManagePreferencesOpen);
  if (engine::UILabel* caption = managePreferencesButtonLabel.get())
    caption->SetText(isManagePreferencesOpen ? kCloseCaption : kManageCaption);
}

void PersonalisationManager::OnPreferenceToggled() {
  isPersonalisationEnabled = !isPersonalisationEnabled;
  const bool on = isPersonalisationEnabled;
  if (engine::UIWidget* background = personalisationSettingsBackground.get())
    background->SetColor(on ? kBackgroundOn : kBackgroundOff);
  if (engine::UILabel* sentence = personalisationSettingsLabel.get())
    sentence->SetText(on ? kEnabledSentence : kDisabledSentence);
  if (engine::UIWidget* knob = personalisationSliderForeground.get()) {
    knob->leftAnchor.relative = on ? 0.0f : 0.5f;
    knob->rightAnchor.relative = on ? 0.5f : 1.0f;
    knob->ResetAndUpdateAnchors();
  }
  if (engine::UIWidget* track = personalisationSliderBackground.get()) track->SetColor(on ? kTrackOn : kTrackOff);
  if (engine::UILabel* caption = continueButtonLabel.get()) caption->SetText(on ? kAgreeCaption : kDeclineCaption);
}

void PersonalisationManager::OnContinueButtonClicked() {
  HideAdPersonalisationScreen();
  GetMajorDeviceVersion();
  EndPersonalisationFlow();
}

void PersonalisationManager::EndPersonalisationFlow() {
  SaveDataManager* save = SaveDataManager::Instance.get();
  if (isPersonalisationEnabled) {
    if (AdMob_Manager* ads = AdMob_Manager::instance.get()) ads->SetPersonalisationGranted(true);
    else engine::Log::Warning(kTag, "no ad manager; personalisation is not granted to the ads");
    if (save) {
      save->PlayerSettings.personalisedAds = 2;
      save->SaveData();
    } else {
      engine::Log::Error(kTag, "no save-data manager; the consent is not saved");
    }
  }
  // Read after the consent was stored, so an agreeing player reports "False" here.
  const bool firstTimeAsked = !save || save->PlayerSettings.personalisedAds == 0;
  FirebaseAnalyticsManager::LogEvent("Tracked Buttons", "Personalise Ads",
                                     std::string("Personalised: ") + (isPersonalisationEnabled ? "True" : "False") +
                                         ", First Time Asked: " + (firstTimeAsked ? "True" : "False"));
  if (ScreenManager* screens = ScreenManager::self.get()) screens->SetScreen(Screen::Menu, true);
  else engine::Log::Error(kTag, "no screen manager; the main menu cannot open");
}

bool PersonalisationManager::DoesSystemHandleTrackingAuth() {
  GetMajorDeviceVersion();
  return false;
}

void PersonalisationManager::RequestTrackingAuth() { OnAuthRequestComplete.Invoke(TrackingAuthStatus::NOT_DETERMINED); }

void PersonalisationManager::OnRequestComplete(TrackingAuthStatus /*status*/) {
  if (ClickLockManager* lock = ClickLockManager::Instance.get()) lock->HideClickLock();
  EndPersonalisationFlow();
}

// The support library opens the same application-details page for the game's package.
void PersonalisationManager::OpenSettingsApp() { JarLoader::OpenSettingApp(); }

// The Java bridge calls static methods only and cannot read the SDK_INT field; the level is
// read for no purpose anyway, so it stays unknown.
int PersonalisationManager::GetMajorDeviceVersion() { return 0; }
