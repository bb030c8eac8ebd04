#pragma once
// JarLoader: the game's door to the maker's Android support library. Every operation is static,
// looks the library's classes up once on first use through the engine's Java bridge and calls
// one static Java method; where the classes are missing (any desktop run, or a failed lookup)
// it answers with a fallback taken from the engine instead. No operation fails to its caller.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/services/JavaBridge.h"

class JarLoader : public engine::Behaviour {
  ENGINE_COMPONENT(JarLoader)

 public:
  static constexpr const char* kAppInfoClass = "com.tarvel.tarvelcore.AppInfo";
  static constexpr const char* kLocalNotificationsClass = "com.tarvel.tarvelcore.LocalNotifications";
  static constexpr const char* kSystemInfoClass = "com.tarvel.tarvelcore.SystemInfo";
  static constexpr const char* kToastsClass = "com.tarvel.tarvelcore.Toasts";
  static constexpr const char* kVibrationClass = "com.tarvel.tarvelcore.Vibration";

  /// Diagnostic lines of every operation in the engine log.
  static inline bool LoggingEnabled = false;
  /// A JarLoader component exists.
  static inline bool ScriptReady = false;
  /// The lookup has been done (it is never retried).
  static inline bool ScriptInitialised = false;
  static inline engine::JavaObjectRef Activity;
  static inline engine::JavaObjectRef ActivityContext;
  static inline std::shared_ptr<engine::JavaClass> AppInfoClass;
  static inline std::shared_ptr<engine::JavaClass> LocalNotificationsClass;
  static inline std::shared_ptr<engine::JavaClass> SystemInfoClass;
  static inline std::shared_ptr<engine::JavaClass> ToastsClass;
  static inline std::shared_ptr<engine::JavaClass> VibrationClass;

  JarLoader() = default;

  /// First use: makes the "JarLoaderObj" object when no component exists and looks the
  /// classes up once. Every operation runs it first.
  static void GetInstance();

  // --- Toasts and vibration ---------------------------------------------------------------------
  static void DisplayToastMessage(const std::string& inString);
  static void CancelToastMessage();
  static void DoHapticFeedback(int Type);
  /// `Strength` 0 to 1 becomes an amplitude of 1 to 255.
  static void DoVibration(float Miliseconds, float Strength);
  static void StopVibration();

  // --- Display ----------------------------------------------------------------------------------
  static int GetDensity();
  static float GetXDPI();
  static float GetYDPI();
  static int GetScreenWidth();
  static int GetScreenHeight();
  /// Pixels: x = left, y = top, width and height.
  static engine::Rect GetScreenSafeArea(bool alsoAvoidNavigationArea);
  static bool DeviceHasNotch();
  static void OpenSettingApp();

  // --- Device and app ---------------------------------------------------------------------------
  static std::int64_t GetMillisecondsSinceBoot();
  static std::int64_t GetAppInstallTimestamp();
  static std::string GetSelfPackageName();
  /// Installed package names starting with `searchString`, each followed by a comma.
  static std::string GetPackageList(const std::string& searchString);
  static std::int64_t GetAvailableMemory();
  static std::int64_t GetUsedMemory();
  static std::int64_t GetTotalMemory();
  static std::int64_t GetMaxMemory();
  static std::int64_t GetFreeMemory();

  // --- Local notifications ----------------------------------------------------------------------
  static void CreateNotificationGroup(const std::string& groupId, const std::string& groupName);
  static void CreateNotificationChannel(const std::string& channelId, const std::string& groupId,
                                        const std::string& channelName, const std::string& channelDescription,
                                        bool showOnStatusBar, bool playSound, bool showHeadsUp);
  static void SendNotification(int notificationId, const std::string& channelId, const std::string& msgTitle,
                               const std::string& msgBody, int sendAfterSeconds, const std::string& smallIconName,
                               const std::string& largeIconName, bool dismissAfterTapped);
  static void CancelNotification(int notificationId);
  /// "key:value" pairs joined by "|".
  static std::string GetLaunchIntentExtras();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<JarLoader> s_instance;
};

inline engine::Ref<JarLoader> JarLoader::s_instance;
