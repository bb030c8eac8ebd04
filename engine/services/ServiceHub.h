#pragma once
// Where game code finds the mobile services: one hub per Runtime, added to it as a system. The
// hub holds the services by their interfaces only; a set of implementations fills it
// (DesktopServiceHub for the desktop program), and tests swap in scripted stand-ins or fakes.
// Each frame (FrameStart) it pumps every service by the real time that passed and then drains
// the main-thread dispatcher, so answers that became due this frame reach the game before Update.

#include <memory>

#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Runtime.h"
#include "engine/services/AdsService.h"
#include "engine/services/AnalyticsService.h"
#include "engine/services/JavaBridge.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/services/NetworkStatus.h"
#include "engine/services/ReviewService.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/StorePortal.h"
#include "engine/services/UrlOpener.h"

namespace engine {

class ServiceHub : public RuntimeSystem {
 public:
  ~ServiceHub() override;

  /// The hub of the current Runtime; null when there is none or it has no hub.
  static ServiceHub* Current();

  MainThreadDispatcher& Dispatcher() { return m_dispatcher; }
  AdsService& Ads() { return *m_ads; }
  AnalyticsService& Analytics() { return *m_analytics; }
  JavaBridge& Java() { return *m_java; }
  StorePortal& Store() { return *m_store; }
  ReviewService& Review() { return *m_review; }
  ShareSheet& Share() { return *m_share; }
  UrlOpener& Urls() { return *m_urls; }
  NetworkStatus& Network() { return *m_network; }

  /// Swaps one service (a null pointer is ignored). Stand-ins given here should be made with
  /// this hub's Dispatcher().
  void SetAds(std::shared_ptr<AdsService> service);
  void SetAnalytics(std::shared_ptr<AnalyticsService> service);
  void SetJava(std::shared_ptr<JavaBridge> service);
  void SetStore(std::shared_ptr<StorePortal> service);
  void SetReview(std::shared_ptr<ReviewService> service);
  void SetShare(std::shared_ptr<ShareSheet> service);
  void SetUrls(std::shared_ptr<UrlOpener> service);
  void SetNetwork(std::shared_ptr<NetworkStatus> service);

  /// Pumps every service by `realSeconds`, then drains the dispatcher.
  void Pump(double realSeconds);

  // See: RuntimeSystem
  void FrameStart(Runtime& runtime) override;

 protected:
  /// Empty; the implementation set's constructor fills every service, made with Dispatcher().
  ServiceHub() = default;

 private:
  MainThreadDispatcher m_dispatcher;  // first: the services hold it, so it goes last
  std::shared_ptr<AdsService> m_ads;
  std::shared_ptr<AnalyticsService> m_analytics;
  std::shared_ptr<JavaBridge> m_java;
  std::shared_ptr<StorePortal> m_store;
  std::shared_ptr<ReviewService> m_review;
  std::shared_ptr<ShareSheet> m_share;
  std::shared_ptr<UrlOpener> m_urls;
  std::shared_ptr<NetworkStatus> m_network;
  double m_lastRealtime = -1.0;
};

}  // namespace engine
