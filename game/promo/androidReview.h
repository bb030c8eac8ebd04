#pragma once
// androidReview: runs the platform's in-app review flow (request, then launch with what the
// request gave) through the engine's review service. The outcome of the launch is not used:
// whether a review shows is the platform's business.

#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/services/ReviewService.h"

class androidReview : public engine::Behaviour {
  ENGINE_COMPONENT(androidReview)

 public:
  /// The first created.
  static engine::Ref<androidReview> instance;

  androidReview() = default;
  androidReview(const androidReview& other) : engine::Behaviour(other) {}

  /// Requests a review flow and, when that succeeds, launches it.
  void showAppReview();
  /// A flow is between its request and the end of its launch.
  bool isRunning() const { return m_running; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine ReviewFlow();

  // Runtime state
  std::optional<engine::ReviewInfo> m_reviewInfo;  // the current flow's, dropped when it ends
  bool m_running = false;
};
