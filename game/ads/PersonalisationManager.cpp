/*
 * Runs the consent flow: it opens the screen, tracks the player's choice, stores an agreement and
 * moves on to the main menu. The toggle handlers change state and visuals only; nothing is stored
 * until EndPersonalisationFlow, which both the continue button and the authorisation event lead
 * to. Awake must have subscribed to that event before RequestTrackingAuth is called, or the flow
 * does not go on. The last part talks to Android through the Java bridge and gives up quietly
 * where there is none.
 */
#include "game/ads/PersonalisationManager.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/core/Log.h"
#include "engine/services/ServiceHub.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIWidget.h"
#include "game/ads/AdMob_Manager.h"
#include "game/framework/feedback/ClickLockManager.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"

engine::Ref<PersonalisationManager> PersonalisationManager::Instance;
engine::Event<PersonalisationManager::TrackingAuthStatus> PersonalisationManager::OnAuthRequestComplete;

namespace {
constexpr const char* kTag = "ads";
using Screen = ScreenManager::ScreenType;
}  // namespace

void PersonalisationManager::Awake() {
  // The first instance to wake keeps the static reference, while the subscription below is made
  // for each instance that wakes.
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
  // Flipped first, because the tween direction and the caption both read the new state.
  isManagePreferencesOpen = !isManagePreferencesOpen;
  if (engine::TweenAlpha* tween = personalisationSettingsTween.get()) tween->Play(isManagePreferencesOpen);
  if (engine::UILabel* caption = managePreferencesButtonLabel.get())
    caption->SetText(isManagePreferencesOpen ? kCloseCaption : kManageCaption);
}

// Flips the stored state and does not read it from a control, so one call has to match one click.
// Each visual is optional and is skipped when not assigned.
void PersonalisationManager::OnPreferenceToggled() {
  isPersonalisationEnabled = !isPersonalisationEnabled;
  const bool on = isPersonalisationEnabled;
  if (engine::UIWidget* background = personalisationSettingsBackground.get())
    background->SetColor(on ? kBackgroundOn : kBackgroundOff);
  if (engine::UILabel* sentence = personalisationSettingsLabel.get())
    sentence->SetText(on ? kEnabledSentence : kDisabledSentence);
  if (engine::UIWidget* knob = personalisationSliderForeground.get()) {
    // The knob covers half of the track: 0 to 0.5 when on, 0.5 to 1 when off. Both anchors have to
    // move together to keep its width.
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

// Takes the choice from isPersonalisationEnabled, reports it to analytics and opens the menu. The
// ad manager and the save data are handled separately, so the lack of one does not stop the other.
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
  // Without a save manager there is no stored answer to consult, and the event reports a first
  // time.
  FirebaseAnalyticsManager::LogEvent("Tracked Buttons", "Personalise Ads",
                                     std::string("Personalised: ") + (isPersonalisationEnabled ? "True" : "False") +
                                         ", First Time Asked: " + (firstTimeAsked ? "True" : "False"));
  // Comes last, so the choice has been handed on before the menu opens.
  if (ScreenManager* screens = ScreenManager::self.get()) screens->SetScreen(Screen::Menu, true);
  else engine::Log::Error(kTag, "no screen manager; the main menu cannot open");
}

bool PersonalisationManager::DoesSystemHandleTrackingAuth() {
  GetMajorDeviceVersion();
  return false;
}

// Shows no system prompt: it raises the event straight away with an undetermined status, and
// OnRequestComplete carries the flow on.
void PersonalisationManager::RequestTrackingAuth() { OnAuthRequestComplete.Invoke(TrackingAuthStatus::NOT_DETERMINED); }

// The status is ignored because the player's choice is already in isPersonalisationEnabled. The
// click lock is lifted first, so the menu that follows can take input.
void PersonalisationManager::OnRequestComplete(TrackingAuthStatus /*status*/) {
  if (ClickLockManager* lock = ClickLockManager::Instance.get()) lock->HideClickLock();
  EndPersonalisationFlow();
}

namespace {

// The bridge once this thread is attached to the Java VM; null on the desktop.
engine::JavaBridge* AttachedBridge() {
  // Gives null when there is no service hub or the attach fails, so callers need a single null
  // check before using Java.
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!hub || !hub->Java().AttachCurrentThread()) return nullptr;
  return &hub->Java();
}

// Folds three cases into null: a call that gave no value, a value of another kind, and a null
// object.
engine::JavaObjectRef ObjectOf(const std::optional<engine::JavaValue>& value) {
  const auto* object = value ? std::get_if<engine::JavaObjectRef>(&*value) : nullptr;
  return object ? *object : nullptr;
}

}  // namespace

