/*
 * Turns a reachability value into its fixed text; a value outside the enumerators reads as
 * "NotReachable", and the views point to string literals, so they never dangle.
 */
#include "engine/services/NetworkStatus.h"

namespace engine {

std::string_view NetworkReachabilityName(NetworkReachability reachability) {
  switch (reachability) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  return "NotReachable";
}

}  // namespace engine
