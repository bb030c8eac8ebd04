#include "engine/services/desktop/AnalyticsStandIn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/storage/DataFolder.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;
using Kind = AnalyticsRecord::Kind;

// A missing file gives an empty list, while a blank or malformed line makes parse throw and so
// fails the test.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(AnalyticsStandIn, DependencyCheckAnswersFromTheWorkerAndThenHandsOutTheToken) {
  MainThreadDispatcher dispatcher;
  AnalyticsStandIn analytics(dispatcher);
  analytics.ScriptDependencies(DependencyStatus::Available, 0.5);
  analytics.ScriptToken("tok-1", 0.25);
  std::optional<DependencyStatus> status;
  std::thread::id checkThread;
  std::vector<std::string> tokens;
  analytics.SetTokenReceivedHandler([&](const std::string& t) { tokens.push_back(t); });
  // An empty return means that the check has started; its result comes later through the callback.
  EXPECT_FALSE(analytics.CheckAndFixDependencies([&](DependencyStatus s) {
    status = s;
    checkThread = std::this_thread::get_id();
  }));
  analytics.Pump(0.49);
  ASSERT_TRUE(analytics.WaitIdle());
  EXPECT_FALSE(status);
  // 0.49 + 0.01 reaches the scripted 0.5 s exactly.
  analytics.Pump(0.01);
  ASSERT_TRUE(analytics.WaitIdle());
  EXPECT_EQ(status, DependencyStatus::Available);
  EXPECT_NE(checkThread, std::this_thread::get_id());
  EXPECT_TRUE(tokens.empty());
  // The token's 0.25 s run from the end of the check. Counted from the start they would have been
  // over by 0.5 s, yet no token had come by then.
  analytics.Pump(0.25);
  ASSERT_TRUE(analytics.WaitIdle());
  EXPECT_EQ(tokens, std::vector<std::string>{"tok-1"});
}

TEST(AnalyticsStandIn, DependencyFailuresAndSilence) {
  MainThreadDispatcher dispatcher;
  AnalyticsStandIn analytics(dispatcher);
  analytics.SetWorkerInline(true);
  int tokens = 0;
  analytics.SetTokenReceivedHandler([&](const std::string&) { ++tokens; });

  std::optional<DependencyStatus> status;
  analytics.ScriptDependencies(DependencyStatus::UnavailableMissing);
  analytics.CheckAndFixDependencies([&](DependencyStatus s) { status = s; });
  analytics.Pump(10.0);
  EXPECT_EQ(status, DependencyStatus::UnavailableMissing);
  EXPECT_EQ(DependencyStatusName(*status), "UnavailableMissing");
  EXPECT_EQ(tokens, 0);  // no token without the service

  // Cleared so that the silent run cannot pass or fail on the status left by the run before it.
  status.reset();
  analytics.ScriptDependencies(DependencyStatus::Available, 0.1, /*silent=*/true);
  analytics.CheckAndFixDependencies([&](DependencyStatus s) { status = s; });
  analytics.Pump(10.0);
  EXPECT_FALSE(status);

  analytics.ScriptDependencyStartError("no play services");
  // The start error is returned from the call, and the callback then never runs, however long the
  // test pumps.
  EXPECT_EQ(analytics.CheckAndFixDependencies([&](DependencyStatus s) { status = s; }), "no play services");
  analytics.Pump(10.0);
  EXPECT_FALSE(status);
}

TEST(AnalyticsStandIn, RecordsWhatWasSentAndAppendsItAsJsonLines) {
  zindle::test::TempDir temp;
  // Points below the temporary directory, so the later read also shows that writing creates the
  // folder.
  const std::string dir = temp / "data";  // not made yet
  DataFolder folder(dir);
  MainThreadDispatcher dispatcher;
  AnalyticsStandIn analytics(dispatcher, &folder);
  // The explicit std::string and std::int64_t choose the type in which a parameter is stored;
  // records[1] style comparisons need the same type, not just the same number.
  analytics.LogEvent("camera_stats", {{"time_in_mode", std::string("camera_angle_2")}, {"n", std::int64_t{3}}, {"s", 1.5}});
  analytics.LogEvent("app_open", {});
  analytics.SetUserProperty("app_store", "GooglePlay");
  analytics.SetUserId("user-1");
  analytics.CrashLog("Subscribe - boom");
  analytics.CrashRecordException("bad state");
  analytics.CrashSetCustomKey("app_store", "GooglePlay");
  // A null callback is accepted: the subscription is still recorded.
  analytics.SubscribeTopic("REMOTE_CONFIG", nullptr);
  analytics.DeliverToken("secret-token");  // handed over, never written
  ASSERT_TRUE(analytics.WaitIdle());

  auto records = analytics.Records();
  // Two events, a user property, the user id, a crash log, an exception, a custom key and a
  // subscription make eight. The delivered token adds no record.
  ASSERT_EQ(records.size(), 8u);
  EXPECT_EQ(records[0].kind, Kind::Event);
  EXPECT_EQ(records[0].parameters[1], (AnalyticsParameter{"n", std::int64_t{3}}));
  EXPECT_EQ(records[4].kind, Kind::CrashLog);
  EXPECT_EQ(records[4].value, "Subscribe - boom");
  EXPECT_EQ(analytics.Events().size(), 2u);
  EXPECT_EQ(analytics.UserProperty("app_store"), "GooglePlay");
  EXPECT_EQ(analytics.UserId(), "user-1");

  auto lines = ReadLines(dir + "/" + AnalyticsStandIn::kDefaultFileName);
  ASSERT_EQ(lines.size(), 8u);
  // Comparing parsed JSON instead of text leaves key order and spacing out of the check.
  EXPECT_EQ(lines[0], nlohmann::json::parse(
                          R"({"type":"event","name":"camera_stats","params":{"time_in_mode":"camera_angle_2","n":3,"s":1.5}})"));
  EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"type":"event","name":"app_open","params":{}})"));
  EXPECT_EQ(lines[2], nlohmann::json::parse(R"({"type":"user_property","name":"app_store","value":"GooglePlay"})"));
  EXPECT_EQ(lines[3], nlohmann::json::parse(R"({"type":"user_id","value":"user-1"})"));
  EXPECT_EQ(lines[5]["type"], "exception");
  EXPECT_EQ(lines[7], nlohmann::json::parse(R"({"type":"subscribe","name":"REMOTE_CONFIG"})"));
  // The file is searched as plain text so that the token would be found under any key or in any
  // record.
  std::ifstream raw(dir + "/" + AnalyticsStandIn::kDefaultFileName);
  std::stringstream text;
  text << raw.rdbuf();
  EXPECT_EQ(text.str().find("secret-token"), std::string::npos);
}

