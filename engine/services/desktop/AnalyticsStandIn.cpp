/*
 * Plays an analytics, crash-log and push service on the desktop. Calls that send data go through
 * Record, which keeps them in memory and, given a folder, in a file. Calls that expect an answer
 * copy the scripted result, schedule a job in pumped time, and that job hands the callback to the
 * worker. The Script methods change what later calls copy. One mutex guards the shared State, and
 * it is released before a handler or callback runs and before another method that locks it is
 * called.
 */
#include "engine/services/desktop/AnalyticsStandIn.h"

#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"

namespace engine {
namespace {

constexpr const char* kInstallationIdFile = "installation_id";

// Installation ids look like the service's: 22 characters of the URL-safe Base64 alphabet.
std::string NewInstallationId() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::random_device device;
  // Both bounds are inclusive, so 0 to 63 covers the 64 characters and never reaches the array's
  // closing null.
  std::uniform_int_distribution<int> pick(0, 63);
  std::string id;
  for (int i = 0; i < 22; ++i) id += kAlphabet[pick(device)];
  return id;
}

bool IsInstallationId(const std::string& text) {
  // Applied to text read back from disk: 22 characters followed by a newline count as 23 and are
  // refused.
  if (text.size() != 22) return false;
  for (char c : text) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string_view LogLevelText(ServiceLogLevel level) {
  switch (level) {
    case ServiceLogLevel::Verbose: return "Verbose";
    case ServiceLogLevel::Debug: return "Debug";
    case ServiceLogLevel::Info: return "Info";
    case ServiceLogLevel::Warning: return "Warning";
    case ServiceLogLevel::Error: return "Error";
    case ServiceLogLevel::Assert: return "Assert";
  }
  return "Info";
}

// Keeps the number's type in the file: the integer 3 is written as 3, the double 3.0 as 3.0.
// Whatever is neither string nor integer is read as a double, and std::get throws if it holds
// another type.
nlohmann::json ToJson(const AnalyticsValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
  return std::get<double>(value);
}

}  // namespace

std::string_view AnalyticsRecordKindName(AnalyticsRecord::Kind kind) {
  using Kind = AnalyticsRecord::Kind;
  switch (kind) {
    case Kind::Event: return "event";
    case Kind::UserProperty: return "user_property";
    case Kind::UserId: return "user_id";
    case Kind::AnalyticsEnabled: return "analytics_enabled";
    case Kind::CrashLog: return "crash_log";
    case Kind::Exception: return "exception";
    case Kind::CrashKey: return "crash_key";
    case Kind::CrashUserId: return "crash_user_id";
    case Kind::CrashEnabled: return "crash_enabled";
    case Kind::Subscribe: return "subscribe";
    case Kind::Unsubscribe: return "unsubscribe";
    case Kind::LogLevel: return "log_level";
  }
  return "event";
}

// Methods reach this through a unique_ptr, whose constness does not pass to its target, so the
// const InstallationId can still store the id it makes.
struct AnalyticsStandIn::State {
  mutable std::mutex mutex;
  DataFolder* folder = nullptr;
  std::string fileName;
  bool folderChecked = false;

  DependencyStatus dependencyStatus = DependencyStatus::Available;
  double dependencyLatency = 0.1;
  bool dependencySilent = false;
  std::optional<std::string> dependencyStartError;

  bool installationsPresent = true;
  std::optional<std::string> installationId;  // made on first use unless scripted
  double installationLatency = 0.1;
  std::optional<std::string> installationStartError;
  std::optional<TaskOutcome> installationFailure;

  std::map<std::string, TaskOutcome> topics;
  TaskOutcome defaultTopic;
  double topicLatency = 0.1;

  std::optional<std::string> token;
  // Counted from the moment the dependency answer runs, not from the call that asked for it.
  double tokenDelay = 0.1;
  TokenHandler onToken;
  MessageHandler onMessage;

