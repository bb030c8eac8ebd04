#include "engine/services/desktop/AdsStandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace engine;

// Worker deliveries run inline so each test reads a fixed order; one test checks the thread.
struct AdsFixture : ::testing::Test {
  MainThreadDispatcher dispatcher;
  // The screen is 1280 by 720 pixels at 320 dpi, which the banner sizes are worked out from, and
  // 3.0 is how many seconds a shown card stays up.
  AdsStandIn ads{dispatcher, AdsStandInSettings{320.0f, 1280, 720, 3.0}};
  std::vector<std::string> seen;  // what the game-side handlers saw

  AdsFixture() { ads.SetWorkerInline(true); }

  // Returns the ad, or null if the load failed. Each outcome also leaves a line in `seen`, so
  // tests that care only about the show clear the list afterwards.
  std::shared_ptr<FullScreenAd> LoadRewarded(const std::string& unit) {
    std::shared_ptr<FullScreenAd> loaded;
    ads.LoadRewardedAd(unit, AdRequest{{{"npa", "1"}}}, [&](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> e) {
      seen.push_back(e ? "load failed " + std::to_string(e->code) : "loaded");
      loaded = ad;
    });
    // An unscripted unit answers after 0.5 s, so with inline delivery this one pump runs the
    // callback before the return.
    ads.Pump(0.5);
    return loaded;
  }

  // The handlers write to the same list as the load and reward callbacks, so one comparison checks
  // the order across all of them.
  void Watch(FullScreenAd& ad) {
    ad.SetOnOpened([this] { seen.push_back("opened"); });
    ad.SetOnClosed([this] { seen.push_back("closed"); });
    ad.SetOnFailedToShow([this](const AdError& e) { seen.push_back("failed to show " + std::to_string(e.code)); });
  }

  // Keeps a reward callback that ran without a record ("no reward") apart from one that never ran,
  // which leaves no line. The cast to int keeps decimals out of the text, giving "coins 50".
  FullScreenAd::RewardCallback RewardRecorder() {
    return [this](std::optional<AdReward> r) {
      seen.push_back(r ? "rewarded " + r->type + " " + std::to_string(static_cast<int>(r->amount)) : "no reward");
    };
  }
};

TEST_F(AdsFixture, InitialisationReportsAdaptersFromTheWorkerAfterItsLatency) {
  // Real worker delivery is switched back on here because the test compares thread ids.
  ads.SetWorkerInline(false);
  AdsInitScript script;
  script.latencySeconds = 0.5;
  // The third value is the delay until the adapter is ready: A at once, B 0.1 s after
  // initialisation, and C never, because it is negative.
  script.adapters = {{"A", "ok", 0.0, 5}, {"B", "late", 0.1, 7}, {"C", "never", -1.0, 0}};
  ads.SetInitScript(script);
  std::shared_ptr<const InitializationStatus> status;
  std::thread::id calledOn;
  ads.Initialize([&](std::shared_ptr<const InitializationStatus> s) {
    status = s;
    calledOn = std::this_thread::get_id();
  });
  ads.Pump(0.4);
  // The callback writes `status` on the worker thread, so the test waits for it to go idle before
  // reading; otherwise the read would race with the write.
  ASSERT_TRUE(ads.WaitIdle());
  EXPECT_FALSE(status);  // not before its time
  // 0.4 + 0.1 reaches the scripted latency of 0.5 s.
  ads.Pump(0.1);
  ASSERT_TRUE(ads.WaitIdle());
  ASSERT_TRUE(status);
  EXPECT_NE(calledOn, std::this_thread::get_id());

  auto map = status->AdapterStatusMap();
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[0].name, "A");
  EXPECT_EQ(map[0].initializationState, AdapterState::Ready);
  EXPECT_EQ(map[1].initializationState, AdapterState::NotReady);
  ads.Pump(0.1);  // B becomes ready later, C never
  // The status object already handed out is live: the same pointer now reports B as ready without
  // another initialisation.
  EXPECT_EQ(status->FindAdapter("B")->initializationState, AdapterState::Ready);
  ads.Pump(100.0);
  EXPECT_EQ(status->FindAdapter("C")->initializationState, AdapterState::NotReady);
  // An unknown adapter name gives an empty result, so callers have to test it before
  // dereferencing.
  EXPECT_FALSE(status->FindAdapter("D"));
}

