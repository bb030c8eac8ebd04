#include <gtest/gtest.h>

#include "engine/ui/UILabel.h"
#include "game/jobs/TipUpdate.h"
#include "tests/game/jobs/JobsFixture.h"

namespace {

using namespace zindle::test;

class StuntManagerTest : public JobsFixture {
 protected:
  StuntManager& stunts() { return *jobs->stuntManager; }
};

TEST_F(StuntManagerTest, TheTipIsTheBaseAndBonusTruncatedAndNeverBelowATenthOfTheBase) {
  BuildScene();
  struct Case {
    float base, bonus;
    int paid;
  };
  const Case cases[] = {
      {39.7f, 0, 39},     // truncated, not rounded
      {25, 5, 30},        // the full speed bonus
      {25.9f, 0.2f, 26},  // base and bonus add before truncating
  };
  for (const Case& c : cases) {
    jobs->startTipValue = c.base;
    jobs->tipBonusValue = c.bonus;
    jobs->UpdateTipValue();
    EXPECT_EQ(jobs->cachedTipValue, c.paid) << c.base << " + " << c.bonus;
  }
  EXPECT_EQ(jobs->paddedFormattedTip(), "[sm1]x[/sm1]26");

  // On the second leg the HUD follows the account every frame.
  BoardPassenger();
  jobs->startTipValue = 39.7f;
  jobs->tipBonusValue = 0;
  Step(1);
  EXPECT_EQ(TipUpdate::Instance->cashLabel->text(), "[sm1]x[/sm1]39");
}

TEST_F(StuntManagerTest, HitsInsideOnePenaltyWindowCostOnce) {
  BuildScene();
  // Before the passenger is aboard a hit does nothing.
  AcceptAt(300);
  Step(1);
  stunts().HitAnotherCar();
  EXPECT_EQ(stunts().hitAnotherCarTime, 0);
  jobs->DeclineMission();

  BoardPassenger();
  jobs->addTip(10);
  calls.Clear();
  // Three car hits 0.5 s apart: one penalty of 2, the window held open by each hit.
  for (int hit = 0; hit < 3; ++hit) {
    stunts().HitAnotherCar();
    EXPECT_FLOAT_EQ(jobs->tipBonusValue, 8) << "hit " << hit;
    StepSeconds(0.5);
  }
  EXPECT_EQ(calls.Count("Voice OUCH male"), 1);
  EXPECT_EQ(TipUpdate::Instance->additionLabel->text(), "Crash");
  EXPECT_EQ(TipUpdate::Instance->additionValue->text(), "[FF4444]-$1[-]");
  EXPECT_GT(stunts().hitAnotherCarTime, 0) << "1 s after the last hit it is still open";
  StepSeconds(0.55);
  EXPECT_EQ(stunts().hitAnotherCarTime, 0);
  stunts().HitAnotherCar();
  EXPECT_FLOAT_EQ(jobs->tipBonusValue, 6);

  // A pedestrian costs 4, but never more than the bonus: the base tip stays.
  stunts().HitPedestrian();
  EXPECT_FLOAT_EQ(jobs->tipBonusValue, 2);
  StepSeconds(1.5);
  stunts().HitPedestrian();
  EXPECT_FLOAT_EQ(jobs->tipBonusValue, 0);
  Step(1);
  EXPECT_EQ(TipUpdate::Instance->additionLabel->text(), "Pedestrian");
  EXPECT_EQ(jobs->cachedTipValue, static_cast<int>(jobs->startTipValue));
}

TEST_F(StuntManagerTest, TenFastSecondsOnTheSecondLegPayTheCapOfFive) {
  BuildScene();
  BoardPassenger();
  vehicles->mph = 100;
  StepSeconds(8);
  EXPECT_EQ(TipUpdate::Instance->additionLabel->text(), "High Speed");
  EXPECT_EQ(TipUpdate::Instance->additionValue->text(), "[44FF44]$4.80[-]");
  EXPECT_FLOAT_EQ(jobs->tipBonusValue, 0) << "credited only when the stretch ends";
  // The cap ends the stretch after 500 frames; a second later the bonus is paid.
  StepSeconds(3);
  // 500 frames of 0.01 in 32-bit floats reach the cap; a wider sum would take one frame more.
  EXPECT_NEAR(jobs->tipBonusValue, 5, 1e-4);
  EXPECT_TRUE(calls.Has("Voice WOO male"));
}

TEST_F(StuntManagerTest, FastDrivingToThePickupUsesUpTheCapAndEarnsNothing) {
  BuildScene();
  AcceptAt(600);
  vehicles->mph = 100;
  StepSeconds(10);
  vehicles->mph = 0;
  StepSeconds(1.1);
  EXPECT_FLOAT_EQ(jobs->tipBonusValue, 0);
  Place(Pickup()->MedianPosition());
  ASSERT_TRUE(StepUntilState(MishMan::STATE_DELIVER_PED_6));
  vehicles->mph = 100;
  StepSeconds(3);
  vehicles->mph = 0;
  StepSeconds(1.1);
  EXPECT_FLOAT_EQ(jobs->tipBonusValue, 0);
  EXPECT_FALSE(calls.Has("Voice WOO male"));
}

}  // namespace
