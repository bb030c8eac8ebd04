#pragma once
// Whether the device can reach the internet, and by which kind of link, as the application facts
// report it. It is a hint of the link state, not a promise that a request will succeed: callers
// still handle failed requests. Main thread.

#include <string_view>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// "NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork".
std::string_view NetworkReachabilityName(NetworkReachability reachability);

class NetworkStatus {
 public:
  virtual ~NetworkStatus() = default;
  virtual NetworkReachability Reachability() const = 0;
  /// Reachable by a link of any kind.
  bool IsReachable() const { return Reachability() != NetworkReachability::NotReachable; }
};

}  // namespace engine
