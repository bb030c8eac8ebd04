#pragma once
// The desktop's link state, read from the machine's network interfaces.

#include "engine/services/NetworkStatus.h"

namespace engine {

/// The desktop answer: a local-area link while some interface other than loopback is up and
/// running with an IPv4 or IPv6 address, else not reachable. A desktop has no carrier link.
class DesktopNetworkStatus : public NetworkStatus {
 public:
  NetworkReachability Reachability() const override;
};

}  // namespace engine
