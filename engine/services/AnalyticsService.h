#pragma once
// The mobile analytics, crash-log and push-messaging service, as the game's analytics wrappers
// use it: an asynchronous dependency check that says whether the service can run, events with
// parameters, user properties and the user id, crash-log lines, non-fatal exception reports and
// crash-report keys, the installation id, push topics and the token and message callbacks.
//
// Threads: the dependency check, the installation id, topic completions and the token and message
// callbacks arrive on a thread of the service's own; receivers hand their work to the main-thread
// dispatcher. Every other call is made on the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};

/// The member's name: "Available", "UnavailableMissing", ...
std::string_view DependencyStatusName(DependencyStatus status);

enum class ServiceLogLevel { Verbose, Debug, Info, Warning, Error, Assert };

/// A parameter or property value: text, integer or floating point.
using AnalyticsValue = std::variant<std::string, std::int64_t, double>;

struct AnalyticsParameter {
  std::string name;
  AnalyticsValue value;
  bool operator==(const AnalyticsParameter&) const = default;
};

/// How an asynchronous task of the service ended.
enum class TaskStatus { Completed, Canceled, Faulted };

struct TaskOutcome {
  TaskStatus status = TaskStatus::Completed;
  std::string errorMessage;  ///< when faulted
};

struct PushMessage {
  std::string from;  ///< the sender
  std::string messageId;
  std::map<std::string, std::string> data;
  bool notificationOpened = false;
};

class AnalyticsService {
 public:
  using DependencyCallback = std::function<void(DependencyStatus)>;
  using TaskCallback = std::function<void(const TaskOutcome&)>;
  /// The id on success; the outcome says why not otherwise.
  using InstallationIdCallback = std::function<void(const TaskOutcome&, const std::string& id)>;
  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const PushMessage&)>;

  /// The service's own event and parameter names.
  static constexpr std::string_view kEventAppOpen = "app_open";
  static constexpr std::string_view kEventScreenView = "screen_view";
  static constexpr std::string_view kParameterScreenName = "screen_name";

  virtual ~AnalyticsService() = default;

  // --- Start-up -------------------------------------------------------------------------------
  virtual void SetLogLevel(ServiceLogLevel level) = 0;
  /// Starts the dependency check; its answer arrives once, on the service's thread. Returns the
  /// reason when the check cannot even start (then no answer follows).
  virtual std::optional<std::string> CheckAndFixDependencies(DependencyCallback onDone) = 0;

  // --- Analytics ------------------------------------------------------------------------------
  virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
  virtual void SetUserId(std::string_view userId) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;

  // --- Crash log ------------------------------------------------------------------------------
  virtual void CrashLog(std::string_view message) = 0;
  /// A non-fatal exception report.
  virtual void CrashRecordException(std::string_view message) = 0;
  virtual void CrashSetCustomKey(std::string_view key, std::string_view value) = 0;
  virtual void CrashSetUserId(std::string_view userId) = 0;
  virtual void SetCrashCollectionEnabled(bool enabled) = 0;

  // --- Installations --------------------------------------------------------------------------
  /// False when the installations part of the service is missing.
  virtual bool HasInstallations() const = 0;
  /// Asks for the installation id; the answer arrives on the service's thread. Returns the
  /// reason when asking fails at once (then no answer follows).
  virtual std::optional<std::string> GetInstallationId(InstallationIdCallback onDone) = 0;

  // --- Push messaging -------------------------------------------------------------------------
  virtual void SubscribeTopic(std::string_view topic, TaskCallback onDone) = 0;
  virtual void UnsubscribeTopic(std::string_view topic, TaskCallback onDone) = 0;
  /// One handler each; setting replaces.
  virtual void SetTokenReceivedHandler(TokenHandler handler) = 0;
  virtual void SetMessageReceivedHandler(MessageHandler handler) = 0;

  /// Advances the service by real seconds (the service hub calls it every frame).
  virtual void Pump(double realSeconds) { (void)realSeconds; }
};

}  // namespace engine
