// Cash: the stored amount behind its cache, the award with its sound and "+N" flash, and the
// labels that show it.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UILabel.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/jobs/CashUpdate.h"
#include "game/jobs/DisplayMilesDriven.h"
#include "tests/game/jobs/EconomyFixture.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;

class Cash : public GameFixture {};

TEST_F(Cash, ReadsRoundUpAndEveryWriteIsFlushed) {
  store().SetFloat("playerCash", 10.2f);
  store().Save();
  EXPECT_EQ(CashManager::playerCash(), 11);
  CashManager::CashRoutine(5);  // no instance: the award still pays
  EXPECT_FLOAT_EQ(store().GetFloat("playerCash"), 16.0f);
  EXPECT_FALSE(store().HasUnsavedChanges()) << "flushed at once";
  // The cache is read again after a write: a change behind its back shows.
  store().SetFloat("playerCash", 40.5f);
  EXPECT_EQ(CashManager::playerCash(), 41);
  EXPECT_EQ(CashManager::playerCash(), 41);
  store().SetFloat("playerCash", 7);
  EXPECT_EQ(CashManager::playerCash(), 41) << "cached until the next write";
}

TEST_F(Cash, OnlyAmountsAbove300MarkEnoughCash) {
  CashManager::SetplayerCash(300);
  EXPECT_FALSE(store().HasKey("hashadenoughcash"));
  EXPECT_FALSE(CashManager::hasHadEnoughCash());
  CashManager::SetplayerCash(301);
  EXPECT_EQ(store().GetInt("hashadenoughcash"), 1);
  CashManager::SetplayerCash(5);
  EXPECT_TRUE(CashManager::hasHadEnoughCash()) << "once marked, it stays";
}

class CashInScene : public EconomyFixture {
 protected:
  engine::SceneObject* Flash(bool garageFlash) {
    return garageFlash ? game().cashUI_garage.get() : game().cashUI.get();
  }
  bool BingPlaying() {
    engine::AudioSource* bing =
        SoundManager::Instance->SourceList[static_cast<int>(SoundManager::SoundList::CashBing)].get();
    return bing && bing->isPlaying();
  }
};

TEST_F(CashInScene, AnAwardPlaysFlashesThePlacesWidgetAndHidesTheAngryComment) {
  BuildScene();
  EnterPlay();
  engine::SceneObject* comment = scene().CreateObject("AngryComment");
  vehicles->AngryComment = comment;
  CashManager::CashRoutine(0);
  EXPECT_TRUE(BingPlaying()) << "even an award of 0";
  EXPECT_TRUE(Flash(false)->activeSelf());
  EXPECT_EQ(Flash(false)->GetComponent<engine::UILabel>()->text(), "+0");
  EXPECT_FALSE(comment->activeSelf());
  StepSeconds(3);
  EXPECT_FALSE(Flash(false)->activeSelf()) << "the flash hides itself";

  // In the garage the garage's widget shows, and the in-game one is hidden.
  garage().GotoGarage();
  Flash(false)->SetActive(true);
  CashManager::CashRoutine(25);
  EXPECT_TRUE(Flash(true)->activeSelf());
  EXPECT_FALSE(Flash(false)->activeSelf());
  EXPECT_EQ(Flash(true)->GetComponent<engine::UILabel>()->text(), "+25");
  EXPECT_EQ(CashManager::playerCash(), 25);
}

TEST_F(CashInScene, CounterJumpsInColourOrCountsAndSnapsWithinTwo) {
  CashManager::SetplayerCash(100);
  BuildScene();
  screens().SetScreen(S::Ingame, true);
  Step(1);
  engine::SceneObject* hud = fw.Screen(S::Ingame);
  auto* counter = hud->transform()->Find("CashCounter")->sceneObject()->GetComponent<CashUpdate>();
  auto* label = counter->GetComponent<engine::UILabel>();
  EXPECT_EQ(label->text(), "100") << "plain at start";
  // A second, counting label beside it.
  engine::SceneObject* o = scene().CreateObject("Counting");
  auto* countingLabel = o->AddComponent<engine::UILabel>();
  auto* counting = o->AddComponent<CashUpdate>();
  counting->colorised = false;
  Step(1);

  CashManager::SetplayerCash(160);
  frameTime = 0.25;
  Step(1);  // a quarter of the way: 100 + 60 x 0.25
  EXPECT_EQ(label->text(), "[FFEE00][b]160[/b][-] Cash");
  EXPECT_EQ(countingLabel->text(), "115");
  EXPECT_FLOAT_EQ(counting->lerpVal, 115);
  Step(10);  // a quarter of what is left each frame: 2.53 short after ten
  EXPECT_EQ(countingLabel->text(), "157");
  Step(1);  // 1.9 short: within 2, it snaps
  EXPECT_EQ(countingLabel->text(), "160");
  EXPECT_FLOAT_EQ(counting->lerpVal, 160);
}

TEST_F(CashInScene, MilesDrivenShowsTotalAndSessionEachTimeItIsShown) {
  BuildScene();
  vehicles->TotalDriveDistance = 12.5f;
  vehicles->TotalDriveDistanceSession = 0.1f;
  engine::SceneObject* pause = fw.Screen(S::Pause);
  screens().SetScreen(S::Pause, true);
  Step(1);
  auto* label = pause->transform()->Find("MilesDriven")->sceneObject()->GetComponent<engine::UILabel>();
  EXPECT_EQ(label->text(),
            "[FFEE00][b]12.5[/b][-] total miles driven\n[sup][FFBB00]0.1[-] this session[/sup]");
  ASSERT_NE(label->sceneObject()->GetComponent<DisplayMilesDriven>(), nullptr);
}

}  // namespace
}  // namespace zindle::test
