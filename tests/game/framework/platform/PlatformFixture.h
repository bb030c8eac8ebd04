#pragma once
// A run with the service hub and a scripted analytics stand-in whose worker answers inline (so
// frames decide when answers land).

#include <memory>
#include <string>

#include "engine/services/ServiceHub.h"
#include "engine/services/desktop/AnalyticsStandIn.h"
#include "engine/services/desktop/DesktopServiceHub.h"
#include "game/framework/platform/FirebaseManager.h"
#include "tests/support/GameFixture.h"

namespace zindle::test {

class PlatformFixture : public GameFixture {
 protected:
  std::shared_ptr<engine::ServiceHub> hub = std::make_shared<engine::DesktopServiceHub>();
  std::shared_ptr<engine::AnalyticsStandIn> analytics = std::make_shared<engine::AnalyticsStandIn>(hub->Dispatcher());

  PlatformFixture() {
    runtime.AddSystem(hub);
    analytics->SetWorkerInline(true);
    hub->SetAnalytics(analytics);
  }

  /// Steps until the analytics service is ready (at most two seconds of frames).
  void StepUntilReady() {
    for (int i = 0; i < 120 && !FirebaseManager::IsInitialised(); ++i) {
      analytics->WaitIdle();
      Step(1);
    }
    ASSERT_TRUE(FirebaseManager::IsInitialised());
  }

  /// The events' names, in the order sent.
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (const auto& e : analytics->Events()) names.push_back(e.name);
    return names;
  }
};

}  // namespace zindle::test
