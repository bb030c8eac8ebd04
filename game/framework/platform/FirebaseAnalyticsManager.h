#pragma once
// FirebaseAnalyticsManager: the one way the game reports analytics events, screen views, user
// properties and crash-log lines. Every name and text value is normalised (FixFormatting) and
// every call waits in FirebaseManager's queue until the service is ready.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/services/AnalyticsService.h"

class FirebaseAnalyticsManager : public engine::Behaviour {
  ENGINE_COMPONENT(FirebaseAnalyticsManager)

 public:
  enum class FormatType { EventName = 0, EventParameterName = 1, EventParameterValue = 2, UserPropertyName = 3,
                          UserPropertyValue = 4 };

  FirebaseAnalyticsManager() = default;

  /// Spaces and brackets become "_", ASCII letters lower-case, dots "_" in names, then the
  /// type's length limit (in UTF-16 units, never splitting a character).
  static std::string FixFormatting(std::string_view text, FormatType type);
  /// Characters kept by FixFormatting for the type.
  static int LengthLimit(FormatType type);
  /// Names the service keeps for itself; dropped in debug mode.
  static bool IsReservedName(std::string_view name);

  // --- Events -----------------------------------------------------------------------------------
  /// One event named by the category with one parameter named by the label.
  static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, const std::string& eventValue);
  static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, const char* eventValue);
  static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, int eventValue);
  static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, float eventValue);
  static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, std::int64_t eventValue);
  static void LogEvent(const std::string& eventCategory, const std::vector<engine::AnalyticsParameter>& eventParameters);
  static void LogEvent(const std::string& eventName);
  /// Obsolete: sends nothing and says so.
  static void LogEvent(const std::string& eventCategory, const std::string& eventValue);
  /// The service's screen-view event.
  static void LogScreen(const std::string& screenName);

  // --- Crash log ----------------------------------------------------------------------------------
  /// One crash-log line, unformatted.
  static void LogError(const std::string& errorMessage);
  /// A non-fatal exception report.
  static void LogException(const std::string& exceptionMessage);

  // --- User ---------------------------------------------------------------------------------------
  /// An analytics user property and a crash-report key of the same name and value.
  static void SetUserProperty(const std::string& name, const std::string& value);
  static void SetUserId(const std::string& userId);
  static void SetAnalyticsEnabled(bool wantEnabled);
  static void SetCrashlyticsEnabled(bool wantEnabled);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class FirebaseManager;
  static void LogEventValue(const std::string& eventCategory, const std::string& eventLabel,
                            engine::AnalyticsValue value, const std::string& trace);
  /// The send steps, also used by the ready handler, which must not wait behind the queue.
  static void SendEvent(const std::string& name, const std::vector<engine::AnalyticsParameter>& parameters);
  static void SendUserId(const std::string& userId);
  void OnInitialised();
};
