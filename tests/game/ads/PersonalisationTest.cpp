// The consent screen in the default scene: what a first start shows, agreeing, declining, the
// switch and the preferences panel, driven by taps through the UI root.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/services/desktop/DesktopServiceHub.h"
#include "engine/services/testing/FakeJavaBridge.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "game/ads/AdMob_Manager.h"
#include "game/ads/PersonalisationManager.h"
#include "game/content/FrameworkContent.h"
#include "game/framework/feedback/ClickLockManager.h"
#include "tests/support/GameFixture.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;
using PM = PersonalisationManager;

// This is a path of child names below the consent screen's object, resolved by Transform::Find, so
// renaming either object in the scene data breaks the taps.
constexpr const char* kSwitch = "PersonalisationSettings/PersonalisationSlider";
constexpr const char* kAgreedEvent =
    "event Tracked Buttons / Personalise Ads / Personalised: True, First Time Asked: False";
constexpr const char* kDeclinedEvent =
    "event Tracked Buttons / Personalise Ads / Personalised: False, First Time Asked: True";

// Each test starts the whole game over the fixture's store and then acts as a player would, by
// taps sent through the UI root. The store outlives StartGame, so a second call in the same test
// plays the part of a restart and shows what was remembered.
class ConsentFlow : public GameFixture {
 protected:
  content::FrameworkScene fw;

  /// A start of the game over whatever the store holds; the scene of an earlier start goes.
  void StartGame() {
    // Every start refills fw, so widgets or managers fetched before a restart belong to the old
    // scene and must be fetched again.
    runtime.LoadScene([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      // These managers hang under the framework's managers object, so BuildFramework has to run
      // first.
      content::BuildLaterManagers(s, fw.managers->transform());
    });
    Step(1);
  }

  // The instance is looked up on every call because each StartGame creates a new manager; a
  // reference kept across a restart would point at the old one.
  PM& consent() { return *PM::Instance; }
  engine::SceneObject* Screen(S type) { return fw.Screen(type); }
  engine::SceneObject* OnConsent(const char* path) {
    engine::Transform* t = Screen(S::GDPR)->transform()->Find(path);
    return t ? t->sceneObject() : nullptr;
  }

  /// A tap at the centre of a widget of the consent screen, through the UI root.
  void Tap(const char* path) {
    engine::SceneObject* target = OnConsent(path);
    // A fatal assertion leaves only this helper, not the test that called it: a wrong path marks
    // the test failed, but its later lines still run.
    ASSERT_NE(target, nullptr) << path;
    auto* root = fw.uiRoot->GetComponent<engine::UIRoot>();
    // The pointer calls take screen pixels, so the widget's world position goes first into the
    // root's units and then to pixels. Pressing and releasing at the same point makes it a click
    // and not a drag.
    engine::Vector2 px = root->VirtualToScreen(root->WorldToRoot(target->transform()->position()));
    root->PointerDown(engine::UIRoot::kMouseId, px);
    root->PointerUp(engine::UIRoot::kMouseId, px);
    Step(1);
  }

  // The panel starts at alpha 0, where its switch takes no taps, so tests that use the switch must
  // call this first and let the fade finish.
  void OpenPreferences() {
    Tap("ManagePreferences");
    StepSeconds(0.5);  // the fade in
  }
};

// Channels are compared one by one, so a failure names the part of the screen and shows which
// channel is off.
void ExpectColor(const engine::Color& actual, const engine::Color& expected, const char* what) {
  EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
  EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
  EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
  EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}

TEST_F(ConsentFlow, FirstStartShowsTheConsentScreenWithTheSwitchOnAndThePanelClosed) {
  StartGame();
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::GDPR));
  EXPECT_TRUE(Screen(S::GDPR)->activeSelf());
  EXPECT_FALSE(Screen(S::Menu)->activeSelf());
  EXPECT_TRUE(consent().IsPersonalisationEnabled());
  EXPECT_FALSE(consent().isManagePreferencesOpen);
  PM& c = consent();
  // This has to be a fatal check, because the lines below dereference these labels and a missing
  // one would crash the run instead of failing the test.
  ASSERT_TRUE(c.personalisationSettingsTween && c.personalisationSettingsBackground && c.personalisationSettingsLabel &&
              c.personalisationSliderForeground && c.personalisationSliderBackground && c.continueButtonLabel &&
              c.managePreferencesButtonLabel)
      << "the screen's widgets reach the manager";
  EXPECT_EQ(consent().continueButtonLabel->text(), PM::kAgreeCaption);
  EXPECT_EQ(consent().managePreferencesButtonLabel->text(), PM::kManageCaption);
  EXPECT_EQ(consent().personalisationSettingsLabel->text(), PM::kEnabledSentence);
  EXPECT_TRUE(consent().explanationLabel && consent().managePreferencesButton);
  EXPECT_FLOAT_EQ(OnConsent("PersonalisationSettings")->GetComponent<engine::UIWidget>()->alpha(), 0);
  // The switch inside the faded-out panel cannot be hit.
  Tap(kSwitch);
  EXPECT_TRUE(consent().IsPersonalisationEnabled());
}