  std::vector<AnalyticsRecord> records;
  std::map<std::string, std::string> userProperties;
  std::optional<std::string> userId;
};

// The default token is new for each object and, unlike the installation id, is not saved: 22
// random characters plus the suffix give 31.
AnalyticsStandIn::AnalyticsStandIn(MainThreadDispatcher& dispatcher, DataFolder* folder, std::string fileName)
    : m_state(std::make_unique<State>()), m_scheduler(dispatcher, "analytics") {
  m_state->folder = folder;
  m_state->fileName = std::move(fileName);
  m_state->token = NewInstallationId() + ":stand-in";
}

// Jobs hold a raw this pointer, so the worker is stopped while the state and its mutex still
// exist.
AnalyticsStandIn::~AnalyticsStandIn() { m_scheduler.StopWorker(); }

void AnalyticsStandIn::Record(AnalyticsRecord record) {
  // Held across the file write too, so lines from several threads do not mix and keep the order of
  // the records in memory.
  std::lock_guard lock(m_state->mutex);
  if (m_state->folder) {
    nlohmann::json line = {{"type", AnalyticsRecordKindName(record.kind)}};
    if (!record.name.empty()) line["name"] = record.name;
    if (record.kind == AnalyticsRecord::Kind::Event) {
      nlohmann::json params = nlohmann::json::object();
      // Parameters become keys of one object: if a name occurs twice, the file keeps the last
      // value while the record in memory keeps both.
      for (const AnalyticsParameter& p : record.parameters) params[p.name] = ToJson(p.value);
      line["params"] = std::move(params);
    } else if (!record.value.empty()) {
      line["value"] = record.value;
    }
    if (!m_state->folderChecked) {
      m_state->folderChecked = true;
      m_state->folder->EnsureExists();
    }
    // Appending keeps the trail cheap; the data folder guards the name.
    std::string path = m_state->folder->PathOf(m_state->fileName);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (out) {
      // Indent -1 keeps the object on one line, and newlines inside text are escaped. The replace
      // handler swaps invalid UTF-8 for a replacement character; the default handler would throw,
      // and the record would never reach the list below.
      out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
      Log::Warning("services", "analytics: cannot append to " + m_state->fileName);
    }
  }
  m_state->records.push_back(std::move(record));
}

void AnalyticsStandIn::SetLogLevel(ServiceLogLevel level) {
  Record({AnalyticsRecord::Kind::LogLevel, "", std::string(LogLevelText(level)), {}});
}

// A returned text means the check did not start and onDone will not be called; nullopt means it
// was accepted. The status is fixed at the call, so scripting a new one affects later checks only.
std::optional<std::string> AnalyticsStandIn::CheckAndFixDependencies(DependencyCallback onDone) {
  DependencyStatus status;
  double latency;
  bool silent;
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->dependencyStartError) return m_state->dependencyStartError;
    status = m_state->dependencyStatus;
    latency = m_state->dependencyLatency;
    silent = m_state->dependencySilent;
  }
  // The caller sees a normal start, but no job is scheduled, so neither the answer nor the token
  // that follows it comes.
  if (silent) return std::nullopt;
  m_scheduler.Schedule(latency, [this, status, onDone = std::move(onDone)] {
    m_scheduler.Deliver(DeliverOn::Worker, [onDone, status] {
      if (onDone) onDone(status);
    });
    if (status != DependencyStatus::Available) return;
    std::optional<std::string> token;
    double delay;
    {
      // Read when the answer runs, so a token scripted after the check began still counts.
      std::lock_guard lock(m_state->mutex);
      token = m_state->token;
      delay = m_state->tokenDelay;
    }
    // The delay starts at the current clock: if one Pump jumps from 0 to 1.0, an answer due at 0.1
    // runs there, and a token with delay 0.1 is due at 1.1 and waits for a later Pump.
    if (token) m_scheduler.Schedule(delay, [this, token = *token] { DeliverToken(token); });
  });
  return std::nullopt;
}

void AnalyticsStandIn::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
  Record({AnalyticsRecord::Kind::Event, std::string(name), "", parameters});
}

void AnalyticsStandIn::SetUserProperty(std::string_view name, std::string_view value) {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->userProperties[std::string(name)] = std::string(value);
  }
  // Record takes the same non-recursive mutex, so the block above has to release it first.
  Record({AnalyticsRecord::Kind::UserProperty, std::string(name), std::string(value), {}});
}

void AnalyticsStandIn::SetUserId(std::string_view userId) {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->userId = std::string(userId);
  }
  Record({AnalyticsRecord::Kind::UserId, "", std::string(userId), {}});
}

