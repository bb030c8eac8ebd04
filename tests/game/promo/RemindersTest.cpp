/*
 * Checks the reminders that LocalNotificationsManager schedules through the Java bridge, and what
 * it makes of the extras the game was launched with. The fake bridge records the calls, and the
 * tests read ids and delays back by argument position. It has to be in the hub before the scene is
 * built, because the manager cancels, schedules and reads the launch extras as it starts. Tests
 * that schedule again by hand clear the records first.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/formats/UnixTime.h"
#include "engine/services/testing/FakeJavaBridge.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/promo/LocalNotificationsManager.h"
#include "tests/game/promo/EngagementFixture.h"
#include "tests/game/framework/platform/PlatformFixture.h"

namespace {

const std::string kNotifications = "com.tarvel.tarvelcore.LocalNotifications";

class RemindersTest : public zindle::test::EngagementFixture {
 protected:
  std::shared_ptr<engine::FakeJavaBridge> bridge = std::make_shared<engine::FakeJavaBridge>();

  // Call before BuildScene, or the calls made at start-up go unrecorded here.
  void UseBridge(const std::string& launchExtras = "") {
    engine::SupportLibraryAnswers answers;
    answers.launchIntentExtras = launchExtras;
    engine::HostSupportLibrary(*bridge, answers);
    hub->SetJava(bridge);
  }

  // Reminder id -> delay, s, in the order sent.
  std::vector<std::pair<int, int>> Sent() const {
    std::vector<std::pair<int, int>> out;
    // Argument 2 is the id and argument 6 the delay. A missing argument or another type throws, so
    // a changed Java signature fails the test instead of giving wrong numbers.
    for (const auto& c : bridge->CallsOf(kNotifications, "SendNotification"))
      out.emplace_back(std::get<std::int32_t>(c.args.at(2)), std::get<std::int32_t>(c.args.at(6)));
    return out;
  }
};

TEST_F(RemindersTest, StartCancelsAndSendsTheThreeReminders) {
  UseBridge();
  BuildScene();
  auto cancels = bridge->CallsOf(kNotifications, "CancelNotification");
  // Four cancels against three sends: id 0, the test reminder, is cancelled even when it is not
  // sent.
  ASSERT_EQ(cancels.size(), 4u);
  for (int id = 0; id < 4; ++id) EXPECT_EQ(std::get<std::int32_t>(cancels[id].args.at(2)), id);
  std::vector<std::pair<int, int>> sent = Sent();
  ASSERT_EQ(sent.size(), 3u) << "no test reminder without debug logging";
  // 90000 s is 25 hours and 270000 s is 75 hours.
  EXPECT_EQ(sent[0], (std::pair{1, 90000}));
  EXPECT_EQ(sent[1], (std::pair{2, 270000}));
  EXPECT_EQ(sent[2].first, 3);
  EXPECT_EQ(sent[2].second, 90000) << "a player who never had a gift is reminded 25 hours from now, not from 1970";
  auto channel = bridge->CallsOf(kNotifications, "CreateNotificationChannel");
  ASSERT_EQ(channel.size(), 1u);
  EXPECT_EQ(std::get<std::string>(channel[0].args.at(1)), "reminders");
  EXPECT_EQ(std::get<std::string>(channel[0].args.at(2)), "new_content");
}

TEST_F(RemindersTest, TheGiftReminderIsDueTwentyFiveHoursAfterTheGift) {
  UseBridge();
  BuildScene();
  struct Case {
    std::int64_t sinceGift;  // s
  };
  // Gifts just now, 1 hour ago and 30 hours ago leave about 90000, 86400 and -18000 s. The overdue
  // reminder is still sent, with its negative delay.
  for (Case c : {Case{0}, Case{3600}, Case{30 * 3600}}) {
    SCOPED_TRACE(c.sinceGift);
    // Without this, Sent would begin with the reminders of start-up or of the previous case.
    bridge->ClearRecords();
    std::int64_t before = engine::UnixTimeSeconds64();
    std::int64_t gift = before - c.sinceGift;
    MonoBase::settings()->lastDailyCashTime = static_cast<int>(gift);
    LocalNotificationsManager::instance->ScheduleReminders();
    // The manager reads the clock somewhere between before and after, so its delay may be shorter
    // by at most their difference.
    std::int64_t after = engine::UnixTimeSeconds64();
    std::vector<std::pair<int, int>> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    // Due at T + 90000 whatever second the clock turned in.
    EXPECT_GE(before + sent[2].second, gift + 90000 - (after - before));
    EXPECT_LE(before + sent[2].second, gift + 90000);
  }
  // The gift falls due at 1000 + 90000 = 91000 and the clock says 109000, which gives -18000. A
  // gift time of 0 means never, so the full 90000 is returned whatever the clock says.
  EXPECT_EQ(LocalNotificationsManager::GiftReminderDelay(1000, 1000 + 30 * 3600), -18000);
  EXPECT_EQ(LocalNotificationsManager::GiftReminderDelay(0, 1800000000), 90000);
}

TEST_F(RemindersTest, DebugLoggingAddsTheTestReminder) {
  UseBridge();
  BuildScene();
  bridge->ClearRecords();
  // Set after start-up, so the reminders have to be scheduled again for it to show.
  LocalNotificationsManager::instance->debugLogging = true;
  LocalNotificationsManager::instance->ScheduleReminders();
  std::vector<std::pair<int, int>> sent = Sent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], (std::pair{0, 15}));
}

TEST_F(RemindersTest, LaunchExtrasParseIntoPairs) {
  using Map = std::map<std::string, std::string>;
  struct Case {
    const char* extras;
    Map pairs;
  };
  // Parts split at '|' and then at their first ':', so "a:b:c" gives a the value "b:c". A part
  // with no colon or an empty key is dropped, while an empty value is kept.
  const std::vector<Case> cases = {
      {"", {}},
      {"source:push|notificationId:2|x", {{"source", "push"}, {"notificationId", "2"}}},
      {"a:b:c|:nokey|k:", {{"a", "b:c"}, {"k", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(LocalNotificationsManager::ParseIntentExtras(c.extras), c.pairs) << c.extras;
}

class OpenedFromReminderTest : public zindle::test::PlatformFixture {};

TEST_F(OpenedFromReminderTest, ANotificationIdGivesTheOpenedEvent) {
  struct Case {
    const char* extras;
    bool opened;
  };
  // An id that is not a number counts as no id, so "two" gives no event.
  for (Case c : {Case{"source:push|notificationId:2|x:y", true}, Case{"notificationId:two", false}, Case{"", false}}) {
    SCOPED_TRACE(c.extras);
    // The stand-in keeps every run's events.
    std::size_t earlier = analytics->Events().size();
    auto bridge = std::make_shared<engine::FakeJavaBridge>();
    engine::SupportLibraryAnswers answers;
    answers.launchIntentExtras = c.extras;
    engine::HostSupportLibrary(*bridge, answers);
    // The bridge goes in before Build, so the manager finds this case's extras when it starts.
    hub->SetJava(bridge);
    Build([](engine::Scene& s) {
      s.CreateObject("FirebaseManager")->AddComponent<FirebaseManager>();
      s.CreateObject("Reminders")->AddComponent<LocalNotificationsManager>();
    });
    StepUntilReady();
    analytics->WaitIdle();
    Step(2);
    bool found = false;
    const auto& events = analytics->Events();
    // Starting at earlier keeps the first case's event from being found again in the later ones.
    for (std::size_t i = earlier; i < events.size(); ++i) found = found || events[i].name == "notification";
    EXPECT_EQ(found, c.opened);
    EXPECT_EQ(log.Contains("opened via notification ID 2"), c.opened);
    runtime.scene().Clear();
    zindle::test::EndGameRun(runtime);
    zindle::test::StartGameRun(runtime);
    // The log outlives the run, and a line left from the first case would break the next check.
    log.Clear();
  }
}

}  // namespace
