#pragma once
// LocalNotificationsManager: keeps the reminder notifications scheduled on the device (two to
// come back and play, one for the next daily cash gift), creates their group and channel, and
// reports when the app was opened from one. Everything passes through the Android bridge
// (JarLoader); where there is none (the desktop) each reminder is written to the log instead.

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class LocalNotificationsManager : public MonoBase {
  ENGINE_COMPONENT(LocalNotificationsManager)

 public:
  static constexpr const char* kGroupId = "new_content";
  static constexpr const char* kChannelId = "reminders";
  static constexpr const char* kSmallIcon = "notification_icon_small";
  /// Delay of the first come-back reminder and of the gift reminder after a gift, s (25 h).
  static constexpr std::int64_t kReminderDelay = 90000;
  static constexpr std::int64_t kSecondReminderDelay = 270000;  // s (75 h)
  static constexpr std::int64_t kDebugReminderDelay = 15;       // s

  /// The first created.
  static engine::Ref<LocalNotificationsManager> instance;

  // Scene data
  /// The group's display name.
  std::string defaultGroupName = "notification";
  /// Also schedules a test reminder and writes log lines.
  bool debugLogging = false;

  LocalNotificationsManager() = default;

  /// Cancels reminders 0 to 3 and sends them again (0 only with debugLogging).
  void ScheduleReminders();
  /// Delay of the gift reminder, s: 25 hours after the last gift (`lastDailyCashTime`, Unix s),
  /// or after `now` for a player who never had one.
  static std::int64_t GiftReminderDelay(std::int64_t lastDailyCashTime, std::int64_t now);

  void CreateGroup(const std::string& id, const std::string& name);
  void CreateChannel(const std::string& id, const std::string& groupId, const std::string& name,
                     const std::string& description, bool showOnStatusBar, bool playSound, bool showHeadsUp);
  void Send(int notificationId, const std::string& channelId, const std::string& title, const std::string& message,
            std::int64_t sendAfterSeconds, const std::string& smallIconName, const std::string& largeIconName,
            bool dismissWhenLaunched);
  void Cancel(int notificationId);

  /// The launch extras ("key:value" pairs joined by "|") as a dictionary.
  std::map<std::string, std::string> ParseIntentExtras();
  /// The same for a given extras text.
  static std::map<std::string, std::string> ParseIntentExtras(const std::string& extras);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void CheckLaunchIntent();
};
