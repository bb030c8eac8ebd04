/*
 * Forwards each operation to one static Java method and supplies an engine value, a fixed default
 * or nothing when that cannot be done. Calls go through Ready, which runs the one-time lookup in
 * GetInstance and then yields the bridge only if the needed class was found. The class and
 * activity handles are shared static state, filled by GetInstance and cleared when the owning
 * component is destroyed. Methods that pass an Activity or context check those handles as well,
 * since they can be null even when the class is present.
 */
#include "game/framework/platform/JarLoader.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderWorld.h"
#include "engine/services/ServiceHub.h"
#include "game/framework/platform/ScreenFacts.h"

using engine::JavaValue;

namespace {

constexpr const char* kTag = "platform";

// Asks the current hub each time instead of caching the pointer, so outside a hub's lifetime the
// answer is null.
engine::JavaBridge* Bridge() {
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  return hub ? &hub->Java() : nullptr;
}

void Diagnostic(const std::string& line) {
  if (JarLoader::LoggingEnabled) engine::Log::Info(kTag, "JarLoader: " + line);
}

// Without the support library a toast or pulse leaves one line (none twice with logging on).
void DesktopTrace(const std::string& line) {
  if (!JarLoader::LoggingEnabled) engine::Log::Info(kTag, line);
}

// The class handle when it and the bridge are there; every call needs both.
engine::JavaBridge* Ready(const std::shared_ptr<engine::JavaClass>& javaClass) {
  // The parameter is a reference to the static handle, so the lookup made here is visible to the
  // test on the next line. Passed by value, it would still be null on the very first call.
  JarLoader::GetInstance();
  return javaClass ? Bridge() : nullptr;
}

JavaValue Text(const std::string& s) { return JavaValue{s}; }
JavaValue Obj(const engine::JavaObjectRef& o) { return JavaValue{o}; }

}  // namespace

void JarLoader::Awake() {
  // A second component removes itself and leaves the first one's handles and flags alone.
  if (s_instance && s_instance.get() != this) {
    scene().Destroy(this);
    return;
  }
  s_instance = this;
  ScriptReady = true;
}

// The handles came from this run's bridge; a later run looks them up again.
void JarLoader::OnDestroy() {
  // A duplicate destroyed by Awake also ends up here and must not clear the state of the live
  // instance.
  if (s_instance.get() != this) return;
  s_instance = nullptr;
  ScriptReady = false;
  // Without this reset GetInstance would return early in the next run and leave every handle null.
  ScriptInitialised = false;
  Activity.reset();
  ActivityContext.reset();
  AppInfoClass.reset();
  LocalNotificationsClass.reset();
  SystemInfoClass.reset();
  ToastsClass.reset();
  VibrationClass.reset();
}

void JarLoader::GetInstance() {
  if (ScriptInitialised) return;
  // Outside a run there is no scene to hold the component and no bridge: fall back this time.
  engine::Runtime* runtime = engine::Runtime::CurrentOrNull();
  // Returns before ScriptInitialised is set, so a call made too early does not use up the single
  // lookup.
  if (!runtime) return;
  // The new component registers itself in Awake; s_instance is not assigned here.
  if (!s_instance) runtime->scene().CreateObject("JarLoaderObj")->AddComponent<JarLoader>();
  // One missing handle is enough to fetch all seven again.
  bool missing = !Activity || !ActivityContext || !AppInfoClass || !LocalNotificationsClass || !SystemInfoClass ||
                 !ToastsClass || !VibrationClass;
  engine::JavaBridge* bridge = Bridge();
  if (missing && bridge) {
    // JNI calls are only valid on a thread attached to the VM, so this precedes every lookup. On
    // failure the handles stay as they are and callers take their fallbacks.
    if (!bridge->AttachCurrentThread()) {
      Diagnostic("could not attach to the Java VM, using fallbacks");
    } else {
      Activity = bridge->CurrentActivity();
      // The context is obtained from the activity, so the activity has to be fetched first.
      ActivityContext = bridge->ApplicationContext(Activity);
      AppInfoClass = bridge->FindClass(kAppInfoClass);
      LocalNotificationsClass = bridge->FindClass(kLocalNotificationsClass);
      SystemInfoClass = bridge->FindClass(kSystemInfoClass);
      ToastsClass = bridge->FindClass(kToastsClass);
      VibrationClass = bridge->FindClass(kVibrationClass);
      // The line reports on two of the five classes only; "found" says nothing about toasts,
      // vibration or notifications.
      Diagnostic(std::string("classes ") + (AppInfoClass && SystemInfoClass ? "found" : "missing"));
    }
  }
  // Whatever the outcome, the lookup is not retried.
  ScriptInitialised = true;
}

