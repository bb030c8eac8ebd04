/*
 * Drives the debug panel through a full engagement scene: a tap code reveals its button, clicks on
 * the button open and close the sub-panel, and commands run from the open panel close it again.
 * Taps go in either directly as screen points or as queued mouse input, and both end up in the
 * panel's activation string. Each test must call BuildPanel first, since the panel reference comes
 * from the scene it builds.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UISprite.h"
#include "game/content/EngagementContent.h"
#include "game/framework/debug/DebugPanel.h"
#include "tests/game/framework/FrameworkFixture.h"

namespace {

class DebugPanelTest : public zindle::test::FrameworkFixture {
 protected:
  content::EngagementScene eng;

  void BuildPanel() {
    // The framework scene has to exist first, because the engagement content is attached to its
    // managers and UI root.
    BuildScene();
    Build([&](engine::Scene& s) { eng = content::BuildEngagement(s, fw.managers->transform(), fw.uiRoot->transform()); });
    Step(1);
  }
  DebugPanel& panel() { return *eng.debugPanel; }
  bool ButtonVisible() { return panel().GetComponent<engine::BoxCollider2D>()->enabled(); }
  void Tap(char digit) {
    // Digits name screen quadrants with y growing upwards: 1 upper left, 2 upper right, 3 lower
    // left, 4 lower right. On a 1280 by 720 screen, '3' gives the point 100, 100.
    float x = digit == '1' || digit == '3' ? 100.0f : 1100.0f;
    float y = digit == '1' || digit == '2' ? 600.0f : 100.0f;
    panel().RegisterTap(x, y, 1280, 720);
  }
  void Type(const std::string& digits) {
    for (char d : digits) Tap(d);
  }
};

TEST_F(DebugPanelTest, TheCodeShowsTheButtonEvenAfterStrayTaps) {
  BuildPanel();
  EXPECT_FALSE(ButtonVisible()) << "hidden at start";
  Type("4321");
  // After four stray taps, 15 digits of the code are not enough; the sixteenth shows the button.
  // Twenty taps leave a string of 16, so the oldest entries are dropped.
  Type(std::string(DebugPanel::kAccessCode).substr(0, 15));
  EXPECT_FALSE(ButtonVisible());
  Tap(DebugPanel::kAccessCode[15]);
  EXPECT_TRUE(ButtonVisible());
  EXPECT_EQ(panel().activationString.size(), 16u);
}

TEST_F(DebugPanelTest, ATapOfTheMouseEntersAQuadrantOnce) {
  BuildPanel();
  input().QueueMouseMove({100, 600});
  input().QueueMouseButton(0, true);
  // The button is held for three frames, yet only one digit may be entered.
  Step(3);
  input().QueueMouseButton(0, false);
  Step(1);
  EXPECT_EQ(panel().activationString, "1") << "upper left, counted on the frame it went down";
}

TEST_F(DebugPanelTest, TwoClicksWithinASecondOpenThePanelOnce) {
  BuildPanel();
  StepSeconds(1.1);
  panel().OnClick();
  EXPECT_TRUE(panel().subPanel->activeSelf());
  // No time has passed since the first click, so this one is refused with a log line and the panel
  // stays open. After 1.1 seconds the next click is accepted and closes it.
  panel().OnClick();
  EXPECT_TRUE(panel().subPanel->activeSelf());
  EXPECT_TRUE(log.Contains("Wait!"));
  StepSeconds(1.1);
  panel().OnClick();
  EXPECT_FALSE(panel().subPanel->activeSelf());
}

TEST_F(DebugPanelTest, EveryCommandClosesThePanel) {
  BuildPanel();
  struct Case {
    int command;
    const char* call;  // what a recorder saw, or empty
  };
  for (Case c : {Case{1, ""}, Case{4, "Message not a problem"}, Case{0, "Message Unknown button!"},
                 Case{8, "Message Unknown button!"}, Case{99, "Message Unknown button!"}, Case{21, ""},
                 Case{10, "Jobs.MissionFailed Test Condition shown"}}) {
    SCOPED_TRACE(c.command);
    // Reopened for each case, or the closed checks would pass on the state left by the one before.
    // The calls are cleared too, since several cases expect the same message.
    panel().SetState(DebugPanel::DPState::open);
    calls.Clear();
    panel().ProcessCommand(static_cast<DebugPanelCommand>(c.command), 0);
    EXPECT_FALSE(panel().subPanel->activeSelf());
    EXPECT_EQ(panel().myState, DebugPanel::DPState::close);
    if (*c.call) {
      EXPECT_TRUE(calls.Has(c.call)) << ::testing::PrintToString(calls.Calls());
    }
  }
}

}  // namespace
