// The input manager: how touch, keyboard and controllers combine, edge getters, controller
// families and columns, and the switch between touch and controller mode.
#include <gtest/gtest.h>

#include "tests/game/framework/FrameworkFixture.h"

namespace zindle::test {
namespace {

using M = InputManager::MovementType;
using engine::KeyCode;

// Feeds the input manager queued device events and reads back its getters. An event takes effect
// in the next stepped frame, so each test queues, steps and then asks; Button and Axis step one
// frame for themselves, and Connect steps 60 so that the controller names are read again.
// ControllerMode goes one step further and presses a button to make the pad the active input.
// Values set straight on the input manager, such as with SetAxis, are readable without a step.
class InputTest : public FrameworkFixture {
 protected:
  void SetUp() override { BuildScene(); }
};

TEST_F(InputTest, TouchOrKeyboardHideTheControllerUnlessExactlyZero) {
  ControllerMode();
  Axis(5, 1.0f);  // right trigger fully in
  Step(10);
  EXPECT_FLOAT_EQ(im().GetAcceleration(M::Both), 1.0f) << "touch at 0: the controller";
  // The touch value is smaller than the trigger's 1.0, so a result of 0.25 shows that touch
  // replaces the controller; a maximum would give 1 and a sum more.
  im().SetAxis("Vertical_TouchInput", 0.25f);
  EXPECT_FLOAT_EQ(im().GetAcceleration(M::Both), 0.25f) << "touch wins";
  EXPECT_FLOAT_EQ(im().GetAcceleration(M::Movement), 0.25f);
  EXPECT_FLOAT_EQ(im().GetAcceleration(M::Rotation), 0.0f) << "rotation reads the keyboard only";
  im().SetAxis("Vertical_TouchInput", 3.0f);
  EXPECT_FLOAT_EQ(im().GetAcceleration(M::Movement), 1.0f) << "clamped";
  EXPECT_FLOAT_EQ(im().GetExtraAxisVal("Vertical_TouchInput"), 3.0f) << "stored unclamped";
  // No new trigger event is queued: the trigger is still held in, and zeroing the touch axis is
  // enough to let it through again.
  im().ClearAxes();
  EXPECT_FLOAT_EQ(im().GetAcceleration(M::Both), 1.0f);

  // Brake inputs subtract: the left trigger against the right one.
  Axis(4, 1.0f);
  Step(10);
  EXPECT_FLOAT_EQ(im().GetAcceleration(M::Both), 0.0f);
}

TEST_F(InputTest, KeyboardAxesFeedBothAndRotation) {
  input().QueueKeyDown(KeyCode::W);
  Step(30);
  EXPECT_GT(im().GetAcceleration(M::Rotation), 0.9f);
  EXPECT_GT(im().GetAcceleration(M::Both), 0.9f);
  EXPECT_FLOAT_EQ(im().GetAcceleration(M::Movement), 0.0f) << "movement reads touch only";
  input().QueueKeyDown(KeyCode::Space);
  Step(1);
  EXPECT_FLOAT_EQ(im().GetHandbrake(), 1.0f);
  im().SetTouchHandbrake(1);
  EXPECT_FLOAT_EQ(im().GetHandbrake(), 1.0f) << "limited to 1";
}

TEST_F(InputTest, BothDpadDirectionsCountAsOnePressRightOrDown) {
  ControllerMode();
  // Both presses are queued before a single step so that they arrive in one frame; the Button
  // helper would put a frame between them.
  input().QueueControllerButton(0, 13, true);  // left
  input().QueueControllerButton(0, 14, true);  // right
  Step(1);
  EXPECT_FLOAT_EQ(im().GetHorizontalTurn(M::Both), 1.0f);
  EXPECT_FLOAT_EQ(im().GetMenuNavigation(), 1.0f);
  Step(1);
  EXPECT_FLOAT_EQ(im().GetMenuNavigation(), 0.0f) << "a held direction steps once";
  Button(13, false);
  EXPECT_FLOAT_EQ(im().GetHorizontalTurn(M::Both), 1.0f);
  Button(14, false);
  // With right released first, left is alone: the turn flips to -1 and the press counts as a new
  // menu step.
  Button(13, true);
  EXPECT_FLOAT_EQ(im().GetHorizontalTurn(M::Both), -1.0f);
  EXPECT_FLOAT_EQ(im().GetMenuNavigation(), -1.0f);
}

TEST_F(InputTest, EdgeGettersAnswerOncePerPressAndAlikeWithinAFrame) {
  ControllerMode();
  Button(3, true);  // "btn_top"
  EXPECT_TRUE(im().GetTopButton());
  EXPECT_TRUE(im().GetTopButton()) << "a second caller in the same frame hears the same";
  Step(1);
  EXPECT_FALSE(im().GetTopButton()) << "held: no new press";
  Button(3, false);
  EXPECT_FALSE(im().GetTopButton());
  Button(3, true);
  EXPECT_TRUE(im().GetTopButton()) << "pressed again";

  // Down and up share one remembered state; both answer in their frames.
  Button(1, true);
  EXPECT_TRUE(im().GetRightButtonDown());
  EXPECT_FALSE(im().GetRightButtonUp());
  EXPECT_TRUE(im().GetRightButtonContinuous());
  Button(1, false);
  // The down getter runs before the up getter here: asking it must not use up the release that the
  // up getter still has to report.
  EXPECT_FALSE(im().GetRightButtonDown());
  EXPECT_TRUE(im().GetRightButtonUp());
  EXPECT_TRUE(im().GetRightButtonUp());
}

TEST_F(InputTest, ControllerNamesAreReadEverySixtyFrames) {
  input().QueueControllerName(0, "Xbox Wireless Controller");
  // The fixture's own frame counts as frame 1 and read an empty list. These 58 steps end at frame
  // 59; two more reach frame 61, 60 after that first read.
  Step(58);
  EXPECT_FALSE(im().IsControllerAvailable()) << "the list read at the first update still holds";
  Step(2);
  EXPECT_TRUE(im().IsControllerAvailable());
}

TEST_F(InputTest, FirstNamedControllerIsTheMainOne) {
  // An unnamed slot still counts as connected, so the list has two entries, but it is passed over
  // when the main controller is picked.
  input().QueueControllerName(0, "");
  input().QueueControllerName(1, "Sony PLAYSTATION(R)3 Controller");
  Step(60);
  ASSERT_TRUE(im().IsControllerAvailable());
  ASSERT_NE(im().MainController(), nullptr);
  EXPECT_EQ(im().MainController()->RefName, "sony playstation(r)3 controller");
  EXPECT_EQ(im().MainController()->Type, InputManager::ButtonMapType::Sony);
  EXPECT_TRUE(im().MainController()->IsDS3);
  ASSERT_EQ(im().ConnectedControllers.size(), 2u);
  EXPECT_EQ(im().ConnectedControllers[0].Type, InputManager::ButtonMapType::Default);
}

TEST_F(InputTest, FamiliesByName) {
  struct Row {
    const char* name;
    InputManager::ButtonMapType type;
    bool flipped, ds3;
  };
  using T = InputManager::ButtonMapType;
  // The names are already in lower case, the form in which a connected controller's name is kept.
  // Rows with two matching words fix the order of the rules: "xbox playstation hybrid" must come
  // out as Xbox.
  const Row rows[] = {
      {"microsoft x-box 360 pad", T::Xbox, true, false},
      {"nvidia shield", T::Xbox, false, false},          // "nvidia" without "nvidia controller v01"
      {"nvidia controller v01.03", T::Xbox, true, false},
      {"xbox playstation hybrid", T::Xbox, true, false},  // the first rule wins
      {"motioninjoy virtual", T::Sony, false, true},
      {"sony playstation(r)3 controller", T::Sony, false, true},
      {"wireless controller playstation", T::Sony, false, false},
      {"amazon fire game controller", T::Amazon, false, false},
      {"virtual keyboard", T::Keyboard, false, false},
      {"", T::Default, false, false},
      {"generic usb pad", T::Default, false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(InputManager::GetControllerType(r.name), r.type) << r.name;
    EXPECT_EQ(InputManager::AreTriggersFlipped(r.name), r.flipped) << r.name;
    EXPECT_EQ(InputManager::IsControllerDS3(r.name), r.ds3) << r.name;
  }
}

TEST_F(InputTest, ColumnFollowsTheMainControllersFamily) {
  // The columns filled in hold different keys, so the key returned tells which column was read.
  InputManager::ButtonMapping row;
  row.RefName = "probe";
  row.KeyboardKeyName = {KeyCode::Q};
  row.DefaultKeyName = {KeyCode::E};
  row.SonyKeyName = {KeyCode::R};
  row.Sony_DS3InputType = InputManager::InputType::Axis;
  row.Sony_DS3AxisName = {content::ControllerAxisName(0)};
  im().ButtonMap.push_back(row);
  // No controller: the keyboard column.
  EXPECT_EQ(im().GetButtonKeyNames("probe"), std::vector<KeyCode>{KeyCode::Q});
  // An unknown button name is no error: it answers as a key input with no axis names.
  EXPECT_EQ(im().GetButtonInputType("nothing"), InputManager::InputType::Key);
  EXPECT_TRUE(im().GetButtonAxisNames("nothing").empty());
  // A keyboard reported as a controller: the default column.
  Connect("usb keyboard");
  EXPECT_TRUE(calls.Has("Popup Keyboard Controller Detected"));
  EXPECT_EQ(im().GetButtonKeyNames("probe"), std::vector<KeyCode>{KeyCode::E});
  // A DS3: its own column, input type included.
  Connect("playstation3 pad");
  EXPECT_EQ(im().GetButtonInputType("probe"), InputManager::InputType::Axis);
  Axis(0, -0.8f);
  // The axis was set to -0.8; a getter that clamped to 0..1 or took the absolute value would fail
  // here.
  EXPECT_LT(im().GetControllerInputValue("probe"), -0.5f) << "negative axis values pass through";
}

TEST_F(InputTest, TouchAndControllerModeSwitch) {
  Connect("Xbox Wireless Controller");
  // Triggers, select and start never switch to controller mode by themselves.
  Axis(5, 1.0f);
  Button(4, true);
  Button(6, true);
  Step(5);
  EXPECT_FALSE(im().IsControllerActive());
  Axis(5, 0.0f);
  Button(4, false);
  Button(6, false);

  log.Clear();
  Button(0, true);
  EXPECT_TRUE(im().IsControllerActive());
  EXPECT_TRUE(log.Contains("toast Now using xbox wireless controller for game input!"));
  Button(0, false);

  // A touch switches back in the same frame, without the disconnect note.
  log.Clear();
  input().QueueTouchBegin(1, {100, 100});
  Step(1);
  EXPECT_FALSE(im().IsControllerActive());
  EXPECT_TRUE(log.Contains("toast Now using touch for game input!"));
  EXPECT_FALSE(log.Contains("Controller disconnected!"));
  EXPECT_TRUE(game().ControllerInputDisableObjects[0]->activeSelf()) << "touch layout";
  // The finger is lifted first, because a touch turns controller mode off.
  input().QueueTouchEnd(1);
  Step(2);

  // A press with no finger down switches again; pulling the controller ends it.
  Button(0, true);
  ASSERT_TRUE(im().IsControllerActive());
  log.Clear();
  // Button 0 is still held when the controller goes; the 60 frames let the list be read again.
  input().QueueControllerCount(0);
  Step(60);
  EXPECT_FALSE(im().IsControllerActive());
  EXPECT_TRUE(log.Contains("toast Controller disconnected! Now using touch for game input!"));
}

TEST_F(InputTest, ControllerModeLeavesTheControlChoiceForPlay) {
  screens().SetScreen(ScreenManager::ScreenType::ControlSelect);
  // Switching to the controller closes the choice of touch controls and puts the in-game screen on
  // top without an answer from the player.
  ControllerMode();
  EXPECT_TRUE(screens().IsIngame());
}

TEST_F(InputTest, KeyboardHelpOnTheHKey) {
  input().QueueKeyDown(KeyCode::H);
  Step(1);
  EXPECT_EQ(calls.Count("Popup Keyboard Controller Detected"), 1);
}

class TvInputTest : public InputTest {
 protected:
  // The option has to be set before BuildScene, which copies it into the game manager while
  // building; set later, it would not reach the game manager.
  void SetUp() override {
    options.androidTV = true;
    BuildScene();
  }
};

TEST_F(TvInputTest, MissingInputDeviceWarnedOncePerRun) {
  Step(200);
  EXPECT_EQ(calls.Count("Popup No Input Device Connected!"), 1);
  // On TV a connected controller is in use by being there.
  Connect("Amazon Fire TV Remote");
  // No button is pressed, unlike in ControllerMode.
  Step(1);
  EXPECT_TRUE(im().IsControllerActive());
}

}  // namespace
}  // namespace zindle::test
