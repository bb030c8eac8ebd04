/*
 * Keeps the service set replaceable and drives it once per frame: FrameStart measures the real
 * time passed, and Pump hands it to the services before draining the dispatcher.
 */
#include "engine/services/ServiceHub.h"

namespace engine {

// The services go before the dispatcher they were made with.
ServiceHub::~ServiceHub() {
  // Each reset drops only the hub's reference; a service shared elsewhere outlives it.
  m_ads.reset();
  m_analytics.reset();
  m_store.reset();
  m_review.reset();
}

ServiceHub* ServiceHub::Current() {
  Runtime* runtime = Runtime::CurrentOrNull();
  return runtime ? runtime->GetSystem<ServiceHub>() : nullptr;
}

// Ignoring null keeps an installed service in place, because the accessors and Pump dereference
// the pointers unchecked.
void ServiceHub::SetAds(std::shared_ptr<AdsService> service) {
  if (service) m_ads = std::move(service);
}
void ServiceHub::SetAnalytics(std::shared_ptr<AnalyticsService> service) {
  if (service) m_analytics = std::move(service);
}
void ServiceHub::SetJava(std::shared_ptr<JavaBridge> service) {
  if (service) m_java = std::move(service);
}
void ServiceHub::SetStore(std::shared_ptr<StorePortal> service) {
  if (service) m_store = std::move(service);
}
void ServiceHub::SetReview(std::shared_ptr<ReviewService> service) {
  if (service) m_review = std::move(service);
}
void ServiceHub::SetShare(std::shared_ptr<ShareSheet> service) {
  if (service) m_share = std::move(service);
}
void ServiceHub::SetUrls(std::shared_ptr<UrlOpener> service) {
  if (service) m_urls = std::move(service);
}

void ServiceHub::SetNetwork(std::shared_ptr<NetworkStatus> service) {
  if (service) m_network = std::move(service);
}

void ServiceHub::Pump(double realSeconds) {
  // These four must be set by now. Draining last lets work they post while pumping run in this
  // same frame.
  m_ads->Pump(realSeconds);
  m_analytics->Pump(realSeconds);
  m_store->Pump(realSeconds);
  m_review->Pump(realSeconds);
  m_dispatcher.Drain();
}

void ServiceHub::FrameStart(Runtime& runtime) {
  // Real time, so that answers keep coming while the game is paused (time scale 0).
  double now = runtime.time().realtime;
  // The negative start value marks the first frame, which has no earlier reading. Later, 12.50
  // after 12.25 gives a step of 0.25.
  double step = m_lastRealtime < 0.0 ? runtime.time().unscaledDeltaTime : now - m_lastRealtime;
  m_lastRealtime = now;
  Pump(step);
}

}  // namespace engine