TEST_F(ConsentFlow, ContinueUntouchedGrantsSavesReportsAndNeverAsksAgain) {
  StartGame();
  // Start-up's own writes out of the way, so what follows is the flow's.
  store().DeleteKey("SavedData_Analytics");
  // Saving after the delete leaves the store with no unsaved changes and no analytics record. The
  // later checks for that key and for unsaved changes can then be met only by writes made after
  // the tap.
  store().Save();
  Tap("ContinuePersonalised");
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::Menu));
  // The whole stack is compared, because a consent screen left beneath the menu would still pass
  // the topmost check.
  EXPECT_EQ(fw.screens->activeScreens, std::vector<S>{S::Menu}) << "the consent screen left the stack";
  EXPECT_FALSE(Screen(S::GDPR)->activeSelf());
  EXPECT_TRUE(Screen(S::Menu)->activeSelf());

  EXPECT_TRUE(AdMob_Manager::instance->IsPersonalisationGranted());
  EXPECT_EQ(store().GetInt("personalisation_granted"), 1);
  // Agreeing stores 2 here, while the declining test expects the value to stay 0.
  EXPECT_EQ(fw.save->PlayerSettings.personalisedAds, 2);
  // The record is read back from the store and decrypted, since the line above sees only the copy
  // in memory and would pass even if nothing had been written.
  SettingsStore stored = fw.save->DecryptString(store().GetString("SavedData_Settings"), SettingsStore{});
  EXPECT_EQ(stored.personalisedAds, 2) << "the settings record was written";
  EXPECT_TRUE(store().HasKey("SavedData_Analytics")) << "both records are written";
  EXPECT_TRUE(store().HasUnsavedChanges()) << "written without a flush";
  EXPECT_EQ(log.Count(kAgreedEvent), 1);

  // The second start builds new managers over the same store, so a grant seen now must have come
  // from the stored data.
  StartGame();
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::Menu));
  EXPECT_FALSE(Screen(S::GDPR)->activeSelf());
  EXPECT_TRUE(AdMob_Manager::instance->IsPersonalisationGranted()) << "the ad manager reads the stored consent";
}

TEST_F(ConsentFlow, DecliningOpensTheMenuStoresNothingAndAsksAgainNextStart) {
  StartGame();
  OpenPreferences();
  Tap(kSwitch);
  ASSERT_FALSE(consent().IsPersonalisationEnabled());
  EXPECT_EQ(consent().continueButtonLabel->text(), PM::kDeclineCaption);
  // Both records are captured after start-up and just before the tap, so the comparison covers the
  // declining step alone and ignores what start-up itself wrote.
  const std::string settingsBefore = store().GetString("SavedData_Settings");
  const std::string progressBefore = store().GetString("SavedData_Analytics");
  Tap("ContinuePersonalised");

  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::Menu));
  EXPECT_FALSE(Screen(S::GDPR)->activeSelf());
  EXPECT_FALSE(AdMob_Manager::instance->IsPersonalisationGranted());
  // The key must be absent, not merely 0: a refusal leaves no trace in the store, which is why the
  // restart below asks again.
  EXPECT_FALSE(store().HasKey("personalisation_granted"));
  EXPECT_EQ(store().GetString("SavedData_Settings"), settingsBefore);
  EXPECT_EQ(store().GetString("SavedData_Analytics"), progressBefore);
  EXPECT_EQ(fw.save->PlayerSettings.personalisedAds, 0);
  EXPECT_EQ(log.Count(kDeclinedEvent), 1);

  StartGame();
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::GDPR));
  // The new start shows the switch on again, although the player left it off, because the refused
  // choice was not kept.
  EXPECT_TRUE(consent().IsPersonalisationEnabled());
  EXPECT_EQ(consent().continueButtonLabel->text(), PM::kAgreeCaption);
}