TEST(AnalyticsStandIn, InstallationIdIsKeptPerInstallationAndCanFail) {
  zindle::test::TempDir dir;
  DataFolder folder(dir.Path());
  MainThreadDispatcher dispatcher;
  std::string first;
  {
    // This instance lives in its own scope and is gone before the next one starts, so the id can
    // carry over only through the data folder.
    AnalyticsStandIn analytics(dispatcher, &folder);
    analytics.SetWorkerInline(true);
    analytics.GetInstallationId([&](const TaskOutcome& o, const std::string& id) {
      EXPECT_EQ(o.status, TaskStatus::Completed);
      first = id;
    });
    analytics.Pump(0.1);
    EXPECT_EQ(first.size(), 22u);
  }
  AnalyticsStandIn again(dispatcher, &folder);
  EXPECT_EQ(again.InstallationId(), first);

  again.SetWorkerInline(true);
  // The first argument would be an error from the call itself; with nullopt the call starts and
  // the task fails later, through the callback.
  again.ScriptInstallationIdFailure(std::nullopt, {TaskStatus::Faulted, "no network"});
  std::optional<TaskOutcome> outcome;
  again.GetInstallationId([&](const TaskOutcome& o, const std::string&) { outcome = o; });
  again.Pump(0.1);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->status, TaskStatus::Faulted);
  EXPECT_EQ(outcome->errorMessage, "no network");

  again.ScriptInstallationIdFailure("unsupported device");
  // Now the error is returned directly, so no callback is needed and null will do.
  EXPECT_EQ(again.GetInstallationId(nullptr), "unsupported device");
  again.ScriptInstallations(false);
  EXPECT_FALSE(again.HasInstallations());
  // Without installations the call also returns an error at once.
  EXPECT_TRUE(again.GetInstallationId(nullptr));
}

TEST(AnalyticsStandIn, TopicTasksEndAsScripted) {
  MainThreadDispatcher dispatcher;
  AnalyticsStandIn analytics(dispatcher);
  analytics.SetWorkerInline(true);
  analytics.ScriptTopicLatency(0.3);
  // Outcomes are scripted by topic name and apply to unsubscribing as well as subscribing; an
  // unscripted topic such as "news" completes.
  analytics.ScriptTopic("cancelled", {TaskStatus::Canceled, ""});
  analytics.ScriptTopic("failing", {TaskStatus::Faulted, "SERVICE_NOT_AVAILABLE"});
  std::vector<std::string> done;
  // `what` is copied into the callback because the parameter ends when note returns, long before
  // the task does; `done` outlives the pumps and is captured by reference.
  auto note = [&](std::string what) {
    return [&done, what](const TaskOutcome& o) {
      const char* status = o.status == TaskStatus::Completed ? "ok" : o.status == TaskStatus::Canceled ? "cancel" : "fail";
      done.push_back(what + " " + status + (o.errorMessage.empty() ? "" : " " + o.errorMessage));
    };
  };
  analytics.SubscribeTopic("news", note("sub news"));
  analytics.SubscribeTopic("cancelled", note("sub cancelled"));
  analytics.UnsubscribeTopic("failing", note("unsub failing"));
  analytics.Pump(0.2);
  EXPECT_TRUE(done.empty());
  // 0.2 + 0.1 reaches the 0.3 s latency shared by the three tasks, which then finish in the order
  // they were started.
  analytics.Pump(0.1);
  EXPECT_EQ(done, (std::vector<std::string>{"sub news ok", "sub cancelled cancel", "unsub failing fail SERVICE_NOT_AVAILABLE"}));
  EXPECT_EQ(analytics.Records()[2].kind, Kind::Unsubscribe);
}

TEST(AnalyticsStandIn, PushMessagesReachTheHandler) {
  MainThreadDispatcher dispatcher;
  AnalyticsStandIn analytics(dispatcher);
  std::vector<std::string> from;
  analytics.SetMessageReceivedHandler([&](const PushMessage& m) { from.push_back(m.from); });
  analytics.DeliverMessage({"/topics/REMOTE_CONFIG", "m1", {}, false});
  // Delivery needs no pump, but the handler may still be running on the worker, so the test waits
  // before it reads the list.
  ASSERT_TRUE(analytics.WaitIdle());
  EXPECT_EQ(from, std::vector<std::string>{"/topics/REMOTE_CONFIG"});
}

}  // namespace
