// The ad manager over the desktop ads service: start-up, floor groups and their retries, the
// requests' consent values, the inspector's two steps, interstitials with the wait screen and
// its watchdog, the rewarded handshake, and banners with their overlay levels, size changes
// and preload.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/services/desktop/AdsStandIn.h"
#include "engine/services/desktop/DesktopServiceHub.h"
#include "engine/services/testing/FakeJavaBridge.h"
#include "engine/services/testing/NetworkStatusStandIn.h"
#include "game/ads/AdMob_Manager.h"
#include "game/content/AdsContent.h"
#include "game/framework/platform/JarLoader.h"
#include "tests/support/GameFixture.h"

namespace zindle::test {
namespace {

using engine::AdKind;
using engine::AdPosition;
using engine::AdShowEvent;
using engine::AdSize;
using Kinds = AdMob_Manager::PlatformAdData;

// Runs AdMob_Manager against a scripted ads service in simulated frames. The constructor wires the
// service and network into the hub, BuildManager or StartUp then creates the manager, and the
// tests compare its public flags with the service's own records of loads, calls and banners. A
// test that needs a special unit script, stored value or failure listener for the preloads must
// set it before StartUp, because the preloads are already out when that returns.
class AdManager : public GameFixture {
 protected:
  std::shared_ptr<engine::DesktopServiceHub> hub = std::make_shared<engine::DesktopServiceHub>();
  // Takes the hub's dispatcher at construction, so it must stay declared below the hub: members
  // are initialised in declaration order.
  std::shared_ptr<engine::AdsStandIn> service = std::make_shared<engine::AdsStandIn>(hub->Dispatcher());
  std::shared_ptr<engine::NetworkStatusStandIn> network = std::make_shared<engine::NetworkStatusStandIn>();
  // BuildManager replaces this pointer and waitScreen. A test that clears the scene must build
  // again before it uses either.
  AdMob_Manager* ads = nullptr;
  engine::SceneObject* waitScreen = nullptr;
  // Reward events by name, in order of arrival. A test that runs several cases clears the list
  // between them.
  std::vector<std::string> events;

  AdManager() {
    service->SetWorkerInline(true);
    hub->SetAds(service);
    hub->SetNetwork(network);
    runtime.AddSystem(hub);
    // Units without a script of their own fill after 0.1 s, so the tests can wait for a load in
    // short, known times.
    engine::AdUnitScript quick;
    quick.loadLatencySeconds = 0.1;
    service->SetDefaultUnitScript(quick);
  }