TEST_F(AdsFixture, SilentInitialisationNeverAnswers) {
  AdsInitScript script;
  script.silent = true;
  ads.SetInitScript(script);
  bool called = false;
  ads.Initialize([&](auto) { called = true; });
  ads.Pump(1000.0);
  // Pumping and draining together rule out an answer waiting on either delivery path.
  dispatcher.Drain();
  EXPECT_FALSE(called);
  // The call is recorded even though it gets no answer.
  EXPECT_EQ(ads.Calls(), std::vector<std::string>{"Initialize"});
}

TEST_F(AdsFixture, RewardedShowRaisesOpenedRewardedClosedAndHoldsTheCard) {
  AdUnitScript unit;
  unit.reward = {"coins", 50};
  ads.ScriptUnit("rw", unit);
  auto ad = LoadRewarded("rw");
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->Kind(), AdKind::Rewarded);
  Watch(*ad);
  EXPECT_FALSE(ads.ShowingAd());
  ad->Show(RewardRecorder());
  EXPECT_EQ(seen, std::vector<std::string>{"loaded"});  // nothing inside the call
  // A pump of zero seconds still runs steps that are already due, which here raises the opened
  // event.
  ads.Pump(0.0);
  ASSERT_TRUE(ads.ShowingAd());
  EXPECT_EQ(ads.ShowingAd()->adUnitId, "rw");
  // The card starts at 3.0 s and counts down with the pumped time: 2.0 s leaves 1.0, and one more
  // second closes it.
  EXPECT_DOUBLE_EQ(ads.ShowingAd()->remainingSeconds, 3.0);
  ads.Pump(2.0);
  EXPECT_DOUBLE_EQ(ads.ShowingAd()->remainingSeconds, 1.0);
  ads.Pump(1.0);  // the card closes by itself
  EXPECT_FALSE(ads.ShowingAd());
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opened", "rewarded coins 50", "closed"}));
  EXPECT_EQ(ads.Events(), (std::vector<std::string>{"loaded(rw)", "opened(rw)", "rewarded(rw, coins, 50)", "closed(rw)"}));

  ad->Show(RewardRecorder());  // an ad shows once
  ads.Pump(0.0);
  // The second show is reported through the failed-to-show handler with code 1, and again only
  // after a pump.
  EXPECT_EQ(seen.back(), "failed to show 1");
}

TEST_F(AdsFixture, ScriptedShowOrders) {
  struct Case {
    const char* what;
    std::vector<AdShowStep> steps;
    std::vector<std::string> expected;
  };
  // Each delay counts from the step before it, not from the call to Show. In the case that closes
  // before rewarding, the close comes at 1 s and the reward 0 s later, so the reward stays last;
  // measured from the start it would have come before the close.
  const Case cases[] = {
      {"closed before the reward", {{AdShowEvent::Opened, 0}, {AdShowEvent::Closed, 1}}, {"opened", "closed"}},
      {"reward callback without a record",
       {{AdShowEvent::Opened, 0}, {AdShowEvent::RewardedWithoutRecord, 1}, {AdShowEvent::Closed, 0}},
       {"opened", "no reward", "closed"}},
      {"failed to show", {{AdShowEvent::FailedToShow, 0.2}}, {"failed to show 7"}},
      {"close reported before the reward",
       {{AdShowEvent::Opened, 0}, {AdShowEvent::Closed, 1}, {AdShowEvent::Rewarded, 0}},
       {"opened", "closed", "rewarded Reward 1"}},
      {"never reports back", {}, {}},
  };
  for (const Case& c : cases) {
    seen.clear();
    AdUnitScript unit;
    unit.showSteps = c.steps;
    // Set for all the cases, but it surfaces only where the script has a FailedToShow step.
    unit.showError.code = 7;
    ads.ScriptUnit(c.what, unit);
    auto ad = LoadRewarded(c.what);
    ASSERT_TRUE(ad) << c.what;
    // Drops the "loaded" line so that the expected lists hold show events only.
    seen.clear();
    Watch(*ad);
    ad->Show(RewardRecorder());
    // Five seconds outlast the longest script, which ends after 1 s, so nothing is still pending
    // at the comparison.
    ads.Pump(5.0);
    EXPECT_EQ(seen, c.expected) << c.what;
    // A card still showing would make the next case's show fail, since only one ad can be on
    // screen.
    ads.DismissShowingAd();  // clear a card left on screen
    ad->Destroy();
  }
}

