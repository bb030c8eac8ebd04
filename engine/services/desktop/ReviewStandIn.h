#pragma once
// The desktop review service. The desktop has no review flow: by default the request fails with
// an error, so callers end there. Answers wait in pumped time and arrive on the main thread
// through the dispatcher, as the real service's do; tests script a flow that succeeds.

#include <optional>
#include <string>
#include <vector>

#include "engine/services/ReviewService.h"
#include "engine/services/desktop/ServiceScheduler.h"

namespace engine {

class ReviewStandIn : public ReviewService {
 public:
  static constexpr const char* kDesktopError = "In-app review is not available on this device.";

  /// The desktop answer by default: the request fails with kDesktopError.
  explicit ReviewStandIn(MainThreadDispatcher& dispatcher);

  void RequestReviewFlow(RequestCallback onDone) override;
  void LaunchReviewFlow(const ReviewInfo& info, LaunchCallback onDone) override;
  void Pump(double realSeconds) override { m_scheduler.Pump(realSeconds); }

  /// Empty errors: the request gives an info and the launch succeeds.
  void Script(std::optional<std::string> requestError, std::optional<std::string> launchError = std::nullopt,
              double latencySeconds = 0.2);
  int Requests() const { return m_requests; }
  /// Ids of the infos launched, in order.
  const std::vector<std::string>& Launches() const { return m_launches; }

 private:
  std::optional<std::string> m_requestError{kDesktopError};
  std::optional<std::string> m_launchError;
  double m_latency = 0.2;
  int m_requests = 0;
  std::vector<std::string> m_launches;
  ServiceScheduler m_scheduler;
};

}  // namespace engine