// Opens this app's own page in the Android settings. It builds a URI of the form package:name, so
// com.example.game becomes package:com.example.game, wraps it in an intent and starts that from
// the current activity.
void PersonalisationManager::OpenSettingsApp() {
  using engine::JavaType;
  using engine::JavaValue;
  engine::JavaBridge* java = AttachedBridge();
  engine::JavaObjectRef activity = java ? java->CurrentActivity() : nullptr;
  auto intentClass = java ? java->FindClass("android.content.Intent") : nullptr;
  auto builderClass = java ? java->FindClass("android.net.Uri$Builder") : nullptr;
  // Also covers a missing bridge, since the three lookups above are null without one.
  if (!activity || !intentClass || !builderClass) return;
  auto package = java->CallMethod(activity, "getPackageName", JavaType::String, {}, "()Ljava/lang/String;");
  if (!package) return;
  // The JNI signature shared by the two builder calls below: one string in, the builder out.
  constexpr const char* kBuilderOfText = "(Ljava/lang/String;)Landroid/net/Uri$Builder;";
  engine::JavaObjectRef builder = java->NewObject(*builderClass, {}, "()V");
  // Both builder methods return the builder itself, so an empty result means the call failed. The
  // object is changed in place, which is why the same reference is used again for build.
  if (!ObjectOf(java->CallMethod(builder, "scheme", JavaType::Object, {JavaValue{std::string("package")}}, kBuilderOfText)) ||
      !ObjectOf(java->CallMethod(builder, "opaquePart", JavaType::Object, {*package}, kBuilderOfText)))
    return;
  engine::JavaObjectRef uri = ObjectOf(java->CallMethod(builder, "build", JavaType::Object, {}, "()Landroid/net/Uri;"));
  // The action names the app details page; the data URI set further down tells Android which app
  // to show.
  engine::JavaObjectRef intent = java->NewObject(
      *intentClass, {JavaValue{std::string("android.settings.APPLICATION_DETAILS_SETTINGS")}}, "(Ljava/lang/String;)V");
  if (!uri || !intent) return;
  java->CallMethod(intent, "addCategory", JavaType::Object, {JavaValue{std::string("android.intent.category.DEFAULT")}},
                   "(Ljava/lang/String;)Landroid/content/Intent;");
  java->CallMethod(intent, "setData", JavaType::Object, {JavaValue{uri}}, "(Landroid/net/Uri;)Landroid/content/Intent;");
  // Started from an activity, so the intent needs no new-task flag, which Android expects when
  // starting from other contexts.
  java->CallMethod(activity, "startActivity", JavaType::Void, {JavaValue{intent}}, "(Landroid/content/Intent;)V");
}

// Returns the Android API level, not the release number: Android 13 gives 33. The result is 0 when
// there is no bridge or the field cannot be read, so 0 means unknown.
int PersonalisationManager::GetMajorDeviceVersion() {
  engine::JavaBridge* java = AttachedBridge();
  auto version = java ? java->FindClass("android.os.Build$VERSION") : nullptr;
  if (!version) return 0;
  auto level = java->GetStaticField(*version, "SDK_INT", engine::JavaType::Int);
  // Checks the kind of value before reading it; anything but a 32-bit integer ends as 0.
  const auto* value = level ? std::get_if<std::int32_t>(&*level) : nullptr;
  return value ? *value : 0;
}