  /// Builds the manager with the default ad configuration, changed by `tune`, and runs its start.
  void BuildManager(const std::function<void(AdMob_Manager&)>& tune = {}) {
    Build([&](engine::Scene& s) {
      engine::SceneObject* o = s.CreateObject("Ads");
      ads = o->AddComponent<AdMob_Manager>();
      ads->platformAdData = content::DefaultAdPlatformData();
      waitScreen = s.CreateObject("Wait", o->transform());
      // Starts hidden, so a test that finds it active knows that the manager switched it on.
      waitScreen->SetActive(false);
      ads->interstitialWaitScreen = waitScreen;
      // Runs last, so a test can override the defaults above, and before the first frame below, so
      // the manager's start already sees the changed configuration.
      if (tune) tune(*ads);
    });
    Step(1);
  }
  /// Start-up through the service's initialisation; the preloads are then out.
  void StartUp(const std::function<void(AdMob_Manager&)>& tune = {}) {
    BuildManager(tune);
    // The cap of 200 frames turns an initialisation that never completes into a failed assertion
    // instead of an endless loop.
    for (int i = 0; i < 200 && !ads->isAdMobInitialized(); ++i) Step(1);
    ASSERT_TRUE(ads->isAdMobInitialized());
  }
  /// Frames until `done` holds (bounded).
  void StepUntil(const std::function<bool()>& done, double maxSeconds = 10) {
    // The condition is tested before each frame, so nothing steps if it already holds. With a
    // frameTime of 0.05 the default 10 s allow 200 frames. Running out of time is not reported, so
    // the caller has to check the state it waited for.
    for (int i = 0; i < static_cast<int>(maxSeconds / frameTime) && !done(); ++i) Step(1);
  }
  int LoadsOf(AdKind kind) const {
    // Held in a local so that begin and end belong to the same container.
    auto loads = service->Loads();
    return static_cast<int>(std::count_if(loads.begin(), loads.end(), [&](const auto& l) { return l.kind == kind; }));
  }
  int CallsStarting(const std::string& prefix) const {
    auto c = service->Calls();
    // rfind with position 0 can match only at the start of the string, which makes this a prefix
    // test: "Show(reward-0" counts a show of any floor of reward slot 0.
    return static_cast<int>(
        std::count_if(c.begin(), c.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
  }
  void RecordRewardEvents() {
    // The events are static members, so these listeners can be added before a manager exists. The
    // reward's value is dropped, as the tests check only which events come and in what order.
    AdMob_Manager::OnRewardAdShown.Add(this, [this] { events.push_back("Shown"); });
    AdMob_Manager::OnRewardAdRewarded.Add(this, [this](engine::AdReward) { events.push_back("Rewarded"); });
    AdMob_Manager::OnRewardAdClosed.Add(this, [this] { events.push_back("Closed"); });
    AdMob_Manager::OnRewardAdFailedToShow.Add(this, [this] { events.push_back("FailedToShow"); });
  }
  std::optional<engine::BannerState> ServiceBanner() const {
    // Asks the service rather than the manager, so a test can tell a wrong flag from a wrong
    // banner. The first match wins, and with no such banner the result is empty.
    for (const engine::BannerState& b : service->Banners())
      if (b.adUnitId.rfind("banner-", 0) == 0) return b;
    return std::nullopt;
  }
  bool BannerOnScreen() const {
    auto b = ServiceBanner();
    // A banner that is loaded but hidden, as after a preload, does not count as on screen, and
    // neither does a missing one.
    return b && b->loaded && b->visible;
  }
  /// Only one kind's slot, a group of `ids`.
  static void OnlyInterstitials(AdMob_Manager& m, std::vector<std::string> ids) {
    Kinds data;
    data.interstitialFloorData = {{std::move(ids)}};
    // All three platform entries get the same data, so the test does not depend on which one the
    // manager selects.
    m.platformAdData = {data, data, data};
  }
};

// ----------------------------------------------------------------------------
// Start-up, floor groups and retries

TEST_F(AdManager, AThreeIdGroupThatAlwaysFailsMakesSixteenLoadsWithWaitsGrowingByPassThenStops) {
  // Sets the resolution of the gaps measured below: at 0.05 s a frame, the 500 s run takes about
  // 10,000 frames.
  frameTime = 0.05;
  engine::AdUnitScript fails;
  fails.fill = false;
  fails.loadLatencySeconds = 0.1;
  service->SetDefaultUnitScript(fails);
  std::vector<double> failedAt;
  // Added before StartUp because the first load, a preload, goes out during start-up and its
  // failure must be timed too.
  AdMob_Manager::OnInterstitialAdFailedToLoad.Add(
      this, [&](engine::AdError) { failedAt.push_back(engine::Time::realtimeSinceStartupAsDouble()); });
  StartUp([](AdMob_Manager& m) { OnlyInterstitials(m, {"a", "b", "c"}); });
  // The waits add up to 3 x (10 + 20 + 30 + 40) = 300 s and the sixteen loads take 1.6 s, so a
  // seventeenth load would have ample time to appear.
  StepSeconds(500);

  auto loads = service->Loads();
  // One first load plus five passes of three retries. The ids go round in order, so load 16 is "a"
  // again.
  ASSERT_EQ(loads.size(), 16u);
  const char* order[] = {"a", "b", "c", "a", "b", "c", "a"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(loads[i].adUnitId, order[i]) << "load " << i;
  // The wait before each further load: none in the first pass, then 10 s times the pass.
  const double waits[] = {0, 0, 0, 10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40};
  ASSERT_EQ(failedAt.size(), 16u);
  for (int i = 0; i < 15; ++i) {
    // The time between two failures is the wait plus the next load's 0.1 s latency. After load 4
    // the wait is 10 s, so the gap must lie between 10.1 and 10.5 s; the spare 0.4 s absorbs
    // rounding to whole frames.
    double gap = failedAt[i + 1] - failedAt[i];
    EXPECT_GE(gap, waits[i] + 0.1) << "after load " << i + 1;
    EXPECT_LE(gap, waits[i] + 0.5) << "after load " << i + 1;
  }
  // The count stands at the five passes used up and the loading flag is off: the group has been
  // given up and is not sitting in another wait.
  EXPECT_EQ(ads->intFloorGroupAttemptedRetries[0], 5);
  EXPECT_FALSE(ads->intIsLoading[0]);
}

TEST_F(AdManager, WithoutInternetAFailedLoadIsNotRetriedAndASuccessResetsPassAndFloor) {
  engine::AdUnitScript fails;
  fails.fill = false;
  fails.loadLatencySeconds = 0.1;
  // Only "a" is scripted to fail; "b" keeps the default script and fills.
  service->ScriptUnit("a", fails);
  StartUp([](AdMob_Manager& m) { OnlyInterstitials(m, {"a", "b"}); });
  StepSeconds(1);
  // "a" failed, "b" filled: the slot is ready and back at its first id.
  EXPECT_TRUE(ads->intIsReady[0]);
  // Both floor ids are back at 0, so the next request begins with "a" again rather than with the
  // id that filled.
  EXPECT_EQ(ads->intSlotFloorId[0], 0);
  EXPECT_EQ(ads->intWantedFloorId, 0);
  EXPECT_EQ(ads->intFloorGroupAttemptedRetries[0], 0);

  // The link goes down only after the first round, so start-up and the move from "a" to "b" happen
  // with a connection.
  network->Set(engine::NetworkReachability::NotReachable);
  // The slot holds a ready ad, which has to go before a new request can be made.
  ads->DestroyInterstitialAd(0);
  ads->LoadInterstitialAd(false, true, 0);
  StepSeconds(30);
  // "a" and "b" from start-up, then "a" once more. With a link, "b" would have followed as the
  // fourth.
  EXPECT_EQ(LoadsOf(AdKind::Interstitial), 3) << "the failure of \"a\" is not retried without a link";
}

TEST_F(AdManager, AnAdapterNeverReadyHoldsTheCompletionFiveFramesAndSaysSo) {
  struct Case {
    double readyAfter;  // s; < 0 never
    int frames;         // from the service's callback to the ready event
    bool errorLine;
  };
  for (const Case& c : {Case{0, 1, false}, Case{-1, 6, true}}) {
    // Each case has its own runtime, hub and service, because the adapter script must be in place
    // before the manager starts its one initialisation.
    GameRuntime run;
    auto h = std::make_shared<engine::DesktopServiceHub>();
    auto s = std::make_shared<engine::AdsStandIn>(h->Dispatcher());
    s->SetWorkerInline(true);
    engine::AdsInitScript init;
    init.adapters = {{"standin.Adapter", "Ready", c.readyAfter, 5}};
    s->SetInitScript(init);
    h->SetAds(s);
    run.AddSystem(h);
    // Both begin at -1, so if neither event came the difference would be 0, which matches no case.
    std::int64_t calledAt = -1, readyAt = -1;
    AdMob_Manager::OnInitializationComplete.Add(
        this, [&](std::shared_ptr<const engine::InitializationStatus>) { calledAt = engine::Time::frameCount(); });
    AdMob_Manager::OnAdMobReady.Add(this, [&] { readyAt = engine::Time::frameCount(); });
    run.Build([](engine::Scene& scene) { scene.CreateObject("Ads")->AddComponent<AdMob_Manager>(); });
    run.Frames(60, 1.0 / 60.0);
    // A ready adapter costs one frame. One that is never ready costs the five waited frames and
    // that same one, so 6.
    EXPECT_EQ(readyAt - calledAt, c.frames) << "ready after " << c.readyAfter;
    // The log is not cleared between the cases here, so the case that expects no error line has to
    // come first.
    EXPECT_EQ(log.Contains("Waited 5 frames but standin.Adapter never became ready.."), c.errorLine);
  }
}

TEST_F(AdManager, ADensityOfZeroOrLessFallsBackTo160AndTheStoredTestModeSwitchesOnDebugLogging) {
  struct Case {
    std::int32_t density;  // from the Android bridge
    float dpi;
    bool errorLine;
  };
  // Stored before any manager is built, since the manager takes the test mode from the store at
  // its start.
  store().SetInt("admob_test_mode", 1);
  for (const Case& c : {Case{480, 480, false}, Case{0, 160, true}, Case{-3, 160, true}}) {
    SCOPED_TRACE(c.density);
    runtime.scene().Clear();
    // The instance pointer is static and outlives the scene, so it is reset by hand before the
    // next manager is built.
    AdMob_Manager::instance = nullptr;
    // Without this, the fallback line of one case would still be found in the next.
    log.Clear();
    auto bridge = std::make_shared<engine::FakeJavaBridge>();
    engine::SupportLibraryAnswers answers;
    answers.density = c.density;
    engine::HostSupportLibrary(*bridge, answers);
    // The density comes through this bridge, so the hub must have it before BuildManager runs the
    // manager's start.
    hub->SetJava(bridge);
    BuildManager();
    EXPECT_FLOAT_EQ(ads->scrDPI, c.dpi);
    EXPECT_EQ(log.Contains("DPI checks failed! Falling back to default!"), c.errorLine);
    // The result is pixels x 160 / dpi, so three times the dpi gives 480 in every row: 1440 x 160
    // / 480, or 480 x 160 / 160 after the fallback.
    EXPECT_FLOAT_EQ(ads->PxToDp(3 * c.dpi), 480);
    EXPECT_TRUE(ads->debugLogging);
    EXPECT_TRUE(ads->enableTestMode);
  }
}

TEST_F(AdManager, ABadRefIdIsRefusedWithItsLineAndChangesNoFlag) {
  StartUp();
  // Lets the preloads go out, so that the count taken next is settled and any later increase would
  // come from the refused calls.
  StepSeconds(1);
  const int loadsBefore = static_cast<int>(service->Loads().size());
  ads->LoadInterstitialAd(true, false, 4);
  ads->LoadBannerAd(AdSize::Banner(), AdPosition::Top, true, 2);
  ads->LoadRewardAd(true, 1);
  EXPECT_TRUE(log.Contains("4 is an invalid interstitial ref id, increase the size of the interstitialId array"));
  EXPECT_TRUE(log.Contains("2 is an invalid banner ad ref id"));
  EXPECT_TRUE(log.Contains("1 is an invalid reward ad ref id"));
  // The refused calls asked for their ads to be shown. Slot 0 must not pick up that wish, nor may
  // the active banner move to the bad id.
  EXPECT_EQ(ads->activeBannerRefId, 0);
  EXPECT_FALSE(ads->bannerWantedVisible[0]);
  EXPECT_FALSE(ads->intWantedVisible[0]);
  StepSeconds(1);
  EXPECT_EQ(static_cast<int>(service->Loads().size()), loadsBefore);
}

TEST_F(AdManager, StoreDetectionOnLinuxAndTheUnknownPlatformLine) {
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
  AdMob_Manager::PlatformData data = content::DefaultAdPlatformData();
  data.ThirdPartyAndroidAdData.rewardFloorData.clear();
  // Compares addresses: GetActive hands out the entry inside data, not a copy.
  EXPECT_EQ(data.GetActive(), &data.AndroidAdData);
  engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
  EXPECT_EQ(data.GetActive(), nullptr);
  EXPECT_TRUE(log.Contains("Unknown runtime platform! We don't know which admob ids to use!"));
  // The platform is set through a static call and not per manager, so it is put back for whatever
  // runs next.
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
}

// ----------------------------------------------------------------------------
// Requests and the inspector

TEST_F(AdManager, RequestsCarryNpaOneUntilConsentThenZeroWithTheNetworksValues) {
  StartUp();
  StepSeconds(1);
  auto loads = service->Loads();
  ASSERT_FALSE(loads.empty());
  // at() throws when the key is missing, so a request without any npa value fails the test as
  // well.
  for (const auto& l : loads) EXPECT_EQ(l.request.extras.at("npa"), "1") << l.adUnitId;
  auto has = [&](const char* network, const char* key, const char* value) {
    // Reads the service's records afresh on each call, so the same helper sees the values sent
    // after the consent changes.
    auto c = service->Consents();
    return std::find(c.begin(), c.end(), engine::MediationConsentRecord{network, key, value}) != c.end();
  };
  EXPECT_TRUE(has("Chartboost", "gdpr", "NonBehavioral"));
  EXPECT_TRUE(has("AdColony", "gdpr_consent_string", "0"));
  EXPECT_TRUE(has("InMobi", "gdpr_consent_available", "false"));
  // Shows that the value is absent before the grant, so finding it later proves that the grant
  // sent it.
  EXPECT_FALSE(has("Chartboost", "gdpr", "Behavioral"));

  ads->SetPersonalisationGranted(true);
  // The preloaded ad was requested with the old value. Destroying it forces a new request, which
  // is then the last one in the service's list.
  ads->DestroyRewardAd(0);
  ads->LoadRewardAd(false, 0);
  StepSeconds(1);
  EXPECT_EQ(service->Loads().back().request.extras.at("npa"), "0");
  EXPECT_TRUE(has("Chartboost", "gdpr", "Behavioral"));
  EXPECT_TRUE(has("AdColony", "gdpr_consent_string", "1"));
  EXPECT_TRUE(has("InMobi", "gdpr_consent_available", "true"));
  EXPECT_EQ(store().GetInt("personalisation_granted"), 1);
}

TEST_F(AdManager, TheInspectorsFirstCallOnlyStoresTheKeyAndSaysSoTheNextStartOpensIt) {
  StartUp();
  ads->OpenAdInspector();
  StepSeconds(1);
  EXPECT_EQ(store().GetInt("admob_test_mode"), 1);
  EXPECT_TRUE(log.Contains("AdMob test mode enabled, restart app to use ad inspector"));
  EXPECT_EQ(service->InspectorOpens(), 0);
  EXPECT_FALSE(ads->enableTestMode) << "takes effect at the next start";

  // The next start: test mode on, with the test devices, and the inspector opens.
  runtime.scene().Clear();
  // Clearing the scene and the instance imitates an app restart, while the store keeps the key
  // written by the first call.
  AdMob_Manager::instance = nullptr;
  StartUp();
  EXPECT_TRUE(ads->enableTestMode);
  ASSERT_TRUE(service->Configuration());
  EXPECT_EQ(service->Configuration()->testDeviceIds.front(), "SIMULATOR");
  ads->OpenAdInspector();
  StepSeconds(1);
  EXPECT_EQ(service->InspectorOpens(), 1);
  EXPECT_TRUE(log.Contains("Ad inspector opened successfully!"));
}

// ----------------------------------------------------------------------------
// Interstitials

TEST_F(AdManager, AnInterstitialShowsAfterTheWaitScreenAndTheBannerComesBackWhenItCloses) {
  StartUp();
  ads->LoadBannerAd(AdSize::SmartBanner(), AdPosition::Top, true, 0);
  // Waits for both: the interstitial must be ready to show without loading, and the banner must be
  // up for its hiding to mean anything.
  StepUntil([&] { return ads->intIsReady[0] && BannerOnScreen(); });
  ads->LoadInterstitialAd(true, true);
  Step(2);
  EXPECT_TRUE(waitScreen->activeSelf());
  EXPECT_TRUE(ads->isIntLoadingScreenActive());
  EXPECT_FALSE(BannerOnScreen()) << "one overlay level hides the banner";
  // Outlasts the wait screen's one second, after which the ad itself opens.
  StepSeconds(1.2);
  EXPECT_TRUE(ads->intIsVisible[0]);
  service->DismissShowingAd();
  Step(2);
  EXPECT_FALSE(waitScreen->activeSelf());
  EXPECT_FALSE(ads->isIntLoadingScreenActive());
  // Zero means that the hide made for the ad was matched by exactly one show. A leftover level
  // would keep later banners hidden.
  EXPECT_EQ(ads->bannerOverlayDepth, 0);
  EXPECT_TRUE(BannerOnScreen());
  EXPECT_TRUE(ads->intIsLoading[0]) << "reloaded at once after the dismissal";
}

TEST_F(AdManager, TheWatchdogLeavesTheBannerAwayWhileASilentInterstitialIsStillOnScreen) {
  engine::AdUnitScript silent;
  silent.loadLatencySeconds = 0.1;
  silent.showSteps = std::vector<engine::AdShowStep>{{AdShowEvent::Opened, 0}};  // never reports its close
  // The slot's first floor id is the one that loads, so scripting "high" alone decides how the
  // shown ad behaves.
  service->ScriptUnit("interstitial-0-high", silent);
  StartUp();
  ads->LoadBannerAd(AdSize::SmartBanner(), AdPosition::Top, true, 0);
  StepUntil([&] { return ads->intIsReady[0] && BannerOnScreen(); });
  ads->ShowInterstitialAd(true, 0);
  StepSeconds(4.5);  // 1 s of wait screen, then 3 s of watchdog
  EXPECT_FALSE(waitScreen->activeSelf());
  EXPECT_TRUE(ads->intIsVisible[0]);
  EXPECT_FALSE(BannerOnScreen()) << "not over a live ad";
  service->DismissShowingAd();
  // The late close must give the banner back and end at depth 0, although the watchdog has already
  // taken down the wait screen.
  Step(3);
  EXPECT_TRUE(BannerOnScreen());
  EXPECT_EQ(ads->bannerOverlayDepth, 0);
}

TEST_F(AdManager, AnInterstitialThatNeverOpensIsCancelledByTheWatchdogAndTheBannerReturns) {
  engine::AdUnitScript mute;
  mute.loadLatencySeconds = 0.1;
  // An empty list differs from leaving showSteps unset: a unit with the default script plays a
  // whole show.
  mute.showSteps = std::vector<engine::AdShowStep>{};  // the show is never answered
  service->ScriptUnit("interstitial-0-high", mute);
  StartUp();
  ads->LoadBannerAd(AdSize::SmartBanner(), AdPosition::Top, true, 0);
  StepUntil([&] { return ads->intIsReady[0] && BannerOnScreen(); });
  ads->ShowInterstitialAd(true, 0);
  StepSeconds(4.5);
  EXPECT_FALSE(waitScreen->activeSelf());
  // Here no ad ever opened, so the watchdog withdraws the wish to show and may release the banner,
  // unlike in the test with a live ad.
  EXPECT_FALSE(ads->intWantedVisible[0]);
  EXPECT_TRUE(BannerOnScreen());
}

TEST_F(AdManager, CancellingWhileTheInterstitialLoadsKeepsItReadyAndUnshown) {
  StartUp();
  StepSeconds(1);
  // Removes the preloaded ad so that the next call has to load. No frame runs between that call
  // and the cancel, so the cancel surely lands while the load is out.
  ads->DestroyInterstitialAd(0);
  ads->LoadInterstitialAd(true, false);
  EXPECT_TRUE(ads->intIsLoading[0]);
  ads->CancelInterstitialAd();
  StepSeconds(1);
  EXPECT_TRUE(ads->intIsReady[0]);
  EXPECT_FALSE(ads->intIsVisible[0]);
  // The visible flag alone could also be false after a show had ended; the call record proves that
  // no show was requested.
  EXPECT_EQ(CallsStarting("Show(interstitial"), 0);
}

// ----------------------------------------------------------------------------
// Rewarded ads

TEST_F(AdManager, TwoShowsBeforeTheLoadMakeOneRequestAndOneShow) {
  RecordRewardEvents();
  BuildManager();
  StepUntil([&] { return ads->isAdMobInitialized(); });
  ASSERT_TRUE(ads->rewardIsLoading[0]) << "the preload is out";
  ads->ShowRewardAd(0);
  ads->ShowRewardAd(0);
  // Long enough for the load and the whole show, but the reload comes five seconds after the close
  // and so does not yet add to the count.
  StepSeconds(5);
  EXPECT_EQ(LoadsOf(AdKind::Rewarded), 1);
  EXPECT_EQ(CallsStarting("Show(reward-0"), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"Shown", "Rewarded", "Closed"}));
}

TEST_F(AdManager, AnAdClosedBeforeItsRewardGivesShownThenClosedAndReloadsFiveSecondsLater) {
  engine::AdUnitScript early;
  early.loadLatencySeconds = 0.1;
  early.showSteps = std::vector<engine::AdShowStep>{{AdShowEvent::Opened, 0}, {AdShowEvent::Closed, 1}};
  service->ScriptUnit("reward-0-high", early);
  RecordRewardEvents();
  StartUp();
  StepSeconds(0.5);
  ads->ShowRewardAd(0);
  StepUntil([&] { return events.size() >= 2; });
  EXPECT_EQ(events, (std::vector<std::string>{"Shown", "Closed"}));
  EXPECT_FALSE(ads->rewardIsReady[0]);
  // The events end with the close, so 4.8 s later the reload must still be pending, and 0.4 s more
  // passes the five-second mark.
  StepSeconds(4.8);
  EXPECT_EQ(LoadsOf(AdKind::Rewarded), 1);
  StepSeconds(0.4);
  EXPECT_EQ(LoadsOf(AdKind::Rewarded), 2);
  StepSeconds(1);
  EXPECT_TRUE(ads->rewardIsReady[0]);
  EXPECT_FALSE(ads->rewardWantedVisible[0]) << "reloaded without showing";
}

// Every way a rewarded show can go wrong answers the screen waiting on it, once.
TEST_F(AdManager, EveryFailedRewardedShowEndsTheHandshakeOnce) {
  // Builds a unit that fills after 0.1 s and then plays the given show steps. An empty list gives
  // a show that is never answered.
  auto steps = [](std::vector<engine::AdShowStep> list) {
    engine::AdUnitScript s;
    s.loadLatencySeconds = 0.1;
    s.showSteps = std::move(list);
    return s;
  };
  engine::AdUnitScript fails;
  fails.fill = false;
  fails.loadLatencySeconds = 0.1;
  struct Case {
    const char* what;
    engine::AdUnitScript script;
    bool emptyUnitId = false;
  };
  const Case cases[] = {
      {"every load fails", fails},
      {"the show fails", steps({{AdShowEvent::FailedToShow, 0.1}})},
      // The service's own failure after the record-less reward is the same ending, not a second one.
      {"the reward comes without a record",
       steps({{AdShowEvent::Opened, 0}, {AdShowEvent::RewardedWithoutRecord, 0.2}, {AdShowEvent::FailedToShow, 0.1}})},
      {"the slot has no unit id", steps({}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime.scene().Clear();
    AdMob_Manager::instance = nullptr;
    events.clear();
    // Set before StartUp, because the preload made there already uses this case's script.
    service->SetDefaultUnitScript(c.script);
    StartUp([&](AdMob_Manager& m) {
      // Replaces the slot's whole floor group with a single empty id, before the manager's start
      // reads it.
      if (c.emptyUnitId) m.platformAdData.AndroidAdData.rewardFloorData[0].floorId = {""};
    });
    // Recording begins after start-up, so the events counted below belong to the show requested
    // here.
    RecordRewardEvents();
    StepSeconds(0.5);
    ads->ShowRewardAd(0);
    StepSeconds(2);
    // Counts by name rather than comparing the whole list, because some cases report "Shown"
    // before they fail and others do not.
    EXPECT_EQ(std::count(events.begin(), events.end(), "FailedToShow"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Rewarded"), 0);
  }
}

// ----------------------------------------------------------------------------
// Banners

TEST_F(AdManager, NestedOverlaysGiveTheBannerBackOnlyAfterTheSecondShowAndKeepAHiddenOneHidden) {
  StartUp();
  ads->LoadBannerAd(AdSize::SmartBanner(), AdPosition::Top, true, 0);
  StepUntil([&] { return BannerOnScreen(); });
  // Each hide with true adds an overlay level and each ordinary show takes one off: 1, 2, then 1
  // after the first show. The forced show leaves it at 1, and the last show brings it to 0.
  ads->HideBannerAd(true);
  ads->HideBannerAd(true);
  Step(1);
  EXPECT_FALSE(BannerOnScreen());
  ads->ShowBannerAd(ads->activeBannerRefId, false);
  Step(1);
  EXPECT_FALSE(BannerOnScreen()) << "still covered";
  // A forced show under the overlay waits for the last level rather than clearing them.
  ads->ShowBannerAd(0, true);
  Step(1);
  EXPECT_FALSE(BannerOnScreen());
  EXPECT_EQ(ads->bannerOverlayDepth, 1);
  ads->ShowBannerAd(ads->activeBannerRefId, false);
  Step(1);
  EXPECT_TRUE(BannerOnScreen());

  // Off before the overlays, off after them.
  ads->HideBannerAd(false);
  ads->HideBannerAd(true);
  ads->ShowBannerAd(ads->activeBannerRefId, false);
  Step(1);
  EXPECT_FALSE(BannerOnScreen());
  EXPECT_EQ(ads->bannerOverlayDepth, 0);
}

TEST_F(AdManager, ASizeChangeTakesTheBannerAwayAndRequestsTheNewSizeTenFramesLater) {
  StartUp();
  ads->LoadBannerAd(AdSize::SmartBanner(), AdPosition::Top, true, 0);
  StepUntil([&] { return BannerOnScreen(); });
  // Taken as a baseline, since start-up and the first request have already created views.
  const int creates = CallsStarting("Banner.Create");
  ads->LoadBannerAd(AdSize::MediumRectangle(), AdPosition::Bottom, true, 0);
  Step(1);
  EXPECT_FALSE(ads->bannerIsVisible[0]);
  EXPECT_FALSE(BannerOnScreen());
  // Nine frames after the request nothing may have been created; the three frames after that pass
  // the tenth.
  Step(8);
  EXPECT_EQ(CallsStarting("Banner.Create"), creates);
  Step(3);
  EXPECT_EQ(CallsStarting("Banner.Create"), creates + 1);
  StepUntil([&] { return BannerOnScreen(); });
  ASSERT_TRUE(ServiceBanner());
  EXPECT_EQ(ServiceBanner()->size, AdSize::MediumRectangle());
  EXPECT_EQ(ServiceBanner()->position, AdPosition::Bottom);
}

TEST_F(AdManager, ARetryPutsAMovedBannerWhereItWasMoved) {
  StartUp();
  ads->LoadBannerAd(300, 250, 10, 20, true, 1);
  StepUntil([&] { return ads->bannerIsReady[1]; });
  // Same size, different place: the view is already there, and 40, 60 becomes the position to
  // remember.
  ads->LoadBannerAd(300, 250, 40, 60, true, 1);
  engine::AdUnitScript fails;
  fails.fill = false;
  fails.loadLatencySeconds = 0.1;
  // The first load filled from "high". Making it fail now sends the new request on to "mid", so a
  // Create line for "mid" can come only from this retry.
  service->ScriptUnit("banner-1-high", fails);
  // The view is lost and requested again from memory: the moved place, not the first.
  ads->DestroyBannerAd(1, true);
  // This overload is given neither size nor position, so both must come from what the manager
  // remembered for slot 1.
  ads->LoadBannerAd(true, false, 1);
  StepSeconds(2);
  auto c = service->Calls();
  EXPECT_TRUE(std::find(c.begin(), c.end(), "Banner.Create(banner-1-mid, 300x250, 40, 60)") != c.end());
  EXPECT_TRUE(std::find(c.begin(), c.end(), "Banner.Create(banner-1-mid, 300x250, 10, 20)") == c.end());
}

TEST_F(AdManager, ThePreloadServesASmartRequestMadeBeforeStartUpAndMapsItsSizes) {
  struct Case {
    AdMob_Manager::BannerSizeType type;
    AdSize size;
  };
  for (const Case& c : {Case{AdMob_Manager::BannerSizeType::SMARTBANNER, AdSize::SmartBanner()},
                        Case{AdMob_Manager::BannerSizeType::BANNER, AdSize::Banner()},
                        Case{AdMob_Manager::BannerSizeType::LEADERBOARD, AdSize::Leaderboard()},
                        Case{AdMob_Manager::BannerSizeType::MEDIUMRECTANGLE, AdSize::MediumRectangle()}}) {
    SCOPED_TRACE(c.size.ToString());
    runtime.scene().Clear();
    AdMob_Manager::instance = nullptr;
    BuildManager([&](AdMob_Manager& m) { m.mainPreloadBannerType = c.type; });
    if (c.type == AdMob_Manager::BannerSizeType::SMARTBANNER) {
      // Asked before the service is ready: noted for the preload, which then shows it.
      ads->LoadBannerAd(300, 250, 0, 0, true, 1);
      ads->LoadBannerAd(AdSize::SmartBanner(), AdPosition::Bottom, true, 0);
    }
    // Covers the initialisation and the 0.1 s load, so the preloaded banner can be judged in its
    // final state.
    StepSeconds(2);
    auto b = ServiceBanner();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->size, c.size);
    if (c.type == AdMob_Manager::BannerSizeType::SMARTBANNER) {
      EXPECT_EQ(b->position, AdPosition::Bottom);
      EXPECT_TRUE(BannerOnScreen());
      EXPECT_EQ(CallsStarting("Banner.Create(banner-1"), 0) << "a custom size is not preloaded";
    } else {
      EXPECT_FALSE(BannerOnScreen()) << "preloaded hidden";
    }
  }
}

}  // namespace
}  // namespace zindle::test
