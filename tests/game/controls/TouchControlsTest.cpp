// The touch joystick, the on-screen pedal and lean buttons, and tilt steering: what each writes
// to the touch axes, and when tilt steering writes nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "game/controls/AccelerometerManager.h"
#include "game/controls/Joystick_NGUI.h"
#include "game/controls/VehicleAccelButtonHandler.h"
#include "tests/game/framework/FrameworkFixture.h"

namespace zindle::test {
namespace {

using engine::Vector2;
using engine::Vector3;
using S = ScreenManager::ScreenType;

// Drives the touch widgets and the tilt reader and checks the axes they write in the input
// manager. The widget handlers write at once, so those tests read Vertical() and Horizontal()
// straight after a call; tilt is read once per frame, so those tests queue a sample and step.
// Setup brings the in-game screen to the top first, because the joystick publishes itself while
// shown and tilt steers only in play. The widgets share axes, and the last one to write decides
// the value.
class TouchControls : public FrameworkFixture {
 protected:
  void SetUp() override {
    BuildScene();
    screens().SetScreen(S::Ingame);
    Step(1);
  }
  float Vertical() { return im().GetExtraAxisVal("Vertical_TouchInput"); }
  float Horizontal() { return im().GetExtraAxisVal("Horizontal_TouchInput"); }
  VehicleAccelButtonHandler* ButtonAt(const char* path) {
    engine::Transform* t = fw.Screen(S::Ingame)->transform()->Find(path);
    return t ? t->sceneObject()->GetComponent<VehicleAccelButtonHandler>() : nullptr;
  }
};

TEST_F(TouchControls, JoystickKnobStaysInsideItsCircle) {
  Joystick_NGUI* stick = Joystick_NGUI::Instance.get();
  ASSERT_NE(stick, nullptr) << "the in-game joystick publishes itself while shown";
  ASSERT_TRUE(stick->JoystickSprite);
  struct Case {
    Vector2 drag, percent;
  };
  // The circle has a radius of 50. A drag of (30, 40) is 50 long and gives (0.6, 0.8); (60, 80) is
  // 100 long and is pulled back to the same rim point; (-3, 4) stays inside and gives -3/50 and
  // 4/50.
  const Case cases[] = {{{100, 0}, {1, 0}}, {{30, 40}, {0.6f, 0.8f}}, {{60, 80}, {0.6f, 0.8f}}, {{-3, 4}, {-0.06f, 0.08f}}};
  for (const Case& c : cases) {
    stick->OnDrag(c.drag);
    EXPECT_NEAR(Horizontal(), c.percent.x, 1e-5f) << c.drag.x << "," << c.drag.y;
    EXPECT_NEAR(Vertical(), c.percent.y, 1e-5f) << c.drag.x << "," << c.drag.y;
    Vector3 knob = stick->JoystickSprite->transform()->localPosition();
    EXPECT_NEAR(knob.x, c.percent.x * 50, 1e-3f);
    EXPECT_NEAR(knob.y, c.percent.y * 50, 1e-3f);
    // Ending the drag also clears the accumulated position, so each case starts from the centre.
    stick->OnDragEnd();
    EXPECT_EQ(Horizontal(), 0.0f) << "release zeroes both axes at once";
    EXPECT_EQ(Vertical(), 0.0f);
    EXPECT_EQ(stick->CurPos.x, 0.0f);
  }

  // The drag accumulates without a limit: past the rim the knob leaves it only on the way back.
  stick->OnDrag({150, 0});
  // 150 - 90 = 60 is still beyond the radius of 50; the next -30 leaves 30, and 30 / 50 = 0.6.
  stick->OnDrag({-90, 0});
  EXPECT_FLOAT_EQ(Horizontal(), 1.0f) << "at 60 the knob is still on the rim";
  stick->OnDrag({-30, 0});
  EXPECT_FLOAT_EQ(Horizontal(), 0.6f);
  stick->ResetPosition();

  // Scaled by the radius this is (25, -100), about 103.1 long; pulled back to the rim, x becomes
  // 25 / 103.1, about 0.243.
  stick->SetPosition({0.5f, -2}, true);
  EXPECT_NEAR(stick->PercentMovement().x, 0.5f / std::sqrt(4.25f), 1e-5f) << "percent placement scales first";

  stick->ToggleJoystickControl(false);
  EXPECT_FALSE(stick->JoystickSprite->enabled());
  stick->OnDrag({40, 0});
  EXPECT_NEAR(Horizontal(), 0.5f / std::sqrt(4.25f), 1e-5f) << "drags ignored while switched off";
  stick->ToggleJoystickControl(true);
  EXPECT_TRUE(stick->JoystickSprite->enabled());

  // Hidden (tilt method), it gives up the published slot.
  game().SetControlMethod(GameManager::ControlMethods::Tilt);
  EXPECT_EQ(Joystick_NGUI::Instance.get(), nullptr);
}

TEST_F(TouchControls, FingersReachTheHudWidgets) {
  auto* root = fw.uiRoot->GetComponent<engine::UIRoot>();
  ASSERT_NE(root, nullptr);
  Vector2 stick = root->VirtualToScreen({-460, -190});
  // Size of one virtual unit on the screen: subtracting the converted origin removes the offset,
  // so only the scale remains.
  Vector2 unit = root->VirtualToScreen({1, 0}) - root->VirtualToScreen({0, 0});
  // Pointers reach the widget kit from the program's event loop.
  root->PointerDown(1, stick);
  root->PointerMove(1, stick + Vector2{unit.x * 100, 0});
  EXPECT_FLOAT_EQ(Horizontal(), 1.0f) << "a drag far to the right puts the knob on the rim";
  EXPECT_NEAR(Vertical(), 0.0f, 1e-6f);
  root->PointerUp(1, stick + Vector2{unit.x * 100, 0});
  EXPECT_EQ(Horizontal(), 0.0f) << "lifting the finger centres the knob";

  Vector2 handbrake = root->VirtualToScreen({540, -200});
  root->PointerDown(2, handbrake);
  EXPECT_EQ(im().touchHandbrakeValue, 1.0f);
  root->PointerUp(2, handbrake);
  EXPECT_EQ(im().touchHandbrakeValue, 0.0f);
}

TEST_F(TouchControls, JoystickWithoutKnobSpriteWarns) {
  engine::SceneObject* o = scene().CreateObject("BareStick");
  // Inactive while it is put together: the search for the knob sprite runs on activation and needs
  // JoystickObject set by then.
  o->SetActive(false);
  auto* stick = o->AddComponent<Joystick_NGUI>();
  stick->JoystickObject = scene().CreateObject("NoSprite");
  o->SetActive(true);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Failed to find the Joystick UISprite!"));
  stick->OnDrag({10, 0});  // no knob to move: the axes still follow
  EXPECT_FLOAT_EQ(Horizontal(), 0.2f);
}

TEST_F(TouchControls, PedalAndLeanButtonsWriteTheirAxes) {
  game().SetControlMethod(GameManager::ControlMethods::Tilt);
  VehicleAccelButtonHandler* accel = ButtonAt("TouchControls/TiltControls/Accelerator");
  VehicleAccelButtonHandler* brake = ButtonAt("TouchControls/TiltControls/Break");
  VehicleAccelButtonHandler* handbrake = ButtonAt("TouchControls/TiltControls/Handbrake");
  VehicleAccelButtonHandler* leanForward = ButtonAt("TouchControls/LeanForward");
  VehicleAccelButtonHandler* leanBack = ButtonAt("TouchControls/LeanBackward");
  ASSERT_TRUE(accel && brake && handbrake && leanForward && leanBack);
  ASSERT_TRUE(ButtonAt("TouchControls/ButtonControls/Handbrake"));

  accel->OnPress(true);
  EXPECT_EQ(Vertical(), 1.0f);
  // The later press overwrites the axis; the two pedals are not summed, which would give 0.
  brake->OnPress(true);
  EXPECT_EQ(Vertical(), -1.0f);
  brake->OnPress(false);
  EXPECT_EQ(Vertical(), 0.0f) << "a release zeroes the shared axis while the other pedal is held";
  accel->OnPress(false);
  EXPECT_EQ(Vertical(), 0.0f);

  leanForward->OnPress(true);
  EXPECT_EQ(im().GetExtraAxisVal("Lean_TouchInput"), -1.0f);
  leanBack->OnPress(true);
  EXPECT_EQ(im().GetExtraAxisVal("Lean_TouchInput"), 1.0f);
  leanBack->OnPress(false);
  EXPECT_EQ(im().GetExtraAxisVal("Lean_TouchInput"), 0.0f);

  handbrake->OnPress(true);
  EXPECT_EQ(im().touchHandbrakeValue, 1.0f);
  EXPECT_EQ(im().GetHandbrake(), 1.0f);
  handbrake->OnPress(false);
  EXPECT_EQ(im().touchHandbrakeValue, 0.0f);

  // The turn buttons, placed by a scene of their own.
  engine::SceneObject* o = scene().CreateObject("Turns");
  // Both handlers sit on one object and differ only in ButtonType, which selects the axis and the
  // sign.
  auto* left = o->AddComponent<VehicleAccelButtonHandler>();
  left->ButtonType = VehicleAccelButtonHandler::Type::LeftTurn;
  auto* right = o->AddComponent<VehicleAccelButtonHandler>();
  right->ButtonType = VehicleAccelButtonHandler::Type::RightTurn;
  left->OnPress(true);
  EXPECT_EQ(Horizontal(), -1.0f);
  right->OnPress(true);
  right->OnPress(false);
  EXPECT_EQ(Horizontal(), 0.0f);
}

class TiltSteering : public TouchControls {
 protected:
  void SetUp() override {
    TouchControls::SetUp();
    // The fixture's recording stand-in steps aside for the real one.
    scene().FindObjectOfType<RecordingTilt>()->SetEnabled(false);
    tilt = scene().CreateObject("RealTilt")->AddComponent<AccelerometerManager>();
    ASSERT_EQ(AccelerometerManager::Instance.get(), tilt.get());
    game().SetControlMethod(GameManager::ControlMethods::Tilt);
  }
  void Device(Vector3 a) {
    input().QueueAcceleration(a);
    Step(1);
  }
  engine::Ref<AccelerometerManager> tilt;
};

TEST_F(TiltSteering, CalibratedPoseReadsLevelAndARollClosesAThirdPerFrame) {
  // A non-zero start value makes the zero below proof that the tilt code wrote the axis.
  im().SetAxis("Horizontal_TouchInput", 0.7f);
  Device({0.5f, 0, -0.866f});
  EXPECT_EQ(Horizontal(), 0.0f) << "zero until the first calibration";

  // A phone held tilted towards the player, taken as level.
  const Vector3 pose{0, -0.6f, -0.8f};
  Device(pose);
  // Calibration takes the latest reading, so the pose has to have been through a frame first.
  tilt->SetCalibrationAngle();
  Vector3 level = tilt->GetAngle(true);
  EXPECT_NEAR(level.x, 0, 1e-5f);
  EXPECT_NEAR(level.y, 0, 1e-5f);
  EXPECT_NEAR(level.z, -1, 1e-5f);
  Step(3);
  EXPECT_NEAR(Horizontal(), 0, 1e-5f) << "held at the calibrated pose";

  // Roll the phone by 30 degrees about its own long axis.
  Vector3 rolled = engine::Quaternion::AngleAxis(30, {0, 1, 0}) * pose;
  float target = tilt->CalibrationMatrix.MultiplyVector(rolled).x;
  // The roll moves 0.8 x sin 30 = 0.4 of the reading onto the x axis; the floor of 0.3 makes sure
  // the fractions below are measured on a real deflection.
  ASSERT_GT(std::fabs(target), 0.3f);
  float gap = 1;
  for (int frame = 1; frame <= 4; ++frame) {
    Device(rolled);
    // The gap left after the four frames is 0.667, 0.444, 0.296 and 0.198, so frame 2 expects
    // about 0.556 of the target.
    gap *= 2.0f / 3.0f;  // 20 per second over a 60th of a second
    EXPECT_NEAR(Horizontal(), target * (1 - gap), 1e-4f) << "frame " << frame;
  }
}

TEST_F(TiltSteering, WritesNothingOutsideTiltPlay) {
  tilt->SetCalibrationAngle();
  // 0.42 serves as a marker: it survives the frame only if the tilt code leaves the axis alone.
  auto tilted = [&] {
    im().SetAxis("Horizontal_TouchInput", 0.42f);
    Device({0.5f, 0, -0.866f});
    return Horizontal();
  };
  // Without this check the later ones would also pass with tilt steering that never works.
  ASSERT_NE(tilted(), 0.42f) << "in play it steers";

  screens().SetScreen(S::Pause, false);
  EXPECT_EQ(tilted(), 0.42f) << "another screen on top";
  screens().HideScreen(S::Pause);

  game().SetControlMethod(GameManager::ControlMethods::Joystick);
  EXPECT_EQ(tilted(), 0.42f) << "joystick method";
  // Back to tilt, so that the active controller is the only thing left that can stop the steering.
  game().SetControlMethod(GameManager::ControlMethods::Tilt);

  ControllerMode();
  EXPECT_EQ(tilted(), 0.42f) << "a controller is active";
}

}  // namespace
}  // namespace zindle::test