void AnalyticsStandIn::SetAnalyticsCollectionEnabled(bool enabled) {
  Record({AnalyticsRecord::Kind::AnalyticsEnabled, "", enabled ? "true" : "false", {}});
}

void AnalyticsStandIn::CrashLog(std::string_view message) {
  Record({AnalyticsRecord::Kind::CrashLog, "", std::string(message), {}});
}

void AnalyticsStandIn::CrashRecordException(std::string_view message) {
  Record({AnalyticsRecord::Kind::Exception, "", std::string(message), {}});
}

void AnalyticsStandIn::CrashSetCustomKey(std::string_view key, std::string_view value) {
  Record({AnalyticsRecord::Kind::CrashKey, std::string(key), std::string(value), {}});
}

void AnalyticsStandIn::CrashSetUserId(std::string_view userId) {
  Record({AnalyticsRecord::Kind::CrashUserId, "", std::string(userId), {}});
}

void AnalyticsStandIn::SetCrashCollectionEnabled(bool enabled) {
  Record({AnalyticsRecord::Kind::CrashEnabled, "", enabled ? "true" : "false", {}});
}

bool AnalyticsStandIn::HasInstallations() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->installationsPresent;
}

// Looks in memory first, then in the folder, and makes a new id last. The lock stays held
// throughout, so two threads asking at once get the same id.
std::string AnalyticsStandIn::InstallationId() const {
  std::lock_guard lock(m_state->mutex);
  if (m_state->installationId) return *m_state->installationId;
  // One id per installation: kept in the data folder when there is one.
  std::string id;
  if (m_state->folder) {
    // A stored text of the wrong form counts as missing, and the id made below replaces it.
    if (auto stored = m_state->folder->ReadText(kInstallationIdFile); stored && IsInstallationId(*stored)) id = *stored;
  }
  if (id.empty()) {
    id = NewInstallationId();
    if (m_state->folder && m_state->folder->EnsureExists()) m_state->folder->WriteText(kInstallationIdFile, id);
  }
  m_state->installationId = id;
  return id;
}

std::optional<std::string> AnalyticsStandIn::GetInstallationId(InstallationIdCallback onDone) {
  std::optional<TaskOutcome> failure;
  double latency;
  {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->installationsPresent) return std::string("installations are not available");
    if (m_state->installationStartError) return m_state->installationStartError;
    failure = m_state->installationFailure;
    latency = m_state->installationLatency;
  }
  // InstallationId locks the mutex itself, so it is called after the block. With a failure
  // scripted it is skipped, so that request neither makes nor saves an id.
  std::string id = failure ? std::string() : InstallationId();
  m_scheduler.Schedule(latency, [this, failure, id, onDone = std::move(onDone)] {
    m_scheduler.Deliver(DeliverOn::Worker, [onDone, failure, id] {
      if (onDone) onDone(failure ? *failure : TaskOutcome{}, id);
    });
  });
  return std::nullopt;
}

void AnalyticsStandIn::SubscribeTopic(std::string_view topic, TaskCallback onDone) {
  Topic(true, topic, std::move(onDone));
}

void AnalyticsStandIn::UnsubscribeTopic(std::string_view topic, TaskCallback onDone) {
  Topic(false, topic, std::move(onDone));
}

// The request is recorded before its outcome is chosen, so a subscription scripted to fail still
// appears in the records.
void AnalyticsStandIn::Topic(bool subscribe, std::string_view topic, TaskCallback onDone) {
  Record({subscribe ? AnalyticsRecord::Kind::Subscribe : AnalyticsRecord::Kind::Unsubscribe, std::string(topic), "", {}});
  TaskOutcome outcome;
  double latency;
  {
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->topics.find(std::string(topic));
    outcome = it != m_state->topics.end() ? it->second : m_state->defaultTopic;
    latency = m_state->topicLatency;
  }
  m_scheduler.Schedule(latency, [this, outcome, onDone = std::move(onDone)] {
    m_scheduler.Deliver(DeliverOn::Worker, [onDone, outcome] {
      if (onDone) onDone(outcome);
    });
  });
}

void AnalyticsStandIn::SetTokenReceivedHandler(TokenHandler handler) {
  std::lock_guard lock(m_state->mutex);
  m_state->onToken = std::move(handler);
}

