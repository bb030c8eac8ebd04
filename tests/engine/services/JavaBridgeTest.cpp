#include "engine/services/FakeJavaBridge.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

constexpr const char* kSystemInfo = "com.tarvel.tarvelcore.SystemInfo";
constexpr const char* kVibration = "com.tarvel.tarvelcore.Vibration";
constexpr const char* kNotifications = "com.tarvel.tarvelcore.LocalNotifications";

TEST(JavaBridge, SignaturesFollowTheArgumentTypes) {
  auto context = std::make_shared<JavaObject>(JavaBridge::kContextClass);
  struct Case {
    std::vector<JavaValue> args;
    JavaType result;
    const char* signature;
  };
  const Case cases[] = {
      {{}, JavaType::Void, "()V"},
      {{context, std::string("hi"), 5}, JavaType::Void, "(Landroid/content/Context;Ljava/lang/String;I)V"},
      {{context, std::int64_t{100}, 255}, JavaType::Void, "(Landroid/content/Context;JI)V"},  // long, then int
      {{true, 1.5f}, JavaType::IntArray, "(ZF)[I"},
      {{std::vector<std::int32_t>{1, 2}}, JavaType::Long, "([I)J"},
      {{JavaObjectRef{}}, JavaType::String, "(Ljava/lang/Object;)Ljava/lang/String;"},  // null object
      {{}, JavaType::Boolean, "()Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(JavaSignature(c.args, c.result), c.signature);
}

TEST(JavaBridge, DesktopFindsNothing) {
  DesktopJavaBridge bridge;
  EXPECT_FALSE(bridge.AttachCurrentThread());
  EXPECT_FALSE(bridge.CurrentActivity());
  EXPECT_FALSE(bridge.FindClass(kSystemInfo));
  JavaClass made(kSystemInfo);
  EXPECT_FALSE(bridge.CallStaticInt(made, "GetDensity", {}));
}

TEST(FakeJavaBridge, RecordsCallsExactlyAndFailsOnAnotherSignature) {
  FakeJavaBridge bridge;
  HostSupportLibrary(bridge);
  ASSERT_TRUE(bridge.AttachCurrentThread());
  auto activity = bridge.CurrentActivity();
  auto context = bridge.ApplicationContext(activity);
  ASSERT_TRUE(activity && context);
  auto vibration = bridge.FindClass(kVibration);
  ASSERT_TRUE(vibration);

  // The duration is a long: an int in its place is another method, which does not exist.
  EXPECT_TRUE(bridge.CallStaticVoid(*vibration, "DoVibrate", {context, std::int64_t{100}, 1}));
  EXPECT_FALSE(bridge.CallStaticVoid(*vibration, "DoVibrate", {context, 100, 1}));
  EXPECT_FALSE(bridge.CallStaticVoid(*vibration, "NoSuchMethod", {}));

  auto calls = bridge.CallsOf(kVibration, "DoVibrate");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].signature, "(Landroid/content/Context;JI)V");
  EXPECT_TRUE(calls[0].answered);
  EXPECT_EQ(std::get<std::int64_t>(calls[0].args[1]), 100);
  EXPECT_EQ(std::get<std::int32_t>(calls[0].args[2]), 1);
  EXPECT_EQ(std::get<JavaObjectRef>(calls[0].args[0]), context);
  EXPECT_EQ(calls[1].signature, "(Landroid/content/Context;II)V");
  EXPECT_FALSE(calls[1].answered);
  EXPECT_EQ(bridge.Calls().size(), 3u);
  EXPECT_EQ(bridge.Lookups(), std::vector<std::string>{kVibration});
  EXPECT_EQ(bridge.AttachCount(), 1);
}

TEST(FakeJavaBridge, SupportLibraryAnswersEachResultType) {
  FakeJavaBridge bridge;
  SupportLibraryAnswers answers;
  answers.density = 480;
  answers.safeZone = std::vector<std::int32_t>{0, 80, 1080, 2300};
  answers.installedPackages = {"com.tarvel.a", "com.other.b", "com.tarvel.c"};
  answers.launchIntentExtras = "notificationId:2|source:reminder";
  HostSupportLibrary(bridge, answers);
  auto activity = bridge.CurrentActivity();
  auto context = bridge.ApplicationContext(activity);
  auto system = bridge.FindClass(kSystemInfo);
  auto app = bridge.FindClass("com.tarvel.tarvelcore.AppInfo");
  auto notifications = bridge.FindClass(kNotifications);
  ASSERT_TRUE(system && app && notifications);

  EXPECT_EQ(bridge.CallStaticInt(*system, "GetDensity", {context}), 480);
  EXPECT_EQ(bridge.CallStaticFloat(*system, "GetXDPI", {context}), 320.0f);
  EXPECT_EQ(bridge.CallStaticBool(*system, "HasNotchCutout", {activity, context}), false);
  EXPECT_EQ(bridge.CallStaticLong(*system, "GetMillisecondsSinceBoot"), 123456789);
  EXPECT_EQ(bridge.CallStaticIntArray(*system, "GetSafeZone", {activity, context, true}),
            (std::vector<std::int32_t>{0, 80, 1080, 2300}));
  EXPECT_EQ(bridge.CallStaticString(*app, "GetPackageList", {context, std::string("com.tarvel.")}),
            "com.tarvel.a,com.tarvel.c,");
  EXPECT_EQ(bridge.CallStaticString(*notifications, "GetLaunchIntentExtras", {activity}),
            "notificationId:2|source:reminder");
  // Asking for another result type is another method.
  EXPECT_FALSE(bridge.CallStaticLong(*system, "GetDensity", {context}));

  EXPECT_TRUE(bridge.CallStaticVoid(*notifications, "SendNotification",
                                    {context, activity, 1, std::string("reminders"), std::string("Fancy a few missions?"),
                                     std::string("New missions are waiting!"), 90000,
                                     std::string("notification_icon_small"), std::string(""), true}));
  auto sends = bridge.CallsOf(kNotifications, "SendNotification");
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_TRUE(sends[0].answered);
  EXPECT_EQ(std::get<std::int32_t>(sends[0].args[6]), 90000);
}

TEST(FakeJavaBridge, ScriptedFailures) {
  FakeJavaBridge bridge;
  bridge.AddClass("x.Tools")
      .Define("Throws", "()I", [](const auto&) -> JavaValue { throw JavaException("boom"); })
      .Define("NullText", "()Ljava/lang/String;", [](const auto&) { return JavaValue{}; })
      .Define("WrongType", "()I", [](const auto&) { return JavaValue{std::string("no")}; });
  auto tools = bridge.FindClass("x.Tools");
  ASSERT_TRUE(tools);
  EXPECT_FALSE(bridge.CallStaticInt(*tools, "Throws"));
  EXPECT_FALSE(bridge.CallStaticString(*tools, "NullText"));  // a null answer, no text
  EXPECT_TRUE(bridge.CallStatic(*tools, "NullText", JavaType::String, {}).has_value());
  EXPECT_FALSE(bridge.CallStaticInt(*tools, "WrongType"));
  EXPECT_FALSE(bridge.FindClass("x.Missing"));

  bridge.SetAttachSucceeds(false);
  EXPECT_FALSE(bridge.AttachCurrentThread());
  bridge.SetActivity(nullptr);
  EXPECT_FALSE(bridge.ApplicationContext(bridge.CurrentActivity()));
}

}  // namespace
