/*
 * Checks a Java bridge double that finds methods by class, name and exact JNI signature and
 * records each attempt, answered or not. Tests first define classes, by hand or through the
 * support library helper, then look one up and call it with typed arguments from which the bridge
 * derives the signature. A wrong type, an unknown name or a thrown Java exception all come back as
 * an empty result. The desktop bridge is compared at the end of the intent test, where it refuses
 * the same kinds of call.
 */
#include "engine/services/testing/FakeJavaBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/desktop/DesktopJavaBridge.h"

namespace {

using namespace engine;

constexpr const char* kSystemInfo = "com.tarvel.tarvelcore.SystemInfo";
constexpr const char* kVibration = "com.tarvel.tarvelcore.Vibration";
constexpr const char* kNotifications = "com.tarvel.tarvelcore.LocalNotifications";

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
  // A plain int turns the J in the signature into I, so (Context;II)V is looked up and not found.
  EXPECT_FALSE(bridge.CallStaticVoid(*vibration, "DoVibrate", {context, 100, 1}));
  EXPECT_FALSE(bridge.CallStaticVoid(*vibration, "NoSuchMethod", {}));

  auto calls = bridge.CallsOf(kVibration, "DoVibrate");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].signature, "(Landroid/content/Context;JI)V");
  EXPECT_TRUE(calls[0].answered);
  // std::get throws if the argument is held as another type, so these lines check the stored type
  // along with the value.
  EXPECT_EQ(std::get<std::int64_t>(calls[0].args[1]), 100);
  EXPECT_EQ(std::get<std::int32_t>(calls[0].args[2]), 1);
  EXPECT_EQ(std::get<JavaObjectRef>(calls[0].args[0]), context);
  EXPECT_EQ(calls[1].signature, "(Landroid/content/Context;II)V");
  EXPECT_FALSE(calls[1].answered);
  // The two DoVibrate calls and NoSuchMethod: a call that finds no method is recorded too, with
  // `answered` false.
  EXPECT_EQ(bridge.Calls().size(), 3u);
  // Only FindClass adds a lookup; calling through the class it returned does not.
  EXPECT_EQ(bridge.Lookups(), std::vector<std::string>{kVibration});
  EXPECT_EQ(bridge.AttachCount(), 1);
}

TEST(FakeJavaBridge, InstanceCallsConstructorsAndStaticFieldsBuildAnIntent) {
  FakeJavaBridge bridge;
  const std::string intentSig = "Landroid/content/Intent;";
  const std::string str = "Ljava/lang/String;";
  // Kept in a variable so that the result can be compared by identity, not just by class name.
  auto packageManager = std::make_shared<JavaObject>("android.content.pm.PackageManager");
  std::vector<std::string> started;
  bridge.AddClass(JavaBridge::kActivityClass)
      .DefineMethod("getPackageManager", "()Landroid/content/pm/PackageManager;",
                    [&](const JavaObjectRef&, const auto&) { return JavaValue{packageManager}; })
      .DefineMethod("startActivity", "(" + intentSig + ")V", [&](const JavaObjectRef&, const auto& args) {
        started.push_back(std::get<JavaObjectRef>(args[0])->ClassName());
        return JavaValue{};
      });
  // The constructor has no handler, so the bridge makes the object itself. putExtra returns its
  // own target, as the Android method does, and setType throws.
  bridge.AddClass("android.content.Intent")
      .DefineStaticField("ACTION_SEND", std::string("android.intent.action.SEND"))
      .DefineConstructor("(" + str + ")V")
      .DefineMethod("putExtra", "(" + str + str + ")" + intentSig,
                    [](const JavaObjectRef& self, const auto&) { return JavaValue{self}; })
      .DefineMethod("setType", "(" + str + ")" + intentSig,
                    [](const JavaObjectRef&, const auto&) -> JavaValue { throw JavaException("bad type"); });

  auto activity = bridge.CurrentActivity();
  // The signature is passed in because the result type alone says only "object"; the real method
  // returns a PackageManager.
  auto pm = bridge.CallMethod(activity, "getPackageManager", JavaType::Object, {},
                              "()Landroid/content/pm/PackageManager;");
  ASSERT_TRUE(pm);
  EXPECT_EQ(std::get<JavaObjectRef>(*pm), packageManager);
  // Without the exact signature the derived one ("()Ljava/lang/Object;") finds no method.
  EXPECT_FALSE(bridge.CallMethod(activity, "getPackageManager", JavaType::Object));

  auto intentClass = bridge.FindClass("android.content.Intent");
  ASSERT_TRUE(intentClass);
  auto action = bridge.GetStaticField(*intentClass, "ACTION_SEND", JavaType::String);
  ASSERT_TRUE(action);
  EXPECT_FALSE(bridge.GetStaticField(*intentClass, "ACTION_SEND", JavaType::Int));  // another type
  // The int derives (I)V, while only the (String)V constructor is defined.
  EXPECT_FALSE(bridge.NewObject(*intentClass, {1}, {}));                             // no such constructor
  // The value read from the static field is passed straight on; it holds a string, so
  // (Ljava/lang/String;)V is derived and found.
  JavaObjectRef intent = bridge.NewObject(*intentClass, {*action}, {});
  ASSERT_TRUE(intent);
  EXPECT_EQ(intent->ClassName(), "android.content.Intent");
  EXPECT_TRUE(bridge.CallMethod(intent, "putExtra", JavaType::Object,
                                {std::string("android.intent.extra.TEXT"), std::string("hello")},
                                "(" + str + str + ")" + intentSig));
  // The exception ends inside the bridge and the caller gets an empty result, the same as for a
  // method that does not exist.
  EXPECT_FALSE(bridge.CallMethod(intent, "setType", JavaType::Object, {std::string("text/plain")},
                                 "(" + str + ")" + intentSig));  // it threw
  // No signature is needed here: the argument's class gives Landroid/content/Intent; and the Void
  // result gives V, which is the defined one.
  EXPECT_TRUE(bridge.CallMethod(activity, "startActivity", JavaType::Void, {intent}));
  EXPECT_EQ(started, std::vector<std::string>{"android.content.Intent"});
  // A null target gives an empty result instead of a crash.
  EXPECT_FALSE(bridge.CallMethod(nullptr, "startActivity", JavaType::Void, {intent}));

  auto puts = bridge.CallsOf("android.content.Intent", "putExtra");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].target, intent);
  EXPECT_TRUE(puts[0].answered);
  // Constructors and static fields are recorded under the special names <init> and <get>FIELD.
  // Each count of two is one success and one failed attempt.
  EXPECT_EQ(bridge.CallsOf("android.content.Intent", "<init>").size(), 2u);
  EXPECT_EQ(bridge.CallsOf("android.content.Intent", "<get>ACTION_SEND").size(), 2u);

  DesktopJavaBridge desktop;
  JavaClass someClass("android.content.Intent");
  // The desktop bridge gives nothing even for an object that the fake one can call.
  EXPECT_FALSE(desktop.CallMethod(intent, "putExtra", JavaType::Object));
  EXPECT_FALSE(desktop.NewObject(someClass, {}, {}));
  EXPECT_FALSE(desktop.GetStaticField(someClass, "ACTION_SEND", JavaType::String));
}