void AnalyticsStandIn::SetMessageReceivedHandler(MessageHandler handler) {
  std::lock_guard lock(m_state->mutex);
  m_state->onMessage = std::move(handler);
}

void AnalyticsStandIn::DeliverToken(const std::string& token) {
  m_scheduler.Deliver(DeliverOn::Worker, [this, token] {
    TokenHandler handler;
    {
      // The handler is looked up when the job runs, so one set after the token was queued still
      // gets it. Calling a copy outside the lock lets the handler call back into this object.
      std::lock_guard lock(m_state->mutex);
      handler = m_state->onToken;
    }
    if (handler) handler(token);
  });
}

void AnalyticsStandIn::DeliverMessage(const PushMessage& message) {
  m_scheduler.Deliver(DeliverOn::Worker, [this, message] {
    MessageHandler handler;
    {
      std::lock_guard lock(m_state->mutex);
      handler = m_state->onMessage;
    }
    if (handler) handler(message);
  });
}

void AnalyticsStandIn::ScriptDependencies(DependencyStatus status, double latencySeconds, bool silent) {
  std::lock_guard lock(m_state->mutex);
  m_state->dependencyStatus = status;
  m_state->dependencyLatency = latencySeconds;
  m_state->dependencySilent = silent;
}

void AnalyticsStandIn::ScriptDependencyStartError(std::optional<std::string> error) {
  std::lock_guard lock(m_state->mutex);
  m_state->dependencyStartError = std::move(error);
}

void AnalyticsStandIn::ScriptInstallations(bool present) {
  std::lock_guard lock(m_state->mutex);
  m_state->installationsPresent = present;
}

// The id is taken as given, without the form check, and is not written to the folder. Earlier
// scripted failures are cleared, but installations scripted as missing stay missing.
void AnalyticsStandIn::ScriptInstallationId(std::string id, double latencySeconds) {
  std::lock_guard lock(m_state->mutex);
  m_state->installationId = std::move(id);
  m_state->installationLatency = latencySeconds;
  m_state->installationStartError.reset();
  m_state->installationFailure.reset();
}

// The later outcome is stored even with a start error, which wins while it is set. Both last until
// ScriptInstallationId clears them or this is called again.
void AnalyticsStandIn::ScriptInstallationIdFailure(std::optional<std::string> startError, TaskOutcome later) {
  std::lock_guard lock(m_state->mutex);
  m_state->installationStartError = std::move(startError);
  m_state->installationFailure = std::move(later);
}

void AnalyticsStandIn::ScriptTopic(const std::string& topic, TaskOutcome outcome) {
  std::lock_guard lock(m_state->mutex);
  m_state->topics[topic] = std::move(outcome);
}

void AnalyticsStandIn::ScriptDefaultTopic(TaskOutcome outcome) {
  std::lock_guard lock(m_state->mutex);
  m_state->defaultTopic = std::move(outcome);
}

void AnalyticsStandIn::ScriptTopicLatency(double seconds) {
  std::lock_guard lock(m_state->mutex);
  m_state->topicLatency = seconds;
}

void AnalyticsStandIn::ScriptToken(std::optional<std::string> token, double afterAvailableSeconds) {
  std::lock_guard lock(m_state->mutex);
  m_state->token = std::move(token);
  m_state->tokenDelay = afterAvailableSeconds;
}

std::vector<AnalyticsRecord> AnalyticsStandIn::Records() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->records;
}

std::vector<AnalyticsRecord> AnalyticsStandIn::Events() const {
  std::lock_guard lock(m_state->mutex);
  std::vector<AnalyticsRecord> events;
  for (const AnalyticsRecord& r : m_state->records) {
    if (r.kind == AnalyticsRecord::Kind::Event) events.push_back(r);
  }
  return events;
}

// Tells a property never set (nullopt) from one set to an empty string.
std::optional<std::string> AnalyticsStandIn::UserProperty(const std::string& name) const {
  std::lock_guard lock(m_state->mutex);
  auto it = m_state->userProperties.find(name);
  if (it == m_state->userProperties.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> AnalyticsStandIn::UserId() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->userId;
}

}  // namespace engine
