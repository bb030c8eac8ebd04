#pragma once
// A network status that tests set by hand, to play a device that loses or changes its link.

#include "engine/services/NetworkStatus.h"

namespace engine {

/// Answers what the test set (a local-area link by default).
class NetworkStatusStandIn : public NetworkStatus {
 public:
  NetworkReachability Reachability() const override { return m_reachability; }
  void Set(NetworkReachability reachability) { m_reachability = reachability; }

 private:
  NetworkReachability m_reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

}  // namespace engine
