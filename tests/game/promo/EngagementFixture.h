#pragma once
// The framework's scene with the rating prompt, reminders, share sheet and debug panel, behind
// a service hub whose link opener, review flow, share sheet and Java bridge are scripted.

#include <memory>

#include "engine/services/ServiceHub.h"
#include "engine/services/desktop/DesktopServiceHub.h"
#include "engine/services/desktop/ReviewStandIn.h"
#include "engine/services/desktop/ShareSheetStandIn.h"
#include "engine/services/testing/RecordingUrlOpener.h"
#include "game/content/EngagementContent.h"
#include "game/content/FrameworkContent.h"
#include "game/framework/platform/CrossPlatformManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/GameRecorders.h"

namespace zindle::test {

class EngagementFixture : public GameFixture {
 protected:
  std::shared_ptr<engine::ServiceHub> hub = std::make_shared<engine::DesktopServiceHub>();
  std::shared_ptr<engine::RecordingUrlOpener> urls = std::make_shared<engine::RecordingUrlOpener>();
  std::shared_ptr<engine::ReviewStandIn> review = std::make_shared<engine::ReviewStandIn>(hub->Dispatcher());
  std::shared_ptr<engine::ShareSheetStandIn> share = std::make_shared<engine::ShareSheetStandIn>();
  content::FrameworkScene fw;
  content::EngagementScene eng;
  engine::Ref<CrossPlatformManager> stores;

  EngagementFixture() {
    runtime.AddSystem(hub);
    hub->SetUrls(urls);
    hub->SetReview(review);
    hub->SetShare(share);
    frameTime = 0.01;
  }

  /// Builds the scene for a build made for `store`, then runs the first frame.
  void BuildScene(CrossPlatformManager::AndroidStore store = CrossPlatformManager::AndroidStore::GooglePlay) {
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      engine::Transform* managers = fw.managers->transform();
      AddRecorder<RecordingPopups>(s, "Popups", managers);
      AddRecorder<RecordingSound>(s, "Sound", managers);
      stores = s.CreateObject("Stores", managers)->AddComponent<CrossPlatformManager>();
      stores->targetAndroidStore = store;
      eng = content::BuildEngagement(s, managers, fw.uiRoot->transform());
    });
    Step(1);
  }
};

}  // namespace zindle::test
