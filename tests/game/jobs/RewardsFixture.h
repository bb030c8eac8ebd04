#pragma once
// The economy scene with the reward screens and banner widgets built, over an ad manager that the
// test answers by hand (ScriptedAds): the reward screens' exchange is checked without a service.

#include <string>

#include "game/content/RewardsContent.h"
#include "game/framework/GameManager.h"
#include "game/jobs/ExtraTimeHandler.h"
#include "game/jobs/LevelPassedScreen.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/NagManager.h"
#include "game/jobs/RewardButton.h"
#include "tests/game/jobs/EconomyFixture.h"

namespace zindle::test {

class RewardsFixture : public EconomyFixture {
 protected:
  engine::Ref<ScriptedAds> scripted;

  void BuildRewardScene() {
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      scripted = AddRecorder<ScriptedAds>(s, "Ads", fw.managers->transform());
      ads = scripted.get();
      vehicles = AddRecorder<RosterVehicles>(s, "Vehicles", fw.managers->transform());
      content::BuildLaterManagers(s, fw.managers->transform());
      content::BuildEconomy(s);
      content::BuildRewards(s);
      AddRoster(s);
    });
    Step(1);
  }

  MishMan& jobs() { return *MishMan::Instance; }
  NagManager& nag() { return *NagManager::self; }
  ScriptedAds& ad() { return *scripted; }
  int Cash() { return CashManager::playerCash(); }
  /// Presses the popup's OK.
  void Ok() { popup().OnYesClick(); }
};

}  // namespace zindle::test
