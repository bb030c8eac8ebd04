/*
 * Answers review requests and launches from scripted results after a delay in pumped time. Both
 * methods copy the scripted error when called, so a later Script leaves answers already waiting
 * unchanged.
 */
#include "engine/services/desktop/ReviewStandIn.h"

namespace engine {

ReviewStandIn::ReviewStandIn(MainThreadDispatcher& dispatcher) : m_scheduler(dispatcher, "review") {}

void ReviewStandIn::RequestReviewFlow(RequestCallback onDone) {
  // Failed requests count too. The number also names the info, so if the first request fails and
  // the second succeeds, that one gets "review-2".
  ++m_requests;
  std::optional<ReviewInfo> info;
  if (!m_requestError) info = ReviewInfo{"review-" + std::to_string(m_requests)};
  m_scheduler.Schedule(m_latency, [this, info, error = m_requestError, onDone = std::move(onDone)] {
    m_scheduler.Deliver(DeliverOn::MainThread, [onDone, info, error] {
      if (onDone) onDone(info, error);
    });
  });
}

void ReviewStandIn::LaunchReviewFlow(const ReviewInfo& info, LaunchCallback onDone) {
  m_launches.push_back(info.id);
  m_scheduler.Schedule(m_latency, [this, error = m_launchError, onDone = std::move(onDone)] {
    m_scheduler.Deliver(DeliverOn::MainThread, [onDone, error] {
      if (onDone) onDone(error);
    });
  });
}

void ReviewStandIn::Script(std::optional<std::string> requestError, std::optional<std::string> launchError,
                           double latencySeconds) {
  m_requestError = std::move(requestError);
  m_launchError = std::move(launchError);
  m_latency = latencySeconds;
}

}  // namespace engine
