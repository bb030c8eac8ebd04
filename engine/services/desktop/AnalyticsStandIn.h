#pragma once
// The desktop analytics, crash-log and push service, a scriptable stand-in. Answers come later
// and on the stand-in's worker thread, as on a device; their latency is pumped time. Everything
// the game sends is recorded in order and, with a data folder, appended as one JSON object per
// line to a file there, so a desktop run leaves a readable trail. Push tokens are handed to the
// game only: they are neither written to the file nor logged.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/AnalyticsService.h"
#include "engine/services/desktop/ServiceScheduler.h"

namespace engine {

class DataFolder;

/// One thing the game sent.
struct AnalyticsRecord {
  enum class Kind {
    Event,
    UserProperty,
    UserId,
    AnalyticsEnabled,
    CrashLog,
    Exception,
    CrashKey,
    CrashUserId,
    CrashEnabled,
    Subscribe,
    Unsubscribe,
    LogLevel,
  };
  Kind kind = Kind::Event;
  std::string name;   ///< event, property, key or topic name
  std::string value;  ///< property value, user id, crash line, "true"/"false", log level
  std::vector<AnalyticsParameter> parameters;  ///< events
};

std::string_view AnalyticsRecordKindName(AnalyticsRecord::Kind kind);

class AnalyticsStandIn : public AnalyticsService {
 public:
  static constexpr const char* kDefaultFileName = "analytics.jsonl";

  /// `folder` may be null (nothing is written); it must outlive the stand-in.
  explicit AnalyticsStandIn(MainThreadDispatcher& dispatcher, DataFolder* folder = nullptr,
                            std::string fileName = kDefaultFileName);
  ~AnalyticsStandIn() override;
  AnalyticsStandIn(const AnalyticsStandIn&) = delete;
  AnalyticsStandIn& operator=(const AnalyticsStandIn&) = delete;

  // See: AnalyticsService
  void SetLogLevel(ServiceLogLevel level) override;
  std::optional<std::string> CheckAndFixDependencies(DependencyCallback onDone) override;
  void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  void SetUserId(std::string_view userId) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  void CrashLog(std::string_view message) override;
  void CrashRecordException(std::string_view message) override;
  void CrashSetCustomKey(std::string_view key, std::string_view value) override;
  void CrashSetUserId(std::string_view userId) override;
  void SetCrashCollectionEnabled(bool enabled) override;
  bool HasInstallations() const override;
  std::optional<std::string> GetInstallationId(InstallationIdCallback onDone) override;
  void SubscribeTopic(std::string_view topic, TaskCallback onDone) override;
  void UnsubscribeTopic(std::string_view topic, TaskCallback onDone) override;
  void SetTokenReceivedHandler(TokenHandler handler) override;
  void SetMessageReceivedHandler(MessageHandler handler) override;
  void Pump(double realSeconds) override { m_scheduler.Pump(realSeconds); }

  // --- Scripting ------------------------------------------------------------------------------
  /// The check's answer and latency; `silent` never answers.
  void ScriptDependencies(DependencyStatus status, double latencySeconds = 0.1, bool silent = false);
  /// The check cannot start, with this reason (empty: it starts).
  void ScriptDependencyStartError(std::optional<std::string> error);
  /// Installations missing, an id, or asking fails (at once with `startError`, or later with
  /// a faulted task).
  void ScriptInstallations(bool present);
  void ScriptInstallationId(std::string id, double latencySeconds = 0.1);
  void ScriptInstallationIdFailure(std::optional<std::string> startError, TaskOutcome later = {TaskStatus::Faulted, ""});
  /// How topic tasks end; per topic, else the default (completed).
  void ScriptTopic(const std::string& topic, TaskOutcome outcome);
  void ScriptDefaultTopic(TaskOutcome outcome);
  void ScriptTopicLatency(double seconds);
  /// The token handed to the token handler this long after dependencies are available;
  /// empty for none.
  void ScriptToken(std::optional<std::string> token, double afterAvailableSeconds = 0.1);
  /// Delivers a token or a push message now (on the worker).
  void DeliverToken(const std::string& token);
  void DeliverMessage(const PushMessage& message);
  void SetWorkerInline(bool on) { m_scheduler.SetWorkerInline(on); }
  bool WaitIdle() { return m_scheduler.WaitIdle(); }

  // --- Records --------------------------------------------------------------------------------
  std::vector<AnalyticsRecord> Records() const;
  /// The events only, in order.
  std::vector<AnalyticsRecord> Events() const;
  std::optional<std::string> UserProperty(const std::string& name) const;
  std::optional<std::string> UserId() const;
  /// The id the stand-in hands out: scripted, or made once and kept in the data folder.
  std::string InstallationId() const;

 private:
  struct State;
  void Record(AnalyticsRecord record);
  void Topic(bool subscribe, std::string_view topic, TaskCallback onDone);

  std::unique_ptr<State> m_state;
  ServiceScheduler m_scheduler;  // last: its worker stops first
};

}  // namespace engine
