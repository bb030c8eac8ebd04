/*
 * Drives JarLoader's static calls along two paths: the desktop hub with no Java bridge, where
 * answers come from the engine or are fixed defaults, and a FakeJavaBridge that records the calls
 * reaching it. The fixture sets a known screen and builds an empty scene; UseFakeBridge then puts
 * the bridge on the hub before the first JarLoader call, because that call creates the loader
 * object and does its class lookups. Clearing and rebuilding the scene starts a new run with a
 * fresh lookup. Screen figures are static state, so the fixture sets them on entry and resets DPI
 * and safe area on exit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/RenderWorld.h"
#include "engine/services/ServiceHub.h"
#include "engine/services/desktop/DesktopServiceHub.h"
#include "engine/services/testing/FakeJavaBridge.h"
#include "game/framework/platform/JarLoader.h"
#include "game/framework/platform/ScreenFacts.h"
#include "tests/support/GameFixture.h"

namespace {

using engine::FakeJavaBridge;
using engine::JavaObjectRef;
using engine::JavaValue;

// Joined with the short class name in a test case to give the full name the bridge records.
const std::string kPackage = "com.tarvel.tarvelcore.";
// JNI type descriptors, pasted together into signatures. For example "(" + kCtx + kStr + "I)V" is
// a void method taking a Context, a String and an int.
const std::string kCtx = "Landroid/content/Context;";
const std::string kAct = "Landroid/app/Activity;";
const std::string kStr = "Ljava/lang/String;";

class JarLoaderTest : public zindle::test::GameFixture {
 protected:
  std::shared_ptr<engine::ServiceHub> hub = std::make_shared<engine::DesktopServiceHub>();
  // Stays null until UseFakeBridge runs, so a test that skips that call gets the desktop answers.
  std::shared_ptr<FakeJavaBridge> bridge;

  // The hub must be registered with the runtime before the scene is built. 1280 by 720 is the
  // screen the fallback expectations below rely on.
  JarLoaderTest() {
    runtime.AddSystem(hub);
    engine::Screen::SetResolution(1280, 720);
    ScreenFacts::SetDpi(96);
    ScreenFacts::ClearSafeArea();
    Build([](engine::Scene&) {});
  }
  // These values are static and outlive the fixture, so a DPI or safe area set by one test would
  // otherwise leak into the next.
  ~JarLoaderTest() override {
    ScreenFacts::SetDpi(96);
    ScreenFacts::ClearSafeArea();
  }

  /// Puts the support library behind the fake bridge.
  FakeJavaBridge& UseFakeBridge(const engine::SupportLibraryAnswers& answers = {}) {
    // The answers are installed before the hub sees the bridge, so the first lookup already finds
    // the support library. The member keeps the returned reference valid until the next call
    // replaces the bridge.
    bridge = std::make_shared<FakeJavaBridge>();
    engine::HostSupportLibrary(*bridge, answers);
    hub->SetJava(bridge);
    return *bridge;
  }

  // Counts by object name among root objects, so it does not notice a JarLoader component sitting
  // on an object with another name.
  int LoaderObjects() {
    int n = 0;
    for (engine::SceneObject* o : runtime.scene().RootObjects())
      if (o->name() == "JarLoaderObj") ++n;
    return n;
  }
};

TEST_F(JarLoaderTest, DesktopAnswersWithTheEngineFallbacks) {
  // The two halves pin the rounding to the nearest even number: 160.5 gives 160 and 161.5 gives
  // 162. Rounding halves up would give 161 for the first, and truncating would give 161 for the
  // second.
  ScreenFacts::SetDpi(160.5f);
  EXPECT_EQ(JarLoader::GetDensity(), 160);
  engine::Screen::SetDpi(161.5f);  // the engine screen's own figure
  EXPECT_EQ(JarLoader::GetDensity(), 162);
  // The axis figures are the rounded density as a float, 162 and not 161.5.
  EXPECT_EQ(JarLoader::GetXDPI(), 162.0f);
  EXPECT_EQ(JarLoader::GetYDPI(), 162.0f);
  EXPECT_EQ(JarLoader::GetPackageList("com."), "");
  EXPECT_EQ(JarLoader::GetSelfPackageName(), "Unknown");
  EXPECT_EQ(JarLoader::GetLaunchIntentExtras(), "");
  // -1 marks a time that is not available, which keeps it apart from a real zero.
  EXPECT_EQ(JarLoader::GetMillisecondsSinceBoot(), -1);
  EXPECT_EQ(JarLoader::GetAppInstallTimestamp(), -1);
  EXPECT_EQ(JarLoader::GetScreenWidth(), 1280);
  EXPECT_EQ(JarLoader::GetScreenHeight(), 720);
  engine::Rect area = JarLoader::GetScreenSafeArea(true);
  EXPECT_EQ(area.width, 1280.0f);
  EXPECT_EQ(area.height, 720.0f);
  EXPECT_FALSE(JarLoader::DeviceHasNotch());
  // The area starts at 0 and ends at 690 on a screen 720 high, and those 30 missing pixels alone
  // turn the answer to true.
  engine::Screen::SetSafeArea({0, 0, 1280, 690});
  EXPECT_TRUE(JarLoader::DeviceHasNotch()) << "the safe area stops short of the top";
  // Nothing to call: these only must not fail.
  JarLoader::DoVibration(100, 1);
  JarLoader::SendNotification(1, "c", "t", "b", 60, "s", "l", true);
  JarLoader::DisplayToastMessage("Now using touch for game input!");
  EXPECT_TRUE(log.Contains("toast Now using touch for game input!"));
  // No frame is stepped in this test, so the first call must have completed the loader's setup by
  // itself.
  EXPECT_TRUE(JarLoader::ScriptReady);
  EXPECT_TRUE(JarLoader::ScriptInitialised);
}

// The exact Java class, method, signature and arguments of every operation.
TEST_F(JarLoaderTest, EveryOperationCallsItsJavaMethod) {
  engine::SupportLibraryAnswers answers;
  // The foreign package sits between the two matching ones, so the expected list shows both the
  // prefix filter and the kept order. A comma follows every entry, the last one included.
  answers.installedPackages = {"com.tarvel.bikes", "com.other.game", "com.tarvel.cars"};
  answers.launchIntentExtras = "reminder:1|source:push";
  FakeJavaBridge& fake = UseFakeBridge(answers);
  // The same two references are expected back as arguments, which shows that the loader passes the
  // real activity and context and in the right order.
  JavaObjectRef activity = fake.CurrentActivity();
  JavaObjectRef context = fake.ApplicationContext(activity);

  struct Case {
    std::function<void()> call;
    const char* javaClass;
    const char* method;
    std::string signature;
    std::vector<JavaValue> args;
  };
  // Some rows expect values the caller did not pass: a toast adds the int 5, and vibration
  // strength becomes an int from 1 to 255, so 0.5 gives 128, the middle of that range.
  const std::vector<Case> cases = {
      {[] { JarLoader::DisplayToastMessage("Hi"); }, "Toasts", "Show", "(" + kCtx + kStr + "I)V", {context, std::string("Hi"), 5}},
      {[] { JarLoader::CancelToastMessage(); }, "Toasts", "Hide", "()V", {}},
      {[] { JarLoader::DoHapticFeedback(1); }, "Vibration", "DoHapticFeedback", "(" + kAct + kCtx + "I)V", {activity, context, 1}},
      // Duration truncated; strength 0 still gives the weakest pulse, above 1 the strongest.
      {[] { JarLoader::DoVibration(100.7f, 0); }, "Vibration", "DoVibrate", "(" + kCtx + "JI)V", {context, std::int64_t{100}, 1}},
      {[] { JarLoader::DoVibration(100, 2); }, "Vibration", "DoVibrate", "(" + kCtx + "JI)V", {context, std::int64_t{100}, 255}},
      {[] { JarLoader::DoVibration(250, 0.5f); }, "Vibration", "DoVibrate", "(" + kCtx + "JI)V", {context, std::int64_t{250}, 128}},
      {[] { JarLoader::StopVibration(); }, "Vibration", "StopVibrate", "()V", {}},
      {[] { EXPECT_EQ(JarLoader::GetDensity(), 320); }, "SystemInfo", "GetDensity", "(" + kCtx + ")I", {context}},
      {[] { EXPECT_EQ(JarLoader::GetXDPI(), 320.0f); }, "SystemInfo", "GetXDPI", "(" + kCtx + ")F", {context}},
      {[] { EXPECT_EQ(JarLoader::GetYDPI(), 320.0f); }, "SystemInfo", "GetYDPI", "(" + kCtx + ")F", {context}},
      {[] { EXPECT_EQ(JarLoader::GetScreenWidth(), 1920); }, "SystemInfo", "GetWidth", "(" + kAct + kCtx + ")I", {activity, context}},
      {[] { EXPECT_EQ(JarLoader::GetScreenHeight(), 1080); }, "SystemInfo", "GetHeight", "(" + kAct + kCtx + ")I", {activity, context}},
      {[] { JarLoader::GetScreenSafeArea(true); }, "SystemInfo", "GetSafeZone", "(" + kAct + kCtx + "Z)[I", {activity, context, true}},
      {[] { EXPECT_FALSE(JarLoader::DeviceHasNotch()); }, "SystemInfo", "HasNotchCutout", "(" + kAct + kCtx + ")Z", {activity, context}},
      {[] { JarLoader::OpenSettingApp(); }, "SystemInfo", "OpenSettingsApp", "(" + kAct + kCtx + ")V", {activity, context}},
      {[] { EXPECT_EQ(JarLoader::GetMillisecondsSinceBoot(), 123456789); }, "SystemInfo", "GetMillisecondsSinceBoot", "()J", {}},
      {[] { EXPECT_GT(JarLoader::GetAvailableMemory(), 0); }, "SystemInfo", "GetAvailableMemory", "()J", {}},
      {[] { EXPECT_GT(JarLoader::GetUsedMemory(), 0); }, "SystemInfo", "GetUsedMemory", "()J", {}},
      {[] { EXPECT_GT(JarLoader::GetTotalMemory(), 0); }, "SystemInfo", "GetTotalMemory", "()J", {}},
      {[] { EXPECT_GT(JarLoader::GetMaxMemory(), 0); }, "SystemInfo", "GetMaxMemory", "()J", {}},
      {[] { EXPECT_GT(JarLoader::GetFreeMemory(), 0); }, "SystemInfo", "GetFreeMemory", "()J", {}},
      {[] { EXPECT_EQ(JarLoader::GetAppInstallTimestamp(), 1700000000000); }, "AppInfo", "GetInstallTimestamp", "(" + kCtx + ")J", {context}},
      {[] { EXPECT_EQ(JarLoader::GetSelfPackageName(), "com.tarvel.zindle"); }, "AppInfo", "GetSelfPackageName", "(" + kCtx + ")" + kStr, {context}},
      {[] { EXPECT_EQ(JarLoader::GetPackageList("com.tarvel"), "com.tarvel.bikes,com.tarvel.cars,"); }, "AppInfo", "GetPackageList",
       "(" + kCtx + kStr + ")" + kStr, {context, std::string("com.tarvel")}},
      {[] { JarLoader::CreateNotificationGroup("g1", "Reminders"); }, "LocalNotifications", "CreateNotificationGroup",
       "(" + kCtx + kStr + kStr + ")V", {context, std::string("g1"), std::string("Reminders")}},
      {[] { JarLoader::CreateNotificationChannel("c1", "g1", "Daily", "Daily reminders", true, false, true); },
       "LocalNotifications", "CreateNotificationChannel", "(" + kCtx + kStr + kStr + kStr + kStr + "ZZZ)V",
       {context, std::string("c1"), std::string("g1"), std::string("Daily"), std::string("Daily reminders"), true, false, true}},
      {[] { JarLoader::SendNotification(7, "c1", "Come back!", "Your bike misses you", 90000, "icon_small", "icon_large", true); },
       "LocalNotifications", "SendNotification", "(" + kCtx + kAct + "I" + kStr + kStr + kStr + "I" + kStr + kStr + "Z)V",
       {context, activity, 7, std::string("c1"), std::string("Come back!"), std::string("Your bike misses you"), 90000,
        std::string("icon_small"), std::string("icon_large"), true}},
      {[] { JarLoader::CancelNotification(7); }, "LocalNotifications", "CancelNotification", "(" + kCtx + kAct + "I)V",
       {context, activity, 7}},
      {[] { EXPECT_EQ(JarLoader::GetLaunchIntentExtras(), "reminder:1|source:push"); }, "LocalNotifications",
       "GetLaunchIntentExtras", "(" + kAct + ")" + kStr, {activity}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.javaClass) + "." + c.method);
    // Drops what earlier cases recorded. The first case is also the loader's first use, so its
    // setup must not show up among the calls.
    fake.ClearRecords();
    c.call();
    auto calls = fake.Calls();
    // Stops the test here, since the lines below index the first call. It also catches an
    // operation that calls Java twice.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].className, kPackage + c.javaClass);
    EXPECT_EQ(calls[0].method, c.method);
    EXPECT_EQ(calls[0].signature, c.signature);
    EXPECT_EQ(calls[0].args, c.args);
    EXPECT_TRUE(calls[0].answered);
  }
}

TEST_F(JarLoaderTest, UnusableJavaAnswersFallBackToTheEngine) {
  struct Case {
    const char* name;
    // An empty optional makes Java return a null array, which is a different case from an array of
    // zeros.
    std::optional<std::vector<std::int32_t>> zone;
    engine::Rect expected;
  };
  const engine::Rect engineArea(0, 0, 1280, 720);
  // The four values are edges, not a size: 1910 - 10 gives width 1900 and 1060 - 20 gives height
  // 1040. The result is not clamped to the 1280 by 720 engine screen.
  const Case cases[] = {
      {"four values", std::vector<std::int32_t>{10, 20, 1910, 1060}, engine::Rect(10, 20, 1900, 1040)},
      {"three values", std::vector<std::int32_t>{10, 20, 1910}, engineArea},
      {"all zero", std::vector<std::int32_t>{0, 0, 0, 0}, engineArea},
      {"null array", std::nullopt, engineArea},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SupportLibraryAnswers answers;
    answers.safeZone = c.zone;
    answers.screenWidth = 0;  // a width of 0 or less is not believed either
    answers.hasNotch = false;
    UseFakeBridge(answers);
    // A new bridge means a new run's lookup.
    runtime.scene().Clear();
    // Clearing removed the loader object that had looked up the previous bridge, so the next
    // JarLoader call creates one against the new bridge.
    Build([](engine::Scene&) {});
    engine::Rect area = JarLoader::GetScreenSafeArea(false);
    EXPECT_EQ(area.x, c.expected.x);
    EXPECT_EQ(area.y, c.expected.y);
    EXPECT_EQ(area.width, c.expected.width);
    EXPECT_EQ(area.height, c.expected.height);
    EXPECT_EQ(JarLoader::GetScreenWidth(), 1280);
    // Holds for the four-value case as well, so an inset zone from Java does not by itself count
    // as a notch.
    EXPECT_FALSE(JarLoader::DeviceHasNotch());
  }
  // This area runs from 40 to 720, so the inset is at the opposite end from the 0 to 690 area in
  // the desktop test. Either source saying yes is enough.
  ScreenFacts::SetSafeArea({0, 40, 1280, 680});
  EXPECT_TRUE(JarLoader::DeviceHasNotch()) << "Java says no, the engine's safe area says yes";
}

TEST_F(JarLoaderTest, FirstUseMakesOneObjectAndLooksUpOnce) {
  FakeJavaBridge& fake = UseFakeBridge();
  JarLoader::GetDensity();
  JarLoader::DoHapticFeedback(1);
  EXPECT_EQ(LoaderObjects(), 1);
  EXPECT_EQ(fake.AttachCount(), 1);
  // One lookup for each support class: Toasts, Vibration, SystemInfo, AppInfo and
  // LocalNotifications. The two calls above need just two of them, so all are looked up together
  // at first use.
  EXPECT_EQ(fake.Lookups().size(), 5u);

  // A second component destroys itself.
  runtime.scene().CreateObject("Another")->AddComponent<JarLoader>();
  Step(1);
  int loaders = 0;
  // Looks for the component, not the name, because the second loader was put on an object called
  // "Another".
  for (engine::SceneObject* o : runtime.scene().RootObjects()) loaders += o->GetComponent<JarLoader>() ? 1 : 0;
  EXPECT_EQ(loaders, 1);

  // A failed attach is not retried either.
  runtime.scene().Clear();
  Build([](engine::Scene&) {});
  // Also resets the attach count; without this the attach from the first half would make the count
  // below 2.
  fake.ClearRecords();
  fake.SetAttachSucceeds(false);
  EXPECT_EQ(JarLoader::GetSelfPackageName(), "Unknown");
  // The second call is the one that would show a retry.
  EXPECT_EQ(JarLoader::GetSelfPackageName(), "Unknown");
  EXPECT_EQ(fake.AttachCount(), 1) << "one attach for this run";
  EXPECT_TRUE(fake.Calls().empty());
}

}  // namespace