// --- Toasts and vibration -----------------------------------------------------------------------

void JarLoader::DisplayToastMessage(const std::string& inString) {
  engine::JavaBridge* bridge = Ready(ToastsClass);
  Diagnostic("toast " + inString);
  if (bridge && ActivityContext) {
    bridge->CallStaticVoid(*ToastsClass, "Show", {Obj(ActivityContext), Text(inString), 5});
    return;
  }
  // The desktop has no toasts: the text goes to the log so it is not lost.
  DesktopTrace("toast " + inString);
}

void JarLoader::CancelToastMessage() {
  // Needs no context, and without the class there is no toast to hide.
  if (engine::JavaBridge* bridge = Ready(ToastsClass)) bridge->CallStaticVoid(*ToastsClass, "Hide");
}

void JarLoader::DoHapticFeedback(int Type) {
  engine::JavaBridge* bridge = Ready(VibrationClass);
  Diagnostic("haptic " + std::to_string(Type));
  // This call passes both the activity and the context, so either one missing leads to the log
  // line below.
  if (bridge && Activity && ActivityContext) {
    bridge->CallStaticVoid(*VibrationClass, "DoHapticFeedback", {Obj(Activity), Obj(ActivityContext), Type});
    return;
  }
  DesktopTrace("haptic " + std::to_string(Type));
}

void JarLoader::DoVibration(float Miliseconds, float Strength) {
  engine::JavaBridge* bridge = Ready(VibrationClass);
  if (!bridge || !ActivityContext) return;
  // The cast drops the fraction: 40.9 ms becomes 40.
  auto duration = static_cast<std::int64_t>(Miliseconds);
  // Strength 0.2 gives 51. Strength 0 rounds to 0 and is raised to 1, and 2.0 gives 510 and is cut
  // to 255, so the amplitude stays within Android's 1 to 255.
  std::int32_t amplitude = std::clamp(engine::Mathf::RoundToInt(Strength * 255.0f), 1, 255);
  Diagnostic("vibrate " + std::to_string(duration) + " ms at " + std::to_string(amplitude));
  bridge->CallStaticVoid(*VibrationClass, "DoVibrate", {Obj(ActivityContext), duration, amplitude});
}

void JarLoader::StopVibration() {
  if (engine::JavaBridge* bridge = Ready(VibrationClass)) bridge->CallStaticVoid(*VibrationClass, "StopVibrate");
}

// --- Display ------------------------------------------------------------------------------------

int JarLoader::GetDensity() {
  engine::JavaBridge* bridge = Ready(SystemInfoClass);
  if (bridge && ActivityContext) {
    // An empty result means the call gave no value, and the engine's dpi is used. Any value that
    // does arrive is returned unchecked, zero included.
    if (auto v = bridge->CallStaticInt(*SystemInfoClass, "GetDensity", {Obj(ActivityContext)})) return *v;
  }
  return engine::Mathf::RoundToInt(ScreenFacts::dpi());
}

float JarLoader::GetXDPI() {
  engine::JavaBridge* bridge = Ready(SystemInfoClass);
  if (bridge && ActivityContext) {
    if (auto v = bridge->CallStaticFloat(*SystemInfoClass, "GetXDPI", {Obj(ActivityContext)})) return *v;
  }
  // Rounded to a whole number before the conversion back to float, so 95.6 is reported as 96.
  return static_cast<float>(engine::Mathf::RoundToInt(ScreenFacts::dpi()));
}

float JarLoader::GetYDPI() {
  engine::JavaBridge* bridge = Ready(SystemInfoClass);
  if (bridge && ActivityContext) {
    if (auto v = bridge->CallStaticFloat(*SystemInfoClass, "GetYDPI", {Obj(ActivityContext)})) return *v;
  }
  return static_cast<float>(engine::Mathf::RoundToInt(ScreenFacts::dpi()));
}

