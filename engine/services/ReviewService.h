#pragma once
// The in-app review service: request a review flow, then launch it with the information the
// request gave. Both answer later, on the main thread through the dispatcher.

#include <functional>
#include <optional>
#include <string>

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

}  // namespace engine
