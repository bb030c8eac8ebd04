/*
 * Builds the desktop set of services in its constructor. Each is made as a shared pointer and
 * handed to a setter of the hub; four are given the hub's dispatcher to answer through.
 */
#include "engine/services/desktop/DesktopServiceHub.h"

#include <memory>

#include "engine/services/desktop/AdsStandIn.h"
#include "engine/services/desktop/AnalyticsStandIn.h"
#include "engine/services/desktop/DesktopJavaBridge.h"
#include "engine/services/desktop/DesktopNetworkStatus.h"
#include "engine/services/desktop/DesktopUrlOpener.h"
#include "engine/services/desktop/ReviewStandIn.h"
#include "engine/services/desktop/ShareSheetStandIn.h"
#include "engine/services/desktop/StorePortalStandIn.h"

namespace engine {

DesktopServiceHub::DesktopServiceHub(DataFolder* folder) {
  SetAds(std::make_shared<AdsStandIn>(Dispatcher()));
  // The file name is left at its default, so the trail goes to analytics.jsonl.
  SetAnalytics(std::make_shared<AnalyticsStandIn>(Dispatcher(), folder));
  SetJava(std::make_shared<DesktopJavaBridge>());
  SetStore(std::make_shared<StorePortalStandIn>(Dispatcher()));
  SetReview(std::make_shared<ReviewStandIn>(Dispatcher()));
  SetShare(std::make_shared<ShareSheetStandIn>());
  SetUrls(std::make_shared<DesktopUrlOpener>());
  SetNetwork(std::make_shared<DesktopNetworkStatus>());
}

}  // namespace engine