TEST_F(AdsFixture, DismissClosesNowAndDestroyStopsEvents) {
  auto first = LoadRewarded("a");
  auto second = LoadRewarded("b");
  seen.clear();
  Watch(*first);
  first->Show(RewardRecorder());
  ads.Pump(0.5);
  // The second ad has no handlers yet, so its refusal leaves no line in `seen`.
  second->Show();  // another ad is on screen
  ads.Pump(0.0);
  // Dismissing raises the closed event at once and drops the remaining steps, so no reward is
  // given. It returns true only if a card was showing, hence false on the second call.
  EXPECT_TRUE(ads.DismissShowingAd());
  ads.Pump(10.0);  // the scripted reward and close no longer come
  EXPECT_EQ(seen, (std::vector<std::string>{"opened", "closed"}));
  EXPECT_FALSE(ads.DismissShowingAd());

  seen.clear();
  Watch(*second);
  second->Destroy();
  // A destroyed ad does not even report a failed show, although its handlers were set before
  // Destroy.
  second->Show();
  ads.Pump(10.0);
  EXPECT_TRUE(seen.empty());
}

TEST_F(AdsFixture, LoadsFillOrFailPerUnitAndRecordTheirRequests) {
  AdUnitScript failing;
  failing.fill = false;
  failing.loadError = {9, "Network error.", "standin.ads", std::nullopt};
  // Slower than the default 0.5 s, so the unit requested first answers second.
  failing.loadLatencySeconds = 2.0;
  ads.ScriptUnit("bad", failing);
  AdUnitScript silent;
  silent.silentLoad = true;
  ads.ScriptUnit("silent", silent);

  std::vector<std::string> answers;
  // `answers` is captured by reference and `name` by value, because the returned callback runs
  // after this lambda's parameter is gone.
  auto record = [&](const char* name) {
    return [&answers, name](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> e) {
      answers.push_back(std::string(name) + (ad ? " ad" : "") + (e ? " " + e->ToString() : ""));
    };
  };
  ads.LoadInterstitialAd("bad", AdRequest{{{"npa", "0"}}}, record("bad"));
  ads.LoadInterstitialAd("good", AdRequest{}, record("good"));
  ads.LoadRewardedInterstitialAd("silent", AdRequest{}, record("silent"));
  ads.Pump(0.5);
  EXPECT_EQ(answers, std::vector<std::string>{"good ad"});
  // 0.5 + 1.5 makes the 2.0 s that the failing unit waits.
  ads.Pump(1.5);
  EXPECT_EQ(answers, (std::vector<std::string>{"good ad",
                                                "bad Code: 9, Message: Network error., Domain: standin.ads"}));
  ads.Pump(100.0);
  EXPECT_EQ(answers.size(), 2u);

  // Load records follow the order of the requests, not of the answers, and include the silent unit
  // that never answered.
  auto loads = ads.Loads();
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_EQ(loads[0].adUnitId, "bad");
  EXPECT_EQ(loads[0].request.extras.at("npa"), "0");
  EXPECT_EQ(loads[2].kind, AdKind::RewardedInterstitial);
}

TEST_F(AdsFixture, MainThreadDeliveryWaitsForTheDrain) {
  ads.SetDelivery(DeliverOn::MainThread);
  auto ad = LoadRewarded("m");
  EXPECT_FALSE(ad);
  EXPECT_TRUE(seen.empty());
  dispatcher.Drain();
  EXPECT_EQ(seen, std::vector<std::string>{"loaded"});
}

