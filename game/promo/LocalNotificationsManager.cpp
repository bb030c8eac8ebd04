/*
 * Schedules the game's reminder notifications and reports to analytics when the game was opened
 * from one. On Start the notification group and channel are set up, then the fixed reminders are
 * cancelled and sent anew, with delays counted from the present run. Requests to the platform go
 * through JarLoader, and the time of the last daily gift comes from the settings record. The
 * launch intent is read earlier, in Awake, where its text is split into key and value pairs and
 * searched for a notification id.
 */
#include "game/promo/LocalNotificationsManager.h"

#include <charconv>
#include <limits>
#include <optional>

#include "engine/core/Log.h"
#include "engine/formats/UnixTime.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/JarLoader.h"
#include "game/framework/save/AnalyticsStore.h"

engine::Ref<LocalNotificationsManager> LocalNotificationsManager::instance;

namespace {

constexpr const char* kTag = "promo";

// The id is what ties a reminder to its earlier copy: ScheduleReminders cancels by the same number
// that it later sends with, so two reminders must not share one.
struct Reminder {
  int id;
  const char* title;
  const char* body;
};

constexpr Reminder kDebugReminder{0, "Example title", "doin me a solid debug"};
constexpr Reminder kMissionsReminder{1, "Fancy a few missions?", "New missions are waiting!"};
constexpr Reminder kWhileReminder{2, "Been a while...", "Fancy playing some missions?"};
constexpr Reminder kCashReminder{3, "Free cash!", "Daily reward's waiting for you!"};

// The bridge takes a 32-bit delay; a stored time far off must not wrap into another sign.
int ClampToInt(std::int64_t v) {
  // For example, a delay of 3,000,000,000 s becomes 2,147,483,647, where a plain cast to a 32-bit
  // int would give a negative number.
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Accepts a number only if it fills the whole text: "12" gives 12, while "12x" stops short of the
// end and gives nothing. Empty text and values beyond the range of int give nothing too.
std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

void LocalNotificationsManager::Awake() {
  if (!instance) instance = this;
  CheckLaunchIntent();
}

void LocalNotificationsManager::OnDestroy() {
  // Only the registered object clears the pointer, so destroying a duplicate leaves the first one
  // in place.
  if (instance.get() == this) instance = nullptr;
}

void LocalNotificationsManager::Start() {
  // The group comes first because the channel is created with its id, and the reminders sent last
  // name that channel.
  CreateGroup(kGroupId, defaultGroupName);
  CreateChannel(kChannelId, kGroupId, "Reminder!", "Been a while!", true, true, true);
  ScheduleReminders();
}

std::int64_t LocalNotificationsManager::GiftReminderDelay(std::int64_t lastDailyCashTime, std::int64_t now) {
  // Never had a gift: the gift is there now, so the reminder counts from now rather than from
  // 1970, which would be a delay of minus half a century.
  if (lastDailyCashTime <= 0) return kReminderDelay;
  // With a gift 600 s ago the delay is kReminderDelay - 600; once more than kReminderDelay has
  // passed since the gift, it is negative.
  return lastDailyCashTime - now + kReminderDelay;
}

void LocalNotificationsManager::ScheduleReminders() {
  // The bound matches the highest id in the reminder table, so a reminder with id 4 would need it
  // raised. Id 0 is cancelled even with debugLogging off, which removes a debug reminder left by
  // an earlier run.
  for (int id = 0; id <= 3; ++id) Cancel(id);
  auto send = [&](const Reminder& r, std::int64_t delay) {
    Send(r.id, kChannelId, r.title, r.body, delay, kSmallIcon, "", true);
  };
  if (debugLogging) send(kDebugReminder, kDebugReminderDelay);
  send(kMissionsReminder, kReminderDelay);
  send(kWhileReminder, kSecondReminderDelay);
  AnalyticsStore* record = settings();
  // Without a settings record the time is 0, which GiftReminderDelay treats as no gift yet.
  std::int64_t lastGift = record ? record->lastDailyCashTime : 0;
  send(kCashReminder, GiftReminderDelay(lastGift, engine::UnixTimeSeconds64()));
}

void LocalNotificationsManager::CreateGroup(const std::string& id, const std::string& name) {
  JarLoader::CreateNotificationGroup(id, name);
}

void LocalNotificationsManager::CreateChannel(const std::string& id, const std::string& groupId,
                                              const std::string& name, const std::string& description,
                                              bool showOnStatusBar, bool playSound, bool showHeadsUp) {
  JarLoader::CreateNotificationChannel(id, groupId, name, description, showOnStatusBar, playSound, showHeadsUp);
}

void LocalNotificationsManager::Send(int notificationId, const std::string& channelId, const std::string& title,
                                     const std::string& message, std::int64_t sendAfterSeconds,
                                     const std::string& smallIconName, const std::string& largeIconName,
                                     bool dismissWhenLaunched) {
  JarLoader::SendNotification(notificationId, channelId, title, message, ClampToInt(sendAfterSeconds), smallIconName,
                              largeIconName, dismissWhenLaunched);
  // Without the support library the reminder is not lost from sight: the log says what and when.
  if (!JarLoader::LocalNotificationsClass || debugLogging)
    engine::Log::Info(kTag, "reminder " + std::to_string(notificationId) + " \"" + title + "\" in " +
                                std::to_string(sendAfterSeconds) + " s");
}

void LocalNotificationsManager::Cancel(int notificationId) { JarLoader::CancelNotification(notificationId); }

std::map<std::string, std::string> LocalNotificationsManager::ParseIntentExtras() {
  return ParseIntentExtras(JarLoader::GetLaunchIntentExtras());
}

// Splits on '|' and then on the first colon of each part, so "a:1|b:x:y" gives a = "1" and b =
// "x:y". Parts with no colon or an empty key are dropped, and a repeated key keeps its last value.
std::map<std::string, std::string> LocalNotificationsManager::ParseIntentExtras(const std::string& extras) {
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  // After a trailing '|' start equals the size, where substr still gives an empty part; that part
  // is dropped and the loop ends.
  while (start <= extras.size() && !extras.empty()) {
    std::size_t bar = extras.find('|', start);
    std::string part = extras.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    std::size_t colon = part.find(':');
    if (colon != std::string::npos && colon > 0) out[part.substr(0, colon)] = part.substr(colon + 1);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

void LocalNotificationsManager::CheckLaunchIntent() {
  std::string extras = JarLoader::GetLaunchIntentExtras();
  if (debugLogging) {
    engine::Log::Info(kTag, "Checking intent..");
    engine::Log::Info(kTag, "Intent string: " + extras);
  }
  std::map<std::string, std::string> pairs = ParseIntentExtras(extras);
  auto found = pairs.find("notificationId");
  if (found == pairs.end()) return;
  if (debugLogging) engine::Log::Info(kTag, "Key \"notificationId\" does exist ");
  std::optional<int> id = ParseInt(found->second);
  // An id that is not a plain integer is dropped here, so no event is logged for it.
  if (!id) return;
  FirebaseAnalyticsManager::LogEvent("Notification", "Opened", *id);
  engine::Log::Info(kTag, "opened via notification ID " + std::to_string(*id));
}
