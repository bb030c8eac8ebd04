/*
 * Runs the Firebase managers against a scripted analytics service and reads back what reached it.
 * Calls made before start-up completes wait in FirebaseManager's static function queue; the ready
 * event fires first and the queue replays one frame later, after which calls go straight out.
 * Tests therefore script the service, build the manager, make early calls, step until ready and
 * then inspect the records. The queue and the events are static and outlive a scene, so handlers
 * are removed by key and leftover calls cleared before locals die or another round begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/FirebaseManager.h"
#include "game/framework/platform/FirebaseMessagingManager.h"
#include "tests/game/framework/platform/PlatformFixture.h"

namespace {

using engine::AnalyticsParameter;
using engine::AnalyticsRecord;
using engine::LogLevel;
using Format = FirebaseAnalyticsManager::FormatType;

TEST(FixFormatting, NamesAndValuesFollowTheRules) {
  struct Case {
    std::string text;
    Format type;
    std::string expected;
  };
  // Letters are lowered, and a space or bracket turns into one underscore each, so the " (" in
  // "mode (Changed" gives two. The cuts are 40 for event and parameter names, 100 for parameter
  // values, 24 for property names and 36 for property values. In the last row 39 letters plus a
  // character of two units make 41, one over the limit; cutting at 40 would halve the character,
  // so it goes entirely.
  const Case cases[] = {
      {"Camera Stats", Format::EventName, "camera_stats"},
      {"Time in mode (Changed this session)", Format::EventParameterName, "time_in_mode__changed_this_session_"},
      {"Camera angle 2", Format::EventParameterValue, "camera_angle_2"},
      // Dots stay in values, become underscores in names.
      {"1.5 km", Format::EventParameterValue, "1.5_km"},
      {"1.5 km", Format::EventParameterName, "1_5_km"},
      {"1.5 km", Format::UserPropertyValue, "1.5_km"},
      {"1.5 km", Format::UserPropertyName, "1_5_km"},
      // Only these characters change.
      {"Cash-Bonus! #3 Ünïcode", Format::EventName, "cash-bonus!_#3_Ünïcode"},
      {"", Format::EventName, ""},
      // Limits after formatting.
      {std::string(45, 'A'), Format::EventParameterName, std::string(40, 'a')},
      {std::string(45, 'B'), Format::EventName, std::string(40, 'b')},
      {std::string(120, 'c'), Format::EventParameterValue, std::string(100, 'c')},
      {std::string(30, 'd'), Format::UserPropertyName, std::string(24, 'd')},
      {std::string(40, 'e'), Format::UserPropertyValue, std::string(36, 'e')},
      // A character of two UTF-16 units is never split by the cut.
      {std::string(39, 'f') + "\xF0\x9F\x9A\x92", Format::EventName, std::string(39, 'f')},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FirebaseAnalyticsManager::FixFormatting(c.text, c.type), c.expected) << c.text;
}

class AnalyticsTest : public zindle::test::PlatformFixture {
 protected:
  engine::Ref<FirebaseManager> manager;

  // Can be called again after the scene is cleared, which the tests use to imitate a further run.
  // The debug flag is set within the build step, before the first frame.
  void BuildManager(bool debugMode = false) {
    Build([&](engine::Scene& s) {
      manager = s.CreateObject("FirebaseManager")->AddComponent<FirebaseManager>();
      manager->debugMode = debugMode;
    });
  }
};

TEST_F(AnalyticsTest, CallsBeforeReadyReplayInOrderOneFrameAfterTheReadyEvent) {
  BuildManager();
  // The arguments are the event name, the parameter name and the parameter value, each formatted
  // by the rules of its own kind.
  FirebaseAnalyticsManager::LogEvent("Camera Stats", "Time in mode (Changed this session)", "Camera angle 2");
  FirebaseAnalyticsManager::LogEvent("Second Event", "count", 3);
  FirebaseAnalyticsManager::LogEvent("", "label", "an empty category sends nothing");
  FirebaseMessagingManager::Subscribe("news");
  EXPECT_TRUE(analytics->Events().empty());

  // Frame numbers are not negative, so -1 means the handler never ran, and the ASSERT below
  // catches that.
  std::int64_t readyFrame = -1;
  int key = 0;
  // The address of key identifies this subscription. The event is static and the lambda refers to
  // locals, so it has to be removed before the test returns.
  FirebaseManager::OnFirebaseInitialised.Add(&key, [&] { readyFrame = engine::Time::frameCount(); });
  StepUntilReady();
  FirebaseManager::OnFirebaseInitialised.Remove(&key);
  ASSERT_GE(readyFrame, 0);
  // The ready frame: only the start-up calls went out.
  EXPECT_EQ(EventNames(), std::vector<std::string>{"app_open"});
  EXPECT_EQ(analytics->UserId(), manager->persistantUserId());

  // A call in the frame between the ready event and the replay waits behind the early ones.
  FirebaseAnalyticsManager::LogEvent("Third Event");
  // This is the replay frame. Had "Third Event" gone out directly because the service was already
  // ready, it would stand before camera_stats in the list.
  Step(1);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"app_open", "camera_stats", "second_event", "third_event"}));
  auto events = analytics->Events();
  EXPECT_EQ(events[1].parameters, (std::vector<AnalyticsParameter>{{"time_in_mode__changed_this_session_", "camera_angle_2"}}));
  // A number stays an integer parameter and is not turned into text as the camera angle was.
  EXPECT_EQ(events[2].parameters, (std::vector<AnalyticsParameter>{{"count", std::int64_t{3}}}));
  EXPECT_TRUE(FirebaseManager::functionQueue().empty());

  // The user id goes before app_open, the start-up topic before the queued one.
  std::vector<std::string> order;
  // Keeps just the kinds whose relative order matters here, so other start-up records cannot upset
  // the indexes below.
  for (const AnalyticsRecord& r : analytics->Records())
    if (r.kind == AnalyticsRecord::Kind::UserId || r.kind == AnalyticsRecord::Kind::Subscribe ||
        (r.kind == AnalyticsRecord::Kind::Event && r.name == "app_open"))
      order.push_back(std::string(engine::AnalyticsRecordKindName(r.kind)) + " " + r.name);
  ASSERT_EQ(order.size(), 4u);
  // rfind with start position 0 tests for a prefix: the kind is what counts, whatever name the
  // record carries.
  EXPECT_EQ(order[0].rfind("user_id", 0), 0u);
  EXPECT_EQ(order[1], "event app_open");
  EXPECT_EQ(order[2], "subscribe REMOTE_CONFIG");
  EXPECT_EQ(order[3], "subscribe news");

  // Once the queue is empty calls go straight out.
  FirebaseAnalyticsManager::LogEvent("Fourth Event");
  EXPECT_EQ(EventNames().back(), "fourth_event");
}

TEST_F(AnalyticsTest, ReservedNamesAreDroppedOnlyInDebugMode) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug" : "release");
    BuildManager(debug);
    StepUntilReady();
    // The replay comes one frame after the ready event. Two steps get past it, so the calls below
    // are sent directly and their effect can be read at once.
    Step(2);
    log.Clear();
    // The first round's events are still recorded in the second round, since clearing the scene
    // does not clear the service. The count marks where this round's own calls begin.
    std::size_t before = analytics->Events().size();
    FirebaseAnalyticsManager::LogEvent("error", "reason", "x");
    // The check has to run on the formatted name, because the raw text "Session Start" would not
    // match session_start.
    FirebaseAnalyticsManager::LogEvent("Session Start");  // formats to a reserved name
    FirebaseAnalyticsManager::LogEvent("Jobs", "error", "labels are not checked");
    FirebaseAnalyticsManager::LogScreen("first_open");  // screen names are never checked
    std::vector<std::string> names = EventNames();
    names.erase(names.begin(), names.begin() + static_cast<long>(before));
    if (debug) {
      EXPECT_EQ(names, (std::vector<std::string>{"jobs", "screen_view"}));
      EXPECT_TRUE(log.Contains(LogLevel::Error, "error is reserved for internal use and cannot be used as an event name!"));
      EXPECT_TRUE(log.Contains(LogLevel::Error, "session_start is reserved for internal use"));
    } else {
      EXPECT_EQ(names, (std::vector<std::string>{"error", "session_start", "jobs", "screen_view"}));
      EXPECT_FALSE(log.Contains("reserved"));
    }
    runtime.scene().Clear();
  }
}

TEST_F(AnalyticsTest, UserIdIsMadeOnceAndKept) {
  BuildManager();
  // A copy, taken before any frame is stepped: the id exists as soon as the manager is built. It
  // also has to outlast that manager for the comparison at the end.
  const std::string id = manager->persistantUserId();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_TRUE(manager->isFirstSession());
  EXPECT_EQ(store().GetString(FirebaseManager::kUserIdKey), id);
  StepUntilReady();
  EXPECT_EQ(analytics->UserId(), id);
  // The same id must also reach the crash reports, so that both kinds of record point to one user.
  bool crashUserId = false;
  for (const AnalyticsRecord& r : analytics->Records())
    crashUserId |= r.kind == AnalyticsRecord::Kind::CrashUserId && r.value == id;
  EXPECT_TRUE(crashUserId);

  // The next run reads it back.
  runtime.scene().Clear();
  // Clearing the scene removes the manager but not the store, so the second one finds the saved id
  // and no longer counts as a first session.
  BuildManager();
  EXPECT_EQ(manager->persistantUserId(), id);
  EXPECT_FALSE(manager->isFirstSession());
}

TEST_F(AnalyticsTest, PropertiesCrashLinesAndTheInstanceId) {
  // The answer has to be scripted before the manager is built, as start-up is what asks for it.
  analytics->ScriptInstallationId("install-123");
  BuildManager();
  // The name and the value differ in their dots: "App Store.Name" becomes app_store_name, while
  // the value keeps its dot as google.play_store.
  FirebaseAnalyticsManager::SetUserProperty("App Store.Name", "Google.Play Store");
  FirebaseAnalyticsManager::SetUserProperty("Empty", "");
  FirebaseAnalyticsManager::LogError("Subscribe - Boom (Twice)");
  FirebaseAnalyticsManager::LogException("Null ref at Garage.Open");
  // Two plain strings select the obsolete form. It reports the error at once and queues nothing,
  // which is why the log can be checked before the service is ready.
  FirebaseAnalyticsManager::LogEvent("Obsolete", "two arguments");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Obsolete! Firebase event logging requires an event category"));
  StepUntilReady();
  Step(12);  // the installation id answers 0.1 s after it is asked for

  EXPECT_EQ(analytics->UserProperty("app_store_name"), "google.play_store");
  EXPECT_FALSE(analytics->UserProperty("empty").has_value());
  std::vector<std::string> crash;
  for (const AnalyticsRecord& r : analytics->Records()) {
    if (r.kind == AnalyticsRecord::Kind::CrashKey) crash.push_back("key " + r.name + "=" + r.value);
    if (r.kind == AnalyticsRecord::Kind::CrashLog) crash.push_back("log " + r.value);
    if (r.kind == AnalyticsRecord::Kind::Exception) crash.push_back("exception " + r.value);
  }
  // A user property is mirrored as a crash key in its formatted form, whereas error and exception
  // texts go out unchanged. The empty property leaves no key either, and the order is that of the
  // calls.
  EXPECT_EQ(crash, (std::vector<std::string>{"key app_store_name=google.play_store", "log Subscribe - Boom (Twice)",
                                             "exception Null ref at Garage.Open"}));
  EXPECT_EQ(EventNames(), std::vector<std::string>{"app_open"}) << "the obsolete form sends nothing";
  EXPECT_EQ(manager->instanceId(), "install-123");
  EXPECT_TRUE(log.Contains("Firebase initialised successfully! Instance id: install-123"));
}

TEST_F(AnalyticsTest, FailedStartUpFinishesOnceAndKeepsCallsWaiting) {
  struct Case {
    const char* name;
    std::function<void(engine::AnalyticsStandIn&)> script;
    const char* line;
  };
  const Case cases[] = {
      {"missing", [](engine::AnalyticsStandIn& a) { a.ScriptDependencies(engine::DependencyStatus::UnavailableMissing); },
       "Could not resolve all firebase dependencies: UnavailableMissing"},
      {"cannot start", [](engine::AnalyticsStandIn& a) { a.ScriptDependencyStartError("no play services"); },
       "Failed to initialise firebase - no play services"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must precede BuildManager, since the dependency check belongs to the start-up that is meant
    // to fail.
    c.script(*analytics);
    int done = 0;
    int ready = 0;
    int key = 0;
    FirebaseManager::OnFirebaseInitialisationDone.Add(&key, [&] { ++done; });
    FirebaseManager::OnFirebaseInitialised.Add(&key, [&] { ++ready; });
    BuildManager();
    FirebaseAnalyticsManager::LogEvent("Waits", "forever", "yes");
    // Many frames rather than one, so that a second "done" or a late "ready" would have time to
    // appear in the counts.
    Step(30);
    // The handlers refer to counters that live for one pass of the loop, so they must be gone
    // before the next pass.
    FirebaseManager::OnFirebaseInitialisationDone.Remove(&key);
    FirebaseManager::OnFirebaseInitialised.Remove(&key);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ready, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.line));
    EXPECT_TRUE(analytics->Events().empty());
    // Done without ready means the queue is never replayed: the one early call is still there and
    // was neither sent nor dropped.
    EXPECT_EQ(FirebaseManager::functionQueue().size(), 1u);
    // The queue outlives the scene. Left alone, this call would make the next case count 2.
    FirebaseManager::functionQueue().clear();
    runtime.scene().Clear();
    analytics->ScriptDependencyStartError(std::nullopt);
  }
}

TEST_F(AnalyticsTest, TopicsRaiseTheirEventsAndKeepTheirState) {
  // Topics without a script succeed, so "news" and the start-up topic need none.
  analytics->ScriptTopic("bad", {engine::TaskStatus::Faulted, "boom"});
  analytics->ScriptTopic("late", {engine::TaskStatus::Canceled, ""});
  BuildManager();
  EXPECT_EQ(store().GetInt(FirebaseMessagingManager::kMainStateKey), 1);
  EXPECT_TRUE(FirebaseMessagingManager::IsSubscribed("news")) << "a topic never stored counts as subscribed";

  std::vector<std::string> heard;
  int key = 0;
  // Added before the service is ready, so the completion of the start-up topic is heard too.
  FirebaseMessagingManager::OnSubscribeActionComplete.Add(&key, [&] { heard.push_back("subscribed"); });
  FirebaseMessagingManager::OnUnsubscribeActionComplete.Add(&key, [&] { heard.push_back("unsubscribed"); });
  FirebaseMessagingManager::OnSubscribeActionFailed.Add(&key, [&](const std::string& e) { heard.push_back("failed " + e); });
  FirebaseMessagingManager::OnUnsubscribeActionFailed.Add(&key, [&](const std::string& e) { heard.push_back("unfailed " + e); });
  StepUntilReady();
  Step(20);
  ASSERT_EQ(heard, std::vector<std::string>{"subscribed"}) << "the start-up topic";
  // The state key is a fixed prefix followed by the topic name, and 1 stands for subscribed.
  EXPECT_EQ(store().GetInt("firebase_messaging_state_REMOTE_CONFIG"), 1);

  // Drops the start-up entry, leaving room for exactly the three results requested next.
  heard.clear();
  FirebaseMessagingManager::Unsubscribe("news");
  FirebaseMessagingManager::Subscribe("bad");
  FirebaseMessagingManager::Unsubscribe("late");
  Step(20);
  FirebaseMessagingManager::OnSubscribeActionComplete.Remove(&key);
  FirebaseMessagingManager::OnUnsubscribeActionComplete.Remove(&key);
  FirebaseMessagingManager::OnSubscribeActionFailed.Remove(&key);
  FirebaseMessagingManager::OnUnsubscribeActionFailed.Remove(&key);

  // Results arrive in the order of the requests. A fault passes its error text along, while a
  // cancelled task has none of its own and reports "Cancelled".
  EXPECT_EQ(heard, (std::vector<std::string>{"unsubscribed", "failed Failed with error: boom", "unfailed Cancelled"}));
  EXPECT_FALSE(FirebaseMessagingManager::IsSubscribed("news"));
  // The state is written on success, so a failed subscribe leaves no key behind.
  EXPECT_FALSE(store().HasKey("firebase_messaging_state_bad"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Subscribe notifications failed! Error: boom"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Unsubscribe notifications cancelled!"));
  // A fault is also left in the crash log, prefixed with the action that failed.
  bool crashLine = false;
  for (const AnalyticsRecord& r : analytics->Records())
    crashLine |= r.kind == AnalyticsRecord::Kind::CrashLog && r.value == "Subscribe - boom";
  EXPECT_TRUE(crashLine);
}

TEST_F(AnalyticsTest, TokenIsKeptButNeverLoggedAndMessagesAreReported) {
  // The text is distinctive, so finding it anywhere in the log can only mean the token was written
  // there.
  analytics->ScriptToken("tok-SECRET-991");
  BuildManager();
  StepUntilReady();
  Step(20);
  auto* messaging = manager->messagingManager();
  ASSERT_NE(messaging, nullptr);
  EXPECT_EQ(messaging->registrationToken(), "tok-SECRET-991");
  EXPECT_TRUE(log.Contains("Received messaging token!"));
  EXPECT_FALSE(log.Contains("tok-SECRET-991"));

  engine::PushMessage message;
  message.from = "Sender.One";
  analytics->DeliverMessage(message);
  Step(2);
  EXPECT_TRUE(log.Contains("Received message from Sender.One"));
  auto events = analytics->Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().name, "messaging_message");
  // The sender goes through the rules for parameter values: lowered, with its dot kept.
  EXPECT_EQ(events.back().parameters, (std::vector<AnalyticsParameter>{{"error", "sender.one"}}));
}

// The dependency answer comes on the service's own thread; the ready event still reaches the
// game on the main thread.
TEST_F(AnalyticsTest, ReadyFromTheWorkerThreadIsRaisedOnTheMainThread) {
  // Answers now come from another thread instead of within the call, so what the service reports
  // has to be carried over to the game's thread.
  analytics->SetWorkerInline(false);
  BuildManager();
  // A default thread id equals that of no running thread, so it doubles as "not raised yet" in the
  // loop condition.
  std::thread::id raisedOn;
  int key = 0;
  FirebaseManager::OnFirebaseInitialised.Add(&key, [&] { raisedOn = std::this_thread::get_id(); });
  StepUntilReady();
  // WaitIdle lets the worker finish its answer, and the step then gives the main thread a frame to
  // pick it up. The limit of 30 turns a lost event into a failed check instead of a hang.
  for (int i = 0; i < 30 && raisedOn == std::thread::id(); ++i) {
    analytics->WaitIdle();
    Step(1);
  }
  FirebaseManager::OnFirebaseInitialised.Remove(&key);
  // The frames are stepped from this test's own thread, which makes it the main thread for the
  // comparison.
  EXPECT_EQ(raisedOn, std::this_thread::get_id());
  // The installation id is a separate, later answer from the same worker, so it needs its own
  // round of waiting and stepping.
  for (int i = 0; i < 30 && manager->instanceId().empty(); ++i) {
    analytics->WaitIdle();
    Step(1);
  }
  EXPECT_FALSE(manager->instanceId().empty());
}

}  // namespace
