#include "engine/services/ServiceHub.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/services/desktop/AdsStandIn.h"
#include "engine/services/desktop/DesktopServiceHub.h"
#include "engine/services/testing/NetworkStatusStandIn.h"

namespace {

using namespace engine;

TEST(NetworkStatus, AnyLinkCountsAsReachableAndTheHubAnswersWhatItWasGiven) {
  DesktopServiceHub hub;
  // The desktop never reports a carrier link, whatever this machine's interfaces are.
  EXPECT_NE(hub.Network().Reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);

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
  auto hub = std::make_shared<DesktopServiceHub>();
  auto ads = std::make_shared<AdsStandIn>(hub->Dispatcher());
  ads->SetDelivery(DeliverOn::MainThread);
  hub->SetAds(ads);
  runtime.AddSystem(hub);
  // ASSERT rather than EXPECT, because the next line dereferences the current hub.
  ASSERT_EQ(ServiceHub::Current(), hub.get());
  EXPECT_EQ(&ServiceHub::Current()->Ads(), ads.get());
  EXPECT_FALSE(hub->Java().FindClass("com.tarvel.tarvelcore.SystemInfo"));  // desktop

  int loaded = 0;
  hub->Ads().LoadInterstitialAd("int", {}, [&](auto ad, auto) { loaded += ad ? 1 : 0; });
  runtime.time().timeScale = 0.0f;  // paused: answers still come
  // With timeScale at 0, scaled time would stand still; 0.25 s of real time is half the load's
  // latency.
  runtime.Frame(0.25);
  EXPECT_EQ(loaded, 0);
  runtime.Frame(0.25);  // 0.5 s of real time: the load is due and drained in the same frame
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(hub->Dispatcher().Pending(), 0u);
}

}  // namespace
