// The nag manager's gifts: the two one-off free-cash gifts and their calm moments, the daily cash
// that grows each time, and the rating gift that leads into the rating prompt.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/formats/UnixTime.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/vehicles/FlightMonitor.h"
#include "tests/game/jobs/RewardsFixture.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;

class Nag : public RewardsFixture {
 protected:
  /// In play, with no gift given yet and `plays` garage exits behind the player.
  void Play(int plays) {
    BuildRewardScene();
    EnterPlay();
    record().totalPlays = plays;
    calls.Clear();
  }
  /// Past the first 30 s of the run, before which no popup of the manager's comes.
  void SettleIn() { StepSeconds(NagManager::kNagSpacing + 1); }
  /// The progress record as the store holds it now.
  AnalyticsStore Stored() {
    return fw.save->DecryptString(store().GetString(std::string(SaveDataManager::KeyOf(
                                      SaveDataManager::SaveDataTypes::SavedData_Analytics))),
                                  AnalyticsStore{});
  }
  /// A new stretch of play: another screen on top, then the in-game screen again.
  void NewStretch() {
    screens().SetScreen(S::Pause, true);
    Step(1);
    screens().SetScreen(S::Ingame, true);
  }
};

TEST_F(Nag, FreeCashWaitsForASecondPlayThenComesOnceAndIsStoredWithTheCash) {
  Play(1);
  SettleIn();
  EXPECT_EQ(PopupTitle(), "") << "a first play gets nothing";
  record().totalPlays = 2;
  const int before = Cash();
  Step(1);
  ASSERT_EQ(PopupTitle(), "Pssst!");
  EXPECT_EQ(popup().BodyLabel->text(), "We like you, so here's some free cash!");
  EXPECT_EQ(Cash(), before + 100);
  // Written with the cash, so a kill now does not give it again.
  EXPECT_TRUE(Stored().hasGivenFreeMoney);
  EXPECT_TRUE(log.Contains("event Rewards / Free Money / 1"));
  Ok();

  // The second gift needs more than 5 plays, a new stretch of play and 30 s since the first.
  record().totalPlays = 6;
  StepSeconds(35);
  EXPECT_EQ(PopupTitle(), "") << "one popup a stretch of play";
  NewStretch();
  Step(1);
  ASSERT_EQ(PopupTitle(), "Pssst!");
  EXPECT_EQ(popup().BodyLabel->text(), ":coin: [sub]x 100\n\nSome free cash...");
  EXPECT_EQ(Cash(), before + 200);
  EXPECT_TRUE(Stored().hasGivenFreeMoney2);
}

TEST_F(Nag, GiftsComeAtLeast30SecondsApart) {
  Play(6);
  SettleIn();
  ASSERT_EQ(PopupTitle(), "Pssst!");
  Ok();
  const float first = nag().lastNagTime;
  NewStretch();
  for (int i = 0; i < 60 * 60 && PopupTitle().empty(); ++i) Step(1);
  EXPECT_GT(nag().lastNagTime - first, NagManager::kNagSpacing);
  EXPECT_EQ(PopupTitle(), "Pssst!");
}

TEST_F(Nag, DailyCashGrowsByAHundredAndTheFirstStampPaysNothing) {
  Play(10);
  record().hasGivenFreeMoney = record().hasGivenFreeMoney2 = true;
  record().numRatingsAskedFor = 2;
  SettleIn();
  EXPECT_EQ(PopupTitle(), "");
  EXPECT_GE(record().lastDailyCashTime, engine::UnixTimeSeconds32() - 2) << "the first check only stamps";
  EXPECT_TRUE(nag().gaveThanksForComingBackThisSession);
  int cash = Cash();
  for (int amount : {100, 200, 300}) {
    // The next app run, a day and a second after the last gift.
    nag().gaveThanksForComingBackThisSession = false;
    nag().lastNagTime = -100;
    NewStretch();
    record().lastDailyCashTime = engine::UnixTimeSeconds32() - 86401;
    // Not while a flight tutorial shows.
    FlightMonitor::isShowing1 = true;
    Step(1);
    EXPECT_EQ(PopupTitle(), "") << amount;
    FlightMonitor::isShowing1 = false;
    Step(1);
    ASSERT_EQ(PopupTitle(), "Woohoo!") << amount;
    EXPECT_EQ(popup().BodyLabel->text(), ":coin: [sub]x " + std::to_string(amount) + "\n\nIt's all yours!");
    cash += amount;
    EXPECT_EQ(Cash(), cash);
    EXPECT_EQ(Stored().dailyCashGiven, amount / 100) << "stored with the cash";
    Ok();
  }
}

TEST_F(Nag, TheRatingGiftNeedsTwoJobsAndItsOkOpensTheRatingScreen) {
  Play(1);
  record().hasGivenFreeMoney = true;  // no free cash in the way
  engine::SceneObject* rating = scene().CreateObject("RatingScreen");
  rating->SetActive(false);
  nag().ratingHandler = rating;
  // No fuel manager to ask about its last disable: the gift still comes.
  FuelManager::Instance = nullptr;
  record().missionsCompleted = 1;
  SettleIn();
  EXPECT_EQ(PopupTitle(), "");
  record().missionsCompleted = 2;
  jobs().IsMissionPrompted = true;
  Step(2);
  EXPECT_EQ(PopupTitle(), "") << "never while a job is offered";
  jobs().IsMissionPrompted = false;
  const int before = Cash();
  Step(1);
  ASSERT_EQ(PopupTitle(), "Woohoo!");
  EXPECT_EQ(popup().BodyLabel->text(), ":coin: [sub]x 200\n\nIt's all yours!");
  EXPECT_EQ(Cash(), before + 200);
  Ok();
  StepSeconds(2);
  EXPECT_FALSE(rating->activeSelf());
  StepSeconds(1);
  EXPECT_TRUE(rating->activeSelf());
  EXPECT_GE(record().lastRatePromptTime, NagManager::timestamp() - 2);
}

}  // namespace
}  // namespace zindle::test