int JarLoader::GetScreenWidth() {
  engine::JavaBridge* bridge = Ready(SystemInfoClass);
  if (bridge && Activity && ActivityContext) {
    auto v = bridge->CallStaticInt(*SystemInfoClass, "GetWidth", {Obj(Activity), Obj(ActivityContext)});
    // Unlike the density calls, an answer of zero or less is refused here, so the engine's width
    // replaces it.
    if (v && *v > 0) return *v;
  }
  return engine::Screen::width();
}

int JarLoader::GetScreenHeight() {
  engine::JavaBridge* bridge = Ready(SystemInfoClass);
  if (bridge && Activity && ActivityContext) {
    auto v = bridge->CallStaticInt(*SystemInfoClass, "GetHeight", {Obj(Activity), Obj(ActivityContext)});
    // The same test as for the width; each dimension falls back on its own.
    if (v && *v > 0) return *v;
  }
  return engine::Screen::height();
}

engine::Rect JarLoader::GetScreenSafeArea(bool alsoAvoidNavigationArea) {
  engine::JavaBridge* bridge = Ready(SystemInfoClass);
  if (bridge && Activity && ActivityContext) {
    auto zone = bridge->CallStaticIntArray(*SystemInfoClass, "GetSafeZone",
                                           {Obj(Activity), Obj(ActivityContext), alsoAvoidNavigationArea});
    // The array holds left, top, right and bottom edges, while Rect wants a size, so the near
    // edges are subtracted. For example {0, 80, 1080, 2300} becomes x 0, y 80, width 1080, height
    // 2220. Any other length is rejected before it is indexed.
    if (zone && zone->size() == 4) {
      const std::vector<std::int32_t>& z = *zone;
      engine::Rect area(static_cast<float>(z[0]), static_cast<float>(z[1]), static_cast<float>(z[2] - z[0]),
                        static_cast<float>(z[3] - z[1]));
      // Four zeros count as no answer and fall through to the engine's area.
      if (area.x != 0 || area.y != 0 || area.width != 0 || area.height != 0) return area;
    }
    Diagnostic("safe zone unusable, using the engine's");
  }
  return ScreenFacts::safeArea();
}

bool JarLoader::DeviceHasNotch() {
  engine::JavaBridge* bridge = Ready(SystemInfoClass);
  if (bridge && Activity && ActivityContext) {
    auto v = bridge->CallStaticBool(*SystemInfoClass, "HasNotchCutout", {Obj(Activity), Obj(ActivityContext)});
    // Only a Java "true" settles the matter; "false" or no answer still goes on to the geometry
    // test below.
    if (v && *v) return true;
  }
  engine::Rect area = ScreenFacts::safeArea();
  // Any inset from a screen edge counts as a notch. On a 1080 by 2400 screen, an area of 1080 by
  // 2320 at the origin has yMax 2320, below 2400, so the result is true.
  return area.x > 0 || area.y > 0 || area.xMax() < static_cast<float>(engine::Screen::width()) ||
         area.yMax() < static_cast<float>(engine::Screen::height());
}

void JarLoader::OpenSettingApp() {
  engine::JavaBridge* bridge = Ready(SystemInfoClass);
  // There is no fallback: without the Java side the call does nothing.
  if (bridge && Activity && ActivityContext)
    bridge->CallStaticVoid(*SystemInfoClass, "OpenSettingsApp", {Obj(Activity), Obj(ActivityContext)});
}

// --- Device and app -----------------------------------------------------------------------------

namespace {

// Shared by the boot-time and memory queries, whose Java methods take no arguments and so need no
// context. It returns -1 when the class, the bridge or the answer is missing; callers should test
// for that before doing arithmetic.
std::int64_t SystemLong(const char* method) {
  engine::JavaBridge* bridge = Ready(JarLoader::SystemInfoClass);
  if (bridge) {
    if (auto v = bridge->CallStaticLong(*JarLoader::SystemInfoClass, method)) return *v;
  }
  return -1;
}

}  // namespace

std::int64_t JarLoader::GetMillisecondsSinceBoot() { return SystemLong("GetMillisecondsSinceBoot"); }

std::int64_t JarLoader::GetAppInstallTimestamp() {
  engine::JavaBridge* bridge = Ready(AppInfoClass);
  if (bridge && ActivityContext) {
    if (auto v = bridge->CallStaticLong(*AppInfoClass, "GetInstallTimestamp", {Obj(ActivityContext)})) return *v;
  }
  // Uses the same -1 marker as SystemLong, but has its own body because this Java method needs the
  // context.
  return -1;
}

