// The desktop implementations of the smaller services.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/services/desktop/DesktopJavaBridge.h"
#include "engine/services/desktop/DesktopUrlOpener.h"
#include "engine/services/desktop/ReviewStandIn.h"
#include "engine/services/desktop/ShareSheetStandIn.h"
#include "engine/services/desktop/StorePortalStandIn.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace engine;

constexpr const char* kSystemInfo = "com.tarvel.tarvelcore.SystemInfo";

TEST(JavaBridge, DesktopFindsNothing) {
  DesktopJavaBridge bridge;
  EXPECT_FALSE(bridge.AttachCurrentThread());
  EXPECT_FALSE(bridge.CurrentActivity());
  EXPECT_FALSE(bridge.FindClass(kSystemInfo));
  // Built by hand because FindClass returns nothing on the desktop; this way the static call
  // itself is shown to give no result as well.
  JavaClass made(kSystemInfo);
  EXPECT_FALSE(bridge.CallStaticInt(made, "GetDensity", {}));
}

TEST(UrlOpener, DesktopSpawnsWithoutAShellAndSurvivesAMissingProgram) {
  zindle::test::LogCapture log;
  DesktopUrlOpener missing("zindle-no-such-opener");
  // The link passes the URL check, so the false result comes from the failed start, which the
  // warning confirms.
  EXPECT_FALSE(missing.Open("https://example.com/"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "failed to start"));

  // The program is found on PATH and gets the link as its one argument.
  DesktopUrlOpener opener("true");
  // A shell would split this link at the semicolon and run "false" as a second command.
  EXPECT_TRUE(opener.Open("https://example.com/?q=1;false"));
  DesktopUrlOpener refused("true");
  // The program would accept any argument, so the refusal has to come from the link check made
  // before it is started.
  EXPECT_FALSE(refused.Open("file:///tmp"));
}

TEST(StorePortalStandIn, AnswersSuccessOrFailureOnTheMainThread) {
  MainThreadDispatcher dispatcher;
  StorePortalStandIn store(dispatcher);
  std::vector<std::string> heard;
  StoreListener listener{[&] { heard.push_back("ok"); }, [&](const std::string& e) { heard.push_back("failed " + e); }};
  store.Initialize(listener);
  store.Pump(0.2);
  EXPECT_TRUE(heard.empty());  // waits for the drain
  dispatcher.Drain();
  // Scripts an error and a latency of 1.0 s: after the first 0.5 s the drain finds nothing, and
  // after the second it delivers the failure.
  store.Script("Not ready", 1.0);
  store.Initialize(listener);
  store.Pump(0.5);
  dispatcher.Drain();
  store.Pump(0.5);
  dispatcher.Drain();
  // A silent run adds no line to `heard` but still counts as an Initialize call, hence three calls
  // and two answers.
  store.Script(std::nullopt, 0.0, /*silent=*/true);
  store.Initialize(listener);
  store.Pump(10.0);
  dispatcher.Drain();
  EXPECT_EQ(heard, (std::vector<std::string>{"ok", "failed Not ready"}));
  EXPECT_EQ(store.InitializeCalls(), 3);
}

TEST(ReviewStandIn, DesktopRequestFailsAndAScriptedFlowLaunches) {
  MainThreadDispatcher dispatcher;
  ReviewStandIn review(dispatcher);
  std::vector<std::string> heard;
  // A successful request launches the review from inside its own callback, so both answers end up
  // in one list in the order they came.
  auto request = [&] {
    review.RequestReviewFlow([&](std::optional<ReviewInfo> info, std::optional<std::string> error) {
      heard.push_back(info ? "info " + info->id : "error " + error.value_or(""));
      if (info) {
        review.LaunchReviewFlow(*info, [&](std::optional<std::string> e) { heard.push_back(e ? "launch " + *e : "launched"); });
      }
    });
    // The launch starts only when the request's answer is drained, so it needs a later frame to
    // come due; three frames of 0.2 s cover both steps.
    for (int frame = 0; frame < 3; ++frame) {
      review.Pump(0.2);
      dispatcher.Drain();
    }
  };
  request();
  EXPECT_EQ(heard, std::vector<std::string>{std::string("error ") + ReviewStandIn::kDesktopError});
  heard.clear();
  // A null error replaces the desktop default, so the next request succeeds.
  review.Script(std::nullopt);
  request();
  // The id ends in 2 because the failed first request was counted too.
  EXPECT_EQ(heard, (std::vector<std::string>{"info review-2", "launched"}));
  EXPECT_EQ(review.Launches(), std::vector<std::string>{"review-2"});
}

TEST(ShareSheetStandIn, LogsAndKeepsWhatWouldBeShared) {
  zindle::test::LogCapture log;
  ShareSheetStandIn share;
  ShareRequest request{"Title of the share message!", "This is the subject of the share message!", "text/plain", "",
                       true, "Share Via"};
  EXPECT_TRUE(share.Share(request));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Title of the share message!"));
  EXPECT_TRUE(log.Contains("chooser \"Share Via\""));
  share.SetFails(true);
  EXPECT_FALSE(share.Share(request));
  // A failing share is kept as well; SetFails changes only the returned value.
  EXPECT_EQ(share.Shared().size(), 2u);
  EXPECT_EQ(share.Shared()[0], request);
}

}  // namespace
