#pragma once
// The desktop store service: it answers later, on the main thread through the dispatcher, and is
// scriptable (success, failure with a message, latency, silence). By default it succeeds.

#include <optional>
#include <string>

#include "engine/services/StorePortal.h"
#include "engine/services/desktop/ServiceScheduler.h"

namespace engine {

class StorePortalStandIn : public StorePortal {
 public:
  explicit StorePortalStandIn(MainThreadDispatcher& dispatcher);

  void Initialize(StoreListener listener) override;
  void Pump(double realSeconds) override { m_scheduler.Pump(realSeconds); }

  /// Empty error: success; otherwise failure with this text.
  void Script(std::optional<std::string> error, double latencySeconds = 0.2, bool silent = false);
  int InitializeCalls() const { return m_initializeCalls; }

 private:
  std::optional<std::string> m_error;
  double m_latency = 0.2;
  bool m_silent = false;
  int m_initializeCalls = 0;
  ServiceScheduler m_scheduler;
};

}  // namespace engine
