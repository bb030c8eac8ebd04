#include "game/promo/androidReview.h"

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/ServiceHub.h"

engine::Ref<androidReview> androidReview::instance;

void androidReview::Awake() {
  if (!instance) instance = this;
}

void androidReview::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void androidReview::showAppReview() { StartRoutine(ReviewFlow()); }

engine::Routine androidReview::ReviewFlow() {
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!hub) co_return;
  m_running = true;
  // Each flow asks the service anew, as a new review manager would.
  engine::ReviewService& service = hub->Review();
  struct Answer {
    bool done = false;
    std::optional<engine::ReviewInfo> info;
    std::optional<std::string> error;
  };
  auto request = std::make_shared<Answer>();
  service.RequestReviewFlow([request](std::optional<engine::ReviewInfo> info, std::optional<std::string> error) {
    request->info = std::move(info);
    request->error = std::move(error);
    request->done = true;
  });
  // Named: a predicate that owns something must not be a temporary of the co_await (Routine.h).
  auto answered = [request] { return request->done; };
  co_await engine::Wait::Until(answered);
  // A failed request ends the flow without a word to the player.
  if (request->error || !request->info) {
    engine::Log::Info("promo", "in-app review unavailable: " + request->error.value_or("no review info"));
    m_running = false;
    co_return;
  }
  m_reviewInfo = request->info;
  auto launch = std::make_shared<bool>(false);
  service.LaunchReviewFlow(*m_reviewInfo, [launch](std::optional<std::string>) { *launch = true; });
  auto launched = [launch] { return *launch; };
  co_await engine::Wait::Until(launched);
  m_reviewInfo.reset();
  m_running = false;
}
