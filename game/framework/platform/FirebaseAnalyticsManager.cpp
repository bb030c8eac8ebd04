/*
 * Normalises event, screen and user-property data and hands it to the analytics and crash-report
 * service in call order. The event, screen and property calls format their text first, give up
 * when a required name comes out empty, and pass a lambda to FirebaseManager::RunOrQueue, which
 * runs it at once or keeps it until the service is ready. The lambdas own copies of their data and
 * look the service up only when they run, so a call can outlive its caller's strings. The ready
 * handler calls the send steps directly instead, which puts the user id and the app-open event
 * ahead of calls still waiting.
 */
#include "game/framework/platform/FirebaseAnalyticsManager.h"

#include <array>
#include <utility>

#include "engine/core/Log.h"
#include "engine/formats/NumberFormat.h"
#include "game/framework/platform/FirebaseManager.h"

namespace {

constexpr const char* kTag = "analytics";

// Compared exactly and with case, which works for event names because FixFormatting has
// lower-cased them: "Error" arrives as "error" and matches. Keep the array size equal to the
// number of entries, since a spare slot would be an empty view and match an empty name.
constexpr std::array<std::string_view, 14> kReservedNames = {
    "app_clear_data",          "app_uninstall",        "app_update",           "error",
    "first_open",              "first_visit",          "in_app_purchase",      "notification_dismiss",
    "notification_foreground", "notification_open",    "notification_receive", "os_update",
    "session_start",           "user_engagement"};

// UTF-16 units of the UTF-8 sequence starting with `lead` (2 for characters beyond the BMP).
int Utf16Units(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }
// Bytes in the UTF-8 sequence, read from its first byte: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3
// and 0xF0 gives 4. A stray continuation byte (0x80 to 0xBF) also gives 1, so the caller still
// moves forward.
int Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Debug builds drop reserved names so the mistake shows before release.
bool DroppedAsReserved(const std::string& name) {
  // The switch is the instance's debugMode, read when the call is sent rather than when it was
  // queued. With it off, or without an instance, reserved names go through to the service.
  if (!FirebaseManager::DebugMode() || !FirebaseAnalyticsManager::IsReservedName(name)) return false;
  engine::Log::Error(kTag, name + " is reserved for internal use and cannot be used as an event name!");
  return true;
}

}  // namespace

int FirebaseAnalyticsManager::LengthLimit(FormatType type) {
  switch (type) {
    case FormatType::EventName:
    case FormatType::EventParameterName:
      return 40;
    case FormatType::EventParameterValue:
      return 100;
    case FormatType::UserPropertyName:
      return 24;
    case FormatType::UserPropertyValue:
      return 36;
  }
  // Reached only by a value outside the enumerators, which gets the limit for names.
  return 40;
}