TEST(FakeJavaBridge, SupportLibraryAnswersEachResultType) {
  FakeJavaBridge bridge;
  // Only four answers are set here; the others, such as the DPI of 320 and the missing notch, keep
  // their defaults.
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
  // The second argument is a prefix: "com.other.b" is dropped, and each match is followed by a
  // comma, the last one included.
  EXPECT_EQ(bridge.CallStaticString(*app, "GetPackageList", {context, std::string("com.tarvel.")}),
            "com.tarvel.a,com.tarvel.c,");
  EXPECT_EQ(bridge.CallStaticString(*notifications, "GetLaunchIntentExtras", {activity}),
            "notificationId:2|source:reminder");
  // Asking for another result type is another method.
  EXPECT_FALSE(bridge.CallStaticLong(*system, "GetDensity", {context}));

  // The ten arguments have to match in type as well as order. The delay-like seventh, 90000, goes
  // as an int; a 64-bit value there would derive another signature and find nothing.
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
  // Three static methods without arguments, each failing in its own way: by an exception, by a
  // null answer, and by a string where the signature promises an int.
  bridge.AddClass("x.Tools")
      .Define("Throws", "()I", [](const auto&) -> JavaValue { throw JavaException("boom"); })
      .Define("NullText", "()Ljava/lang/String;", [](const auto&) { return JavaValue{}; })
      .Define("WrongType", "()I", [](const auto&) { return JavaValue{std::string("no")}; });
  auto tools = bridge.FindClass("x.Tools");
  ASSERT_TRUE(tools);
  EXPECT_FALSE(bridge.CallStaticInt(*tools, "Throws"));
  EXPECT_FALSE(bridge.CallStaticString(*tools, "NullText"));  // a null answer, no text
  // The untyped call succeeds with an empty value, so a null answer can be told from a failed
  // call; the typed string call above gives no text for either.
  EXPECT_TRUE(bridge.CallStatic(*tools, "NullText", JavaType::String, {}).has_value());
  // The method is found and runs, but its string cannot be read as an int, so the result is empty.
  EXPECT_FALSE(bridge.CallStaticInt(*tools, "WrongType"));
  EXPECT_FALSE(bridge.FindClass("x.Missing"));

  bridge.SetAttachSucceeds(false);
  EXPECT_FALSE(bridge.AttachCurrentThread());
  bridge.SetActivity(nullptr);
  // Without an activity there is no context either, and passing the null on is allowed.
  EXPECT_FALSE(bridge.ApplicationContext(bridge.CurrentActivity()));
}

}  // namespace
