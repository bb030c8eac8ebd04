#pragma once
// The in-app review service: request a review flow, then launch it with the information the
// request gave. Both answer later, on the main thread through the dispatcher. The desktop has no
// review flow: its request fails with an error, so callers end there.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/ServiceScheduler.h"

namespace engine {

/// What a successful request hands to the launch.
struct ReviewInfo {
  std::string id;
};

class ReviewService {
 public:
  using RequestCallback = std::function<void(std::optional<ReviewInfo> info, std::optional<std::string> error)>;
  using LaunchCallback = std::function<void(std::optional<std::string> error)>;

  virtual ~ReviewService() = default;
  virtual void RequestReviewFlow(RequestCallback onDone) = 0;
  virtual void LaunchReviewFlow(const ReviewInfo& info, LaunchCallback onDone) = 0;
  virtual void Pump(double realSeconds) { (void)realSeconds; }
};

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