std::string JarLoader::GetSelfPackageName() {
  engine::JavaBridge* bridge = Ready(AppInfoClass);
  if (bridge && ActivityContext) {
    if (auto v = bridge->CallStaticString(*AppInfoClass, "GetSelfPackageName", {Obj(ActivityContext)})) return *v;
  }
  // A placeholder, not a package name; compare against it before using the result as an
  // identifier.
  return "Unknown";
}

std::string JarLoader::GetPackageList(const std::string& searchString) {
  engine::JavaBridge* bridge = Ready(AppInfoClass);
  if (bridge && ActivityContext) {
    if (auto v = bridge->CallStaticString(*AppInfoClass, "GetPackageList", {Obj(ActivityContext), Text(searchString)}))
      return *v;
  }
  // Callers cannot tell this fallback from an empty reply by the Java method.
  return "";
}

std::int64_t JarLoader::GetAvailableMemory() { return SystemLong("GetAvailableMemory"); }
std::int64_t JarLoader::GetUsedMemory() { return SystemLong("GetUsedMemory"); }
std::int64_t JarLoader::GetTotalMemory() { return SystemLong("GetTotalMemory"); }
std::int64_t JarLoader::GetMaxMemory() { return SystemLong("GetMaxMemory"); }
std::int64_t JarLoader::GetFreeMemory() { return SystemLong("GetFreeMemory"); }

// --- Local notifications ------------------------------------------------------------------------

void JarLoader::CreateNotificationGroup(const std::string& groupId, const std::string& groupName) {
  engine::JavaBridge* bridge = Ready(LocalNotificationsClass);
  if (bridge && ActivityContext)
    bridge->CallStaticVoid(*LocalNotificationsClass, "CreateNotificationGroup",
                           {Obj(ActivityContext), Text(groupId), Text(groupName)});
}

// Android expects a channel's group to exist before the channel refers to it, so call
// CreateNotificationGroup first; nothing here enforces the order.
void JarLoader::CreateNotificationChannel(const std::string& channelId, const std::string& groupId,
                                          const std::string& channelName, const std::string& channelDescription,
                                          bool showOnStatusBar, bool playSound, bool showHeadsUp) {
  engine::JavaBridge* bridge = Ready(LocalNotificationsClass);
  if (bridge && ActivityContext)
    bridge->CallStaticVoid(*LocalNotificationsClass, "CreateNotificationChannel",
                           {Obj(ActivityContext), Text(channelId), Text(groupId), Text(channelName),
                            Text(channelDescription), showOnStatusBar, playSound, showHeadsUp});
}

void JarLoader::SendNotification(int notificationId, const std::string& channelId, const std::string& msgTitle,
                                 const std::string& msgBody, int sendAfterSeconds, const std::string& smallIconName,
                                 const std::string& largeIconName, bool dismissAfterTapped) {
  engine::JavaBridge* bridge = Ready(LocalNotificationsClass);
  Diagnostic("notification " + std::to_string(notificationId) + " in " + std::to_string(sendAfterSeconds) + " s");
  // The arguments are positional, and the context comes before the activity here, the reverse of
  // the SystemInfo calls. Swapping them would hand the Java method the wrong objects.
  if (bridge && Activity && ActivityContext)
    bridge->CallStaticVoid(*LocalNotificationsClass, "SendNotification",
                           {Obj(ActivityContext), Obj(Activity), notificationId, Text(channelId), Text(msgTitle),
                            Text(msgBody), sendAfterSeconds, Text(smallIconName), Text(largeIconName),
                            dismissAfterTapped});
}

void JarLoader::CancelNotification(int notificationId) {
  engine::JavaBridge* bridge = Ready(LocalNotificationsClass);
  // Keeps the context-first order of SendNotification, and takes the same kind of id.
  if (bridge && Activity && ActivityContext)
    bridge->CallStaticVoid(*LocalNotificationsClass, "CancelNotification",
                           {Obj(ActivityContext), Obj(Activity), notificationId});
}

std::string JarLoader::GetLaunchIntentExtras() {
  engine::JavaBridge* bridge = Ready(LocalNotificationsClass);
  // Only the activity is passed, so a missing application context does not block this query.
  if (bridge && Activity) {
    if (auto v = bridge->CallStaticString(*LocalNotificationsClass, "GetLaunchIntentExtras", {Obj(Activity)}))
      return *v;
  }
  return "";
}
