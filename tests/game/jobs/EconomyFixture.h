#pragma once
// The default scene's framework, later managers and cash, fuel and garage content, with a
// vehicle manager that stands in a small roster and an ad manager that records interstitials.
// Rewarded ads come from the ads service stand-in, answering inline as frames pump it.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/desktop/AdsStandIn.h"
#include "engine/services/desktop/DesktopServiceHub.h"
#include "engine/ui/UILabel.h"
#include "game/content/AdsContent.h"
#include "game/content/EconomyContent.h"
#include "game/content/FrameworkContent.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/GarageManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleController.h"
#include "tests/support/GameFixture.h"
#include "tests/support/GameRecorders.h"

namespace zindle::test {

/// One roster entry as a test writes it.
struct RosterEntry {
  std::string name;
  float price = 0;             // cash, 0: none
  float topSpeed = 27.78f;     // m/s
  bool bike = false;
  float milesNeeded = 0;
  int jobsNeeded = 0;
  int wingSets = 0;
};

/// The vehicle manager's own roster rules over the entries a test gives; a spawn makes the
/// entry itself the active vehicle (there is no clone).
class RosterVehicles : public RecordingVehicles {
  ENGINE_COMPONENT(RosterVehicles)
 public:
  RosterVehicles() = default;
  void SimpleSpawn(const std::string& source, SpawnLoc loc, int id) override {
    RecordingVehicles::SimpleSpawn(source, loc, id);
    if (id >= 0) ActiveVehicleId = id;
    if (ActiveVehicleId < static_cast<int>(sourceVehicles.size())) activeVehicle = sourceVehicles[ActiveVehicleId];
  }
  /// Set, the active vehicle reports this speed (mph) in place of its held-still controller's.
  std::optional<float> steadyMph;
  float GetSpeed() const override {
    return steadyMph && activeVehicle ? *steadyMph : RecordingVehicles::GetSpeed();
  }
};

class EconomyFixture : public GameFixture {
 protected:
  content::FrameworkScene fw;
  engine::Ref<RecordingAds> ads;
  engine::Ref<RosterVehicles> vehicles;
  std::shared_ptr<engine::DesktopServiceHub> hub = std::make_shared<engine::DesktopServiceHub>();
  std::shared_ptr<engine::AdsStandIn> adService = std::make_shared<engine::AdsStandIn>(hub->Dispatcher());
  std::vector<RosterEntry> roster;
  /// false: the scene's own ad manager serves every kind over the ads service stand-in.
  bool recordAds = true;

  EconomyFixture() {
    adService->SetWorkerInline(true);
    hub->SetAds(adService);
    runtime.AddSystem(hub);
  }

  /// Builds the scene, then runs the first frame (every Start).
  void BuildScene() {
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      // Made first, so they are the published instances.
      if (recordAds) {
        ads = AddRecorder<RecordingAds>(s, "Ads", fw.managers->transform());
        ads->platformAdData = RewardedOnly();
      }
      vehicles = AddRecorder<RosterVehicles>(s, "Vehicles", fw.managers->transform());
      content::BuildLaterManagers(s, fw.managers->transform());
      content::BuildEconomy(s);
      AddRoster(s);
    });
    Step(1);
  }

  void AddRoster(engine::Scene& s) {
    for (const RosterEntry& e : roster) {
      engine::SceneObject* o = s.CreateObject("Vehicle " + e.name);
      // Held still: the roster's templates stand in for the clones here.
      o->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
      o->AddComponent<Tandrel::VehicleController>()->maxSpeedForward = e.topSpeed;
      auto* handler = o->AddComponent<VehicleHandler>();
      VehicleData& data = handler->data;
      data.BikeName = e.name;
      data.isBike = e.bike;
      data.cashNeededToUse = e.price;
      data.MilageNeededToUse = e.milesNeeded;
      data.JobsNeededToUse = e.jobsNeeded;
      data.ExitTransform = s.CreateObject("Exit", o->transform())->transform();
      for (int w = 0; w < e.wingSets; ++w)
        s.CreateObject("Wings" + std::to_string(w), o->transform())->AddComponent<WingStateHandler>();
      vehicles->sourceVehicles.emplace_back(handler);
    }
  }

  /// Rewarded slots only: interstitials and banners stay the recorder's.
  static AdMob_Manager::PlatformData RewardedOnly() {
    AdMob_Manager::PlatformData data = content::DefaultAdPlatformData();
    for (auto* p : {&data.AndroidAdData, &data.ThirdPartyAndroidAdData, &data.IosAdData}) {
      p->interstitialFloorData.clear();
      p->bannerFloorData.clear();
    }
    return data;
  }
  /// Drops the rewarded ad preloaded at start-up, so the next show loads one under the
  /// test's own script.
  void DropPreloadedRewardAd() {
    ads->DestroyRewardAd();
    std::vector<std::string> c = adService->Calls();
    rewardLoadsBefore = static_cast<int>(
        std::count_if(c.begin(), c.end(), [](const std::string& s) { return s.rfind("LoadRewardedAd", 0) == 0; }));
  }
  int rewardLoadsBefore = 0;

  GameManager& game() { return *fw.game; }
  ScreenManager& screens() { return *fw.screens; }
  AnalyticsStore& record() { return fw.save->PlayerAnalytics; }
  GarageManager& garage() { return *GarageManager::Instance; }
  FuelManager& fuel() { return *FuelManager::Instance; }
  MessagePopupManager& popup() { return *MessagePopupManager::Instance; }

  /// The popup's title while it is open, else "".
  std::string PopupTitle() {
    MessagePopupManager& p = popup();
    return p.isOpen() && p.TitleLabel ? p.TitleLabel->text() : "";
  }
  std::string LabelText(engine::SceneObject* root, const char* path) {
    engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
    auto* label = t ? t->sceneObject()->GetComponent<engine::UILabel>() : nullptr;
    return label ? label->text() : "<no label " + std::string(path) + ">";
  }
  /// From the menu into play on map 1, as the map button does.
  void EnterPlay() {
    game().StartGameMap(0);
    for (int i = 0; i < 600 && !screens().IsIngame(); ++i) Step(1);
    ASSERT_TRUE(screens().IsIngame());
  }
};

}  // namespace zindle::test