TEST_F(AdsFixture, BannerViewsRecordPlacementAndReportTheirLoad) {
  AdUnitScript failing;
  failing.fill = false;
  ads.ScriptUnit("bad-banner", failing);

  auto top = ads.CreateBannerView("banner", AdSize::SmartBanner(), AdPosition::Top);
  // This overload places the banner by x and y instead of by a screen edge. It is never loaded,
  // which the later `loaded` check relies on.
  auto square = ads.CreateBannerView("banner", AdSize::Custom(250, 250), 10, 20);
  auto bad = ads.CreateBannerView("bad-banner", AdSize::Banner(), AdPosition::Bottom);
  top->SetOnLoaded([&] { seen.push_back("top loaded"); });
  bad->SetOnLoadFailed([&](const AdError& e) { seen.push_back("bad failed " + std::to_string(e.code)); });
  top->LoadAd({});
  top->Hide();
  bad->LoadAd({});
  EXPECT_TRUE(seen.empty());
  ads.Pump(0.5);
  // No loadError was scripted for this unit, so the failure carries the default code 3.
  EXPECT_EQ(seen, (std::vector<std::string>{"top loaded", "bad failed 3"}));

  // 320 dpi: two pixels per dp; the smart banner spans the screen, 360 dp high -> 32 dp.
  EXPECT_FLOAT_EQ(top->GetWidthInPixels(), 1280.0f);
  EXPECT_FLOAT_EQ(top->GetHeightInPixels(), 64.0f);
  // 250 dp at two pixels per dp gives 500 pixels, and the size is known although this banner never
  // loaded.
  EXPECT_FLOAT_EQ(square->GetWidthInPixels(), 500.0f);

  top->Show();
  top->SetPosition(AdPosition::Bottom);
  square->SetPosition(30, 40);
  bad->Destroy();
  // A destroyed banner drops out of the list and the rest keep their creation order: index 0 is
  // the top banner and index 1 the square one.
  auto banners = ads.Banners();
  ASSERT_EQ(banners.size(), 2u);
  EXPECT_TRUE(banners[0].loaded);
  EXPECT_TRUE(banners[0].visible);
  EXPECT_EQ(banners[0].position, AdPosition::Bottom);
  EXPECT_FALSE(banners[1].loaded);
  EXPECT_TRUE(banners[1].placedByXY);
  EXPECT_EQ(banners[1].x, 30);
  EXPECT_EQ(banners[1].y, 40);

  // The call log keeps the destroyed banner's entries, and a fixed size is written in dp, not
  // pixels.
  EXPECT_EQ(ads.Calls(), (std::vector<std::string>{
                             "Banner.Create(banner, SmartBanner, Top)",
                             "Banner.Create(banner, 250x250, 10, 20)",
                             "Banner.Create(bad-banner, 320x50, Bottom)",
                             "Banner.Load(banner)",
                             "Banner.Hide(banner)",
                             "Banner.Load(bad-banner)",
                             "Banner.Show(banner)",
                             "Banner.Move(banner, Bottom)",
                             "Banner.Move(banner, 30, 40)",
                             "Banner.Destroy(bad-banner)",
                         }));
}

TEST_F(AdsFixture, ConsentConfigurationAndInspectorAreRecorded) {
  ads.SetMediationConsent("net-a", "gdpr", "1");
  ads.SetRequestConfiguration({{"SIMULATOR", "dev-1"}, true});
  ads.SetiOSAppPauseOnBackground(true);
  EXPECT_EQ(ads.Consents(), (std::vector<MediationConsentRecord>{{"net-a", "gdpr", "1"}}));
  EXPECT_EQ(ads.Configuration()->testDeviceIds, (std::vector<std::string>{"SIMULATOR", "dev-1"}));
  EXPECT_EQ(ads.Configuration()->tagForChildDirectedTreatment, true);
  EXPECT_EQ(ads.AppPauseOnBackground(), true);

  std::vector<std::string> results;
  ads.OpenAdInspector([&](std::optional<AdError> e) { results.push_back(e ? e->message : "opened"); });
  // Set between the two opens but before any pump. The first open still reports "opened", so each
  // open takes the result in force when it is called, not when it is answered.
  ads.SetInspectorResult(AdError{4, "No test device.", "standin.ads", std::nullopt});
  ads.OpenAdInspector([&](std::optional<AdError> e) { results.push_back(e ? e->message : "opened"); });
  ads.Pump(0.1);
  EXPECT_EQ(results, (std::vector<std::string>{"opened", "No test device."}));
  EXPECT_EQ(ads.InspectorOpens(), 2);
}

}  // namespace
