#pragma once
// The app-distribution portal's store service, as store detection uses it: initialise with a
// listener that hears success or failure. The stand-in answers later, on the main thread
// through the dispatcher, and is scriptable (success, failure with a message, latency, silence).

#include <functional>
#include <optional>
#include <string>

#include "engine/services/ServiceScheduler.h"

namespace engine {

struct StoreListener {
  std::function<void()> onInitialized;
  std::function<void(const std::string& error)> onInitializeFailed;
};

class StorePortal {
 public:
  virtual ~StorePortal() = default;
  /// Starts the store service; exactly one of the listener's callbacks follows (unless silent).
  virtual void Initialize(StoreListener listener) = 0;
  /// Advances the service by real seconds (the Runtime calls it every frame).
  virtual void Pump(double realSeconds) { (void)realSeconds; }
};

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
