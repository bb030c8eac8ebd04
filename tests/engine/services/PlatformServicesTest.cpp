#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/services/AdsStandIn.h"
#include "engine/services/NetworkStatus.h"
#include "engine/services/ReviewService.h"
#include "engine/services/ServiceHub.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/StorePortal.h"
#include "engine/services/UrlOpener.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace engine;

TEST(UrlOpener, OpensOnlyWebAndStoreLinks) {
  struct Case {
    const char* url;
    bool opens;
  };
  // Each row goes through both the plain check and an opener, which must agree. The refused rows
  // cover other schemes, a missing "//" or host, and characters that could be misread once the
  // link becomes a program argument.
  const Case cases[] = {
      {"https://play.example.com/store/apps/details?id=com.tarvel.zindle", true},
      {"http://example.com/", true},
      {"HTTPS://EXAMPLE.COM", true},  // schemes in any case
      {"market://details?id=com.tarvel.zindle", true},
      {"amzn://apps/android?p=com.tarvel.zindle", true},
      {"samsungapps://AppRating/com.tarvel.zindle", true},
      {"itms-apps://itunes.example.com/app/id123", true},
      {"itms-appss://apps.example.com/app/id123", true},
      {"macappstore://apps.example.com/app/id123", true},
      {"file:///etc/passwd", false},
      {"javascript://alert(1)", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"ftp://example.com/file", false},
      {"https://", false},                      // nothing after the scheme
      {"https:example.com", false},             // no "//"
      {"", false},
      {"://example.com", false},
      {"-https://example.com", false},          // would read as an option
      {"https://example.com/a b", false},       // spaces
      {"https://example.com/\n--help", false},  // control characters
      {"https://example.com/\x7f", false},
      {" https://example.com", false},
  };
  zindle::test::LogCapture log;
  RecordingUrlOpener opener;
  for (const Case& c : cases) {
    EXPECT_EQ(IsOpenableUrl(c.url), c.opens) << c.url;
    EXPECT_EQ(opener.Open(c.url), c.opens) << c.url;
  }
  // Rebuilds the list of accepted links in table order, so the comparison shows that the opener
  // kept each of them unchanged and recorded none of the refused ones.
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    if (c.opens) expected.push_back(c.url);
  }
  EXPECT_EQ(opener.Opened(), expected);
  EXPECT_FALSE(log.Contains("passwd"));  // refused links are not echoed
}

TEST(UrlOpener, DesktopSpawnsWithoutAShellAndSurvivesAMissingProgram) {
  zindle::test::LogCapture log;
  // A program that cannot be started must come back as false with a warning, not as an exception
  // or a silent success.
  DesktopUrlOpener missing("zindle-no-such-opener");
  EXPECT_FALSE(missing.Open("https://example.com/"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "failed to start"));

  // The program is found on PATH and gets the link as its one argument.
  DesktopUrlOpener opener("true");
  // In a shell the ";" would end the command and start a second one, "false"; as part of a single
  // argument it is just text.
  EXPECT_TRUE(opener.Open("https://example.com/?q=1;false"));
  // "true" can be started, as the line above shows, so this false comes from the refused scheme
  // and not from the program.
  DesktopUrlOpener refused("true");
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
  // The answer is now an error due after 1.0 s. The two pumps of 0.5 s add up to exactly that, and
  // each is followed by a Drain so the callback can run.
  store.Script("Not ready", 1.0);
  store.Initialize(listener);
  store.Pump(0.5);
  dispatcher.Drain();
  store.Pump(0.5);
  dispatcher.Drain();
  // A silent script never answers: even 10 s of pumping adds nothing to heard, though the call
  // itself is still counted, giving three calls and two answers.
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
  auto request = [&] {
    review.RequestReviewFlow([&](std::optional<ReviewInfo> info, std::optional<std::string> error) {
      heard.push_back(info ? "info " + info->id : "error " + error.value_or(""));
      if (info) {
        // This callback can run after the outer one has returned, so it uses only heard, which
        // outlives both, and not info or error, which are parameters of the outer callback.
        review.LaunchReviewFlow(*info, [&](std::optional<std::string> e) { heard.push_back(e ? "launch " + *e : "launched"); });
      }
    });
    // One round is not enough, because the launch is requested from inside the first answer and
    // needs a later Pump and Drain of its own.
    for (int frame = 0; frame < 3; ++frame) {
      review.Pump(0.2);
      dispatcher.Drain();
    }
  };
  request();
  EXPECT_EQ(heard, std::vector<std::string>{std::string("error ") + ReviewStandIn::kDesktopError});
  heard.clear();
  // No error in the script means success. The id is "review-2" because this is the second request,
  // even though the first one failed.
  review.Script(std::nullopt);
  request();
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
  // The failed share is kept as well: both calls are in the list, and only the return value tells
  // them apart.
  EXPECT_EQ(share.Shared().size(), 2u);
  EXPECT_EQ(share.Shared()[0], request);
}

TEST(NetworkStatus, AnyLinkCountsAsReachableAndTheHubAnswersWhatItWasGiven) {
  ServiceHub hub;
  // The desktop never reports a carrier link, whatever this machine's interfaces are.
  EXPECT_NE(hub.Network().Reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);

  // The hub and this function share the object, so each Set below changes what the hub answers
  // without installing it again. The null passed next leaves it in place.
  auto network = std::make_shared<NetworkStatusStandIn>();
  hub.SetNetwork(network);
  hub.SetNetwork(nullptr);  // ignored
  EXPECT_TRUE(hub.Network().IsReachable());
  network->Set(NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_TRUE(hub.Network().IsReachable());
  network->Set(NetworkReachability::NotReachable);
  EXPECT_FALSE(hub.Network().IsReachable());
  EXPECT_EQ(NetworkReachabilityName(hub.Network().Reachability()), "NotReachable");
}

TEST(ServiceHub, FramesPumpTheServicesByRealTimeAndDrainBeforeUpdate) {
  Runtime runtime;
  auto hub = std::make_shared<ServiceHub>();
  // The ads service is given the hub's own dispatcher; with any other queue, the hub's frame would
  // not drain its answers.
  auto ads = std::make_shared<AdsStandIn>(hub->Dispatcher());
  ads->SetDelivery(DeliverOn::MainThread);
  hub->SetAds(ads);
  runtime.AddSystem(hub);
  // An assertion that stops here, because the next line dereferences Current().
  ASSERT_EQ(ServiceHub::Current(), hub.get());
  EXPECT_EQ(&ServiceHub::Current()->Ads(), ads.get());
  EXPECT_FALSE(hub->Java().FindClass("com.tarvel.tarvelcore.SystemInfo"));  // desktop

  int loaded = 0;
  // A load that fails passes a null ad and adds 0, so loaded counts successes only.
  hub->Ads().LoadInterstitialAd("int", {}, [&](auto ad, auto) { loaded += ad ? 1 : 0; });
  // With the time scale at 0, game time stands still. The answer can arrive only if the hub pumps
  // by the real frame length, 0.25 s and then 0.5 s in total.
  runtime.time().timeScale = 0.0f;  // paused: answers still come
  runtime.Frame(0.25);
  EXPECT_EQ(loaded, 0);
  runtime.Frame(0.25);  // 0.5 s of real time: the load is due and drained in the same frame
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(hub->Dispatcher().Pending(), 0u);
}

}  // namespace