TEST_F(ConsentFlow, TheSwitchRestylesTheScreenAndTogglingTwiceRestoresTheAgreeingLook) {
  StartGame();
  OpenPreferences();
  PM& c = consent();
  engine::UIWidget* knob = c.personalisationSliderForeground.get();
  engine::UIWidget* track = c.personalisationSliderBackground.get();
  // One row holds everything the switch changes together. The fractions left and right are the
  // knob's edges across the track's width: 0.5 to 1 is the right half, 0 to 0.5 the left half.
  struct Look {
    bool on;
    const char* caption;
    const char* sentence;
    engine::Color background, trackColour;
    float left, right;
  };
  // The rows follow the taps: the screen opens with the switch on, so the first tap must give the
  // off look and the second must bring the on look back.
  const Look looks[] = {
      {false, PM::kDeclineCaption, PM::kDisabledSentence, PM::kBackgroundOff, PM::kTrackOff, 0.5f, 1},
      {true, PM::kAgreeCaption, PM::kEnabledSentence, PM::kBackgroundOn, PM::kTrackOn, 0, 0.5f},
  };
  for (const Look& l : looks) {
    SCOPED_TRACE(l.on);
    Tap(kSwitch);
    EXPECT_EQ(c.IsPersonalisationEnabled(), l.on);
    EXPECT_EQ(c.continueButtonLabel->text(), l.caption);
    EXPECT_EQ(c.personalisationSettingsLabel->text(), l.sentence);
    ExpectColor(c.personalisationSettingsBackground->color(), l.background, "panel");
    ExpectColor(track->color(), l.trackColour, "track");
    EXPECT_FLOAT_EQ(knob->leftAnchor.relative, l.left);
    EXPECT_FLOAT_EQ(knob->rightAnchor.relative, l.right);
    // The knob really sits on its half of the track.
    float trackX = track->transform()->position().x, knobX = knob->transform()->position().x;
    // Anchors only say where the knob should go, so its laid-out position is compared too: right
    // of the track's centre when off, left of it when on.
    EXPECT_EQ(knobX > trackX, !l.on) << knobX << " vs " << trackX;
    // Dividing by 2.0f keeps the half of an odd width, and the tolerance of 1 absorbs rounding to
    // whole units.
    EXPECT_NEAR(static_cast<float>(knob->width()), track->width() / 2.0f, 1.0f);
  }
  // The loop compares the screen with the manager's own constants and would still pass if those
  // were edited. These literal values pin the two greens themselves.
  ExpectColor(PM::kBackgroundOn, {0.1803922f, 0.654902f, 0.2335321f, 1}, "green panel");
  ExpectColor(PM::kTrackOn, {0.268698f, 0.764151f, 0.1477839f, 1}, "green track");
}

TEST_F(ConsentFlow, ManagePreferencesFadesThePanelInAndOut) {
  StartGame();
  // The same widget is read after opening and after closing, so both ends of the fade are checked
  // on one object.
  auto* panel = OnConsent("PersonalisationSettings")->GetComponent<engine::UIWidget>();
  OpenPreferences();
  EXPECT_TRUE(consent().isManagePreferencesOpen);
  EXPECT_EQ(consent().managePreferencesButtonLabel->text(), PM::kCloseCaption);
  EXPECT_FLOAT_EQ(panel->alpha(), 1);
  Tap("ManagePreferences");
  StepSeconds(0.5);
  EXPECT_FALSE(consent().isManagePreferencesOpen);
  EXPECT_EQ(consent().managePreferencesButtonLabel->text(), PM::kManageCaption);
  EXPECT_FLOAT_EQ(panel->alpha(), 0);
}

TEST_F(ConsentFlow, TrackingAuthorisationCompletesAtOnceClosingTheTopLockAndEndingTheFlow) {
  StartGame();
  EXPECT_EQ(consent().GetAuthStatus(), PM::TrackingAuthStatus::NOT_DETERMINED);
  EXPECT_FALSE(consent().DoesSystemHandleTrackingAuth());
  ClickLockManager& lock = *ClickLockManager::Instance;
  // Two locks are opened so that closing one can be told apart from closing all of them.
  lock.ShowClickLock("first");
  lock.ShowClickLock("second");
  // It starts at a value other than the expected one, so the check below fails if the callback
  // never runs.
  PM::TrackingAuthStatus reported = PM::TrackingAuthStatus::AUTHORIZED;
  int key = 0;
  // The address of key serves only as the subscriber's identity for Remove. The event is static
  // and the lambda refers to a local, so it must be removed before the test returns, or a later
  // invocation would use a dead variable.
  PM::OnAuthRequestComplete.Add(&key, [&](PM::TrackingAuthStatus s) { reported = s; });
  consent().RequestTrackingAuth();
  PM::OnAuthRequestComplete.Remove(&key);
  EXPECT_EQ(reported, PM::TrackingAuthStatus::NOT_DETERMINED);
  EXPECT_EQ(lock.activeClickLockCount(), 1) << "only the top lock closes";
  EXPECT_TRUE(fw.screens->IsScreenTopmost(S::Menu));
  // The request ends the flow as Continue does: the switch was never touched, so it still counts
  // as agreeing and stores 2.
  EXPECT_EQ(fw.save->PlayerSettings.personalisedAds, 2);
}

