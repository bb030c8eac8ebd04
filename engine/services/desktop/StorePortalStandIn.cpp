/*
 * Answers store initialization after a scripted delay, calling one of the listener's two callbacks
 * on the main thread.
 */
#include "engine/services/desktop/StorePortalStandIn.h"

namespace engine {

StorePortalStandIn::StorePortalStandIn(MainThreadDispatcher& dispatcher) : m_scheduler(dispatcher, "store") {}

void StorePortalStandIn::Initialize(StoreListener listener) {
  ++m_initializeCalls;
  // A silent call is counted, but no callback follows.
  if (m_silent) return;
  // The outcome is captured here, so a later Script call does not change an answer already
  // scheduled.
  m_scheduler.Schedule(m_latency, [this, error = m_error, listener = std::move(listener)] {
    m_scheduler.Deliver(DeliverOn::MainThread, [error, listener] {
      if (!error) {
        if (listener.onInitialized) listener.onInitialized();
      } else if (listener.onInitializeFailed) {
        listener.onInitializeFailed(*error);
      }
    });
  });
}

void StorePortalStandIn::Script(std::optional<std::string> error, double latencySeconds, bool silent) {
  m_error = std::move(error);
  m_latency = latencySeconds;
  m_silent = silent;
}

}  // namespace engine