// "Level 1.5 (Hard)" becomes "level_1_5__hard_" as an event name and "level_1.5__hard_" as a
// parameter value, because only the two value types keep dots. Replacements are one for one, so
// neighbouring underscores are not merged. Empty input gives an empty result, which several
// callers treat as a reason to send nothing.
std::string FirebaseAnalyticsManager::FixFormatting(std::string_view text, FormatType type) {
  const bool keepDots = type == FormatType::EventParameterValue || type == FormatType::UserPropertyValue;
  const int limit = LengthLimit(type);
  std::string out;
  out.reserve(text.size());
  int units = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    // A sequence cut short by the end of the text is taken as far as it goes, so the index never
    // passes text.size().
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(Utf8Length(lead)), text.size() - i);
    int size = Utf16Units(lead);
    // Stops before the character that would go over the limit. With 39 of 40 units used, a
    // character of 2 units would make 41, so the result ends at 39 even if a shorter character
    // follows.
    if (units + size > limit) break;
    units += size;
    if (length == 1) {
      char c = text[i];
      if (c == ' ' || c == '(' || c == ')' || (c == '.' && !keepDots)) c = '_';
      else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      out += c;
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

bool FirebaseAnalyticsManager::IsReservedName(std::string_view name) {
  for (std::string_view reserved : kReservedNames)
    if (name == reserved) return true;
  return false;
}

// --- Send steps ---------------------------------------------------------------------------------

void FirebaseAnalyticsManager::SendEvent(const std::string& name, const std::vector<engine::AnalyticsParameter>& parameters) {
  if (DroppedAsReserved(name)) return;
  // Without a service hub there is no service, and the event is dropped silently rather than
  // queued again.
  if (engine::AnalyticsService* service = FirebaseManager::app()) service->LogEvent(name, parameters);
}

void FirebaseAnalyticsManager::SendUserId(const std::string& userId) {
  if (DroppedAsReserved(userId)) return;
  engine::AnalyticsService* service = FirebaseManager::app();
  if (!service) return;
  // Analytics and crash reports get the same id, so both can be matched to one user.
  service->SetUserId(userId);
  service->CrashSetUserId(userId);
}

// --- Events -------------------------------------------------------------------------------------

void FirebaseAnalyticsManager::LogEventValue(const std::string& eventCategory, const std::string& eventLabel,
                                             engine::AnalyticsValue value, const std::string& trace) {
  // Written before formatting and the checks below, so the log shows the caller's own text even
  // for an event that is then dropped.
  engine::Log::Info(kTag, "event " + eventCategory + " / " + eventLabel + " / " + trace);
  std::string name = FixFormatting(eventCategory, FormatType::EventName);
  std::string parameter = FixFormatting(eventLabel, FormatType::EventParameterName);
  // Only text is formatted; numbers pass unchanged. The value is this method's own copy, so
  // editing it in place does not touch the caller's.
  if (auto* text = std::get_if<std::string>(&value)) {
    *text = FixFormatting(*text, FormatType::EventParameterValue);
    // A text value with nothing in it drops the whole event, not just the parameter.
    if (text->empty()) return;
  }
  if (name.empty() || parameter.empty()) return;
  FirebaseManager::RunOrQueue([name, parameter, value] { SendEvent(name, {{parameter, value}}); });
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                                        const std::string& eventValue) {
  LogEventValue(eventCategory, eventLabel, eventValue, eventValue);
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                                        const char* eventValue) {
  // A null pointer becomes an empty string, which LogEventValue then drops; building a std::string
  // from null directly would be undefined behaviour.
  LogEvent(eventCategory, eventLabel, std::string(eventValue ? eventValue : ""));
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel, int eventValue) {
  LogEventValue(eventCategory, eventLabel, static_cast<std::int64_t>(eventValue), std::to_string(eventValue));
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                                        float eventValue) {
  // The parameter carries the widened double, so 0.1f travels as about 0.100000001, while the log
  // line is made from the float itself.
  LogEventValue(eventCategory, eventLabel, static_cast<double>(eventValue), engine::FormatRoundTrip(eventValue));
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                                        std::int64_t eventValue) {
  LogEventValue(eventCategory, eventLabel, eventValue, std::to_string(eventValue));
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory,
                                        const std::vector<engine::AnalyticsParameter>& eventParameters) {
  // Only an empty event name stops this form. Parameters keep their order and number, and an empty
  // list is sent as an event without parameters.
  std::string name = FixFormatting(eventCategory, FormatType::EventName);
  if (name.empty()) return;
  std::vector<engine::AnalyticsParameter> parameters;
  for (const engine::AnalyticsParameter& p : eventParameters) {
    // Works on a copy because the caller's list is const; numeric values are carried over as they
    // are.
    engine::AnalyticsParameter fixed{FixFormatting(p.name, FormatType::EventParameterName), p.value};
    if (auto* text = std::get_if<std::string>(&fixed.value)) *text = FixFormatting(*text, FormatType::EventParameterValue);
    parameters.push_back(std::move(fixed));
  }
  FirebaseManager::RunOrQueue([name, parameters] { SendEvent(name, parameters); });
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventName) {
  std::string name = FixFormatting(eventName, FormatType::EventName);
  if (name.empty()) return;
  FirebaseManager::RunOrQueue([name] { SendEvent(name, {}); });
}

void FirebaseAnalyticsManager::LogEvent(const std::string& /*eventCategory*/, const std::string& /*eventValue*/) {
  engine::Log::Error(kTag,
                     "Obsolete! Firebase event logging requires an event category, an event name within category and "
                     "a value within the event name!");
}

void FirebaseAnalyticsManager::LogScreen(const std::string& screenName) {
  engine::Log::Info(kTag, "screen " + screenName);
  // The screen name travels as a parameter value, so it keeps its dots and may use 100 units:
  // "Main.Menu" is sent as "main.menu".
  std::string name = FixFormatting(screenName, FormatType::EventParameterValue);
  if (name.empty()) return;
  // Screen views carry the service's own event name, which the reserved check must not see.
  FirebaseManager::RunOrQueue([name] {
    if (engine::AnalyticsService* service = FirebaseManager::app())
      service->LogEvent(engine::AnalyticsService::kEventScreenView,
                        {{std::string(engine::AnalyticsService::kParameterScreenName), name}});
  });
}

// --- Crash log ----------------------------------------------------------------------------------

void FirebaseAnalyticsManager::LogError(const std::string& errorMessage) {
  // Queued like the events, so a line logged before the service is ready reaches the crash log
  // later, in its place among the other calls.
  FirebaseManager::RunOrQueue([errorMessage] {
    if (engine::AnalyticsService* service = FirebaseManager::app()) service->CrashLog(errorMessage);
  });
}

void FirebaseAnalyticsManager::LogException(const std::string& exceptionMessage) {
  FirebaseManager::RunOrQueue([exceptionMessage] {
    if (engine::AnalyticsService* service = FirebaseManager::app()) service->CrashRecordException(exceptionMessage);
  });
}

// --- User ---------------------------------------------------------------------------------------

void FirebaseAnalyticsManager::SetUserProperty(const std::string& name, const std::string& value) {
  std::string fixedName = FixFormatting(name, FormatType::UserPropertyName);
  // Both parts are cut to their own limits, 24 units for the name and 36 for the value, and the
  // crash-report key below uses the same shortened pair.
  std::string fixedValue = FixFormatting(value, FormatType::UserPropertyValue);
  if (fixedName.empty() || fixedValue.empty()) return;
  FirebaseManager::RunOrQueue([fixedName, fixedValue] {
    // A reserved name in debug mode leaves out the crash-report key as well as the property.
    if (DroppedAsReserved(fixedName)) return;
    engine::AnalyticsService* service = FirebaseManager::app();
    if (!service) return;
    service->SetUserProperty(fixedName, fixedValue);
    service->CrashSetCustomKey(fixedName, fixedValue);
  });
}

void FirebaseAnalyticsManager::SetUserId(const std::string& userId) {
  // The id is passed on as given, without lower-casing or shortening.
  FirebaseManager::RunOrQueue([userId] { SendUserId(userId); });
}

void FirebaseAnalyticsManager::SetAnalyticsEnabled(bool wantEnabled) {
  // Sharing the queue with the events keeps the order: events logged before this call reach the
  // service before the switch does.
  FirebaseManager::RunOrQueue([wantEnabled] {
    if (engine::AnalyticsService* service = FirebaseManager::app()) service->SetAnalyticsCollectionEnabled(wantEnabled);
  });
}

void FirebaseAnalyticsManager::SetCrashlyticsEnabled(bool wantEnabled) {
  FirebaseManager::RunOrQueue([wantEnabled] {
    if (engine::AnalyticsService* service = FirebaseManager::app()) service->SetCrashCollectionEnabled(wantEnabled);
  });
}

// --- Ready --------------------------------------------------------------------------------------

void FirebaseAnalyticsManager::Awake() { FirebaseManager::OnFirebaseInitialised.Add(this, &FirebaseAnalyticsManager::OnInitialised); }

// The event is static: a handler left behind would shadow a later component at the same address.
void FirebaseAnalyticsManager::OnDestroy() {
  FirebaseManager::OnFirebaseInitialised.Remove(this, &FirebaseAnalyticsManager::OnInitialised);
}

void FirebaseAnalyticsManager::OnInitialised() {
  // Unsubscribes first, so this component sends its start-up data once even if the static event is
  // raised again.
  FirebaseManager::OnFirebaseInitialised.Remove(this, &FirebaseAnalyticsManager::OnInitialised);
  // Sent directly, since RunOrQueue would place these behind the calls already waiting. Without a
  // manager instance the user id is skipped, but the app-open event is still sent.
  if (FirebaseManager* manager = FirebaseManager::instance.get()) SendUserId(manager->persistantUserId());
  SendEvent(std::string(engine::AnalyticsService::kEventAppOpen), {});
}