TEST(PersonalisationManagerAlone, WithoutScreenDataTheSwitchAndPanelStillFlip) {
  GameRuntime runtime;
  // The manager stands alone with none of its widget references set, so each call below has to
  // cope with missing labels, tweens and sliders. The switch begins on, hence a single toggle
  // leaves it off.
  runtime.Build([](engine::Scene& s) { s.CreateObject("Consent")->AddComponent<PM>(); });
  runtime.Frame(1.0 / 60);
  PM& c = *PM::Instance;
  c.OnPreferenceToggled();
  c.OnManagePreferencesClicked();
  EXPECT_FALSE(c.IsPersonalisationEnabled());
  EXPECT_TRUE(c.isManagePreferencesOpen);
  // No save-data manager, ad manager or screens: the flow ends without them.
  c.OnContinueButtonClicked();
  runtime.scene().Clear();
}

// On Android: the SDK level is the static field, and the settings page opens through an intent
// for the game's own package.
TEST(PersonalisationManagerAlone, ReadsTheSdkLevelAndOpensTheAppDetailsSettings) {
  using engine::JavaObject;
  using engine::JavaObjectRef;
  using engine::JavaValue;
  GameRuntime runtime;
  auto hub = std::make_shared<engine::DesktopServiceHub>();
  auto java = std::make_shared<engine::FakeJavaBridge>();
  // The fake bridge is attached and the hub registered before the scene is built, so Java calls
  // are answered from the manager's first frame on.
  hub->SetJava(java);
  runtime.AddSystem(hub);
  java->AddClass("android.os.Build$VERSION").DefineStaticField("SDK_INT", std::int32_t{33});

  std::string data, started;
  // Intent methods return the receiver, as in Android, so chained calls keep working on the same
  // object. Their arguments are checked afterwards through the bridge's record of calls.
  auto self = [](const JavaObjectRef& o, const std::vector<JavaValue>&) { return JavaValue{o}; };
  java->AddClass("android.app.Activity")
      .DefineMethod("getPackageName", "()Ljava/lang/String;",
                    [](const JavaObjectRef&, const std::vector<JavaValue>&) { return JavaValue{std::string("com.zindle")}; })
      .DefineMethod("startActivity", "(Landroid/content/Intent;)V",
                    [&](const JavaObjectRef&, const std::vector<JavaValue>& a) {
                      started = std::get<JavaObjectRef>(a[0])->ClassName();
                      return JavaValue{};
                    });
  const char* ofText = "(Ljava/lang/String;)Landroid/net/Uri$Builder;";
  java->AddClass("android.net.Uri$Builder")
      .DefineConstructor("()V")
      .DefineMethod("scheme", ofText, [&](const JavaObjectRef& o, const std::vector<JavaValue>& a) {
        // The fake builder collects text in call order: scheme adds "package:", then opaquePart
        // adds "com.zindle", giving "package:com.zindle". Calling them the other way round would
        // give a different string and fail the test.
        data += std::get<std::string>(a[0]) + ":";
        return JavaValue{o};
      })
      .DefineMethod("opaquePart", ofText, [&](const JavaObjectRef& o, const std::vector<JavaValue>& a) {
        data += std::get<std::string>(a[0]);
        return JavaValue{o};
      })
      .DefineMethod("build", "()Landroid/net/Uri;", [](const JavaObjectRef&, const std::vector<JavaValue>&) {
        return JavaValue{std::make_shared<JavaObject>("android.net.Uri")};
      });
  java->AddClass("android.content.Intent")
      .DefineConstructor("(Ljava/lang/String;)V")
      .DefineMethod("addCategory", "(Ljava/lang/String;)Landroid/content/Intent;", self)
      .DefineMethod("setData", "(Landroid/net/Uri;)Landroid/content/Intent;", self);

  runtime.Build([](engine::Scene& s) { s.CreateObject("Consent")->AddComponent<PM>(); });
  runtime.Frame(1.0 / 60);
  EXPECT_EQ(PM::Instance->GetMajorDeviceVersion(), 33);
  PM::Instance->OpenSettingsApp();
  EXPECT_EQ(data, "package:com.zindle");
  EXPECT_EQ(started, "android.content.Intent");
  auto made = java->CallsOf("android.content.Intent", "<init>");
  // The count is checked fatally because the next line indexes the first call. It also shows that
  // exactly one intent was made.
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(std::get<std::string>(made[0].args[0]), "android.settings.APPLICATION_DETAILS_SETTINGS");
  auto categories = java->CallsOf("android.content.Intent", "addCategory");
  ASSERT_EQ(categories.size(), 1u);
  EXPECT_EQ(std::get<std::string>(categories[0].args[0]), "android.intent.category.DEFAULT");
  EXPECT_EQ(java->CallsOf("android.content.Intent", "setData").size(), 1u);
  runtime.scene().Clear();
}

}  // namespace
}  // namespace zindle::test
