#pragma once
// The app-distribution portal's store service, as store detection uses it: initialise with a
// listener that hears success or failure, later, on the main thread through the dispatcher.

#include <functional>
#include <string>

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
  /// Advances the service by real seconds (the service hub calls it every frame).
  virtual void Pump(double realSeconds) { (void)realSeconds; }
};

}  // namespace engine
