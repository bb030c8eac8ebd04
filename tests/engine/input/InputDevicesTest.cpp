/*
 * Queues raw device events on InputDevices, advances the scene with Step, and reads the result
 * back through the static Input calls. A queued event has no effect until the next Step, so each
 * case goes queue, step, read. Edges such as GetKeyDown belong to a single frame, so the number of
 * steps between two reads is part of what is tested. Cases built on the fixture call Build before
 * the first Step.
 */
#include "engine/input/InputDevices.h"

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Input;
using engine::InputDevices;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;

class InputTest : public zindle::test::SceneFixture {
 protected:
  // Bound once to the fixture's runtime, so events queued here reach the same state that the
  // static Input calls read.
  InputDevices& devices = InputDevices::Of(runtime);
};

// Records what a behaviour sees of the space key in its Update.
class SpaceWatcher : public engine::Behaviour {
  ENGINE_COMPONENT(SpaceWatcher)
 public:
  // One entry per Update, in frame order; an empty string is a frame in which none of the three
  // queries was true.
  std::vector<std::string> seen;
  void Update() override {
    std::string s;
    // The order of these three checks fixes the word order in the expected strings, as in "down
    // held ".
    if (Input::GetKeyDown(KeyCode::Space)) s += "down ";
    if (Input::GetKey(KeyCode::Space)) s += "held ";
    if (Input::GetKeyUp(KeyCode::Space)) s += "up ";
    seen.push_back(s);
  }
};

// Five steps give five entries, so a missing or extra Update fails the comparison as surely as a
// wrong edge.
TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
  SpaceWatcher* watcher = nullptr;
  Build([&](engine::Scene& s) { watcher = s.CreateObject("w")->AddComponent<SpaceWatcher>(); });
  devices.QueueKeyDown(KeyCode::Space);
  Step();
  // Nothing is queued for this frame, so the down edge must be gone while the held state stays.
  Step();
  devices.QueueKeyUp(KeyCode::Space);
  Step();
  Step();
  // A tap shorter than a frame still shows both edges, and no held state after it.
  devices.QueueKeyDown(KeyCode::Space);
  devices.QueueKeyUp(KeyCode::Space);
  Step();
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"down held ", "held ", "up ", "", "down up "}));
}

// At 3 per second and 60 frames per second the axis moves 3/60 = 0.05 a frame, and the expected
// values below are counts of that step.
TEST_F(InputTest, ButtonAxisSmoothsTowardsTargetAndFallsBackWithGravity) {
  // Default "Vertical": sensitivity 3/s, gravity 3/s, snap; frames of 1/60 s.
  Build([](engine::Scene&) {});
  devices.QueueKeyDown(KeyCode::W);
  // 10 frames x 0.05 = 0.5, while the raw axis is already at its full 1.
  Step(10);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0.5f, 1e-4f);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
  // Another 30 frames would bring the sum to 2.0, so this also shows the cap at 1.
  Step(30);
  EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);  // held long enough: saturates

  devices.QueueKeyUp(KeyCode::W);
  // Gravity takes 15 x 0.05 = 0.75 off the full 1 and leaves 0.25; the raw axis drops to 0 at
  // once.
  Step(15);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0.25f, 1e-4f);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);

  // Snap: the reversed key jumps to 0 first, then moves the other way.
  devices.QueueKeyDown(KeyCode::DownArrow);
  // From 0 the six frames give -0.3. Without the snap they would start at 0.25 and reach only
  // -0.05.
  Step(6);
  EXPECT_NEAR(Input::GetAxis("Vertical"), -0.3f, 1e-4f);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
}

TEST_F(InputTest, SmoothingFollowsRealTimeNotTheTimeScale) {
  Build([](engine::Scene&) {});
  // With the time scale at 0, scaled time stands still, so the 0.5 below (10 frames x 0.05) can
  // only come from unscaled time.
  engine::Time::SetTimeScale(0);
  devices.QueueKeyDown(KeyCode::D);
  Step(10);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4f);
}

// "Horizontal" and "Vertical" each have a key and a stick definition. The one with the larger
// magnitude is returned, and the two are never added together.
TEST_F(InputTest, ControllerAxisHasDeadZoneAndTheLargestDefinitionWins) {
  Build([](engine::Scene&) {});
  devices.QueueControllerName(0, "Pad");
  devices.QueueControllerAxis(0, 0, 0.1f);  // inside the 0.19 dead zone
  Step();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  // Past the dead zone the value comes through unchanged: -0.6 is not rescaled to make up for the
  // 0.19.
  devices.QueueControllerAxis(0, 0, -0.6f);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.6f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -0.6f);  // analog axes are not smoothed
  // A held key goes over a smaller stick value once it has risen past it.
  devices.QueueKeyDown(KeyCode::RightArrow);
  // 15 x 0.05 = 0.75 beats the stick's magnitude of 0.6. A sum of the two would read 0.15 instead.
  Step(15);  // key axis at 0.75
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.75f, 1e-4f);
  // Stick "up" (negative Y) reads as positive Vertical.
  devices.QueueControllerAxis(0, 1, -1.0f);
  Step();
  EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
}

// Three different queries use the same unknown name, yet one log entry is expected, so the warning
// is remembered per name and not per function. The name begins with a real axis name, so a prefix
// match would not do.
TEST_F(InputTest, UnknownAxisReadsZeroAndWarnsOnce) {
  Build([](engine::Scene&) {});
  devices.QueueKeyDown(KeyCode::Space);
  Step();
  EXPECT_EQ(Input::GetAxis("Vertical_Extra"), 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("Vertical_Extra"), 0.0f);
  EXPECT_FALSE(Input::GetButton("Vertical_Extra"));
  EXPECT_EQ(log.Count("Vertical_Extra"), 1);
}

// "Jump" is bound to Space by default, and the named button follows the same one-frame edges as
// the key.
TEST_F(InputTest, NamedButtonsReadTheirPositiveKeys) {
  Build([](engine::Scene&) {});
  devices.QueueKeyDown(KeyCode::Space);
  Step();
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  Step();
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  devices.QueueKeyUp(KeyCode::Space);
  Step();
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
}

// Touches are listed in the order they began, and the index is only a position in that list. Code
// that follows a finger must use fingerId, because indices shift when an earlier touch is removed.
TEST_F(InputTest, TouchGoesThroughItsPhasesAndEndedIsListedForOneFrame) {
  Build([](engine::Scene&) {});
  devices.QueueTouchBegin(7, {100, 200});
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  // The delta is measured from the previous position: (110 - 100, 190 - 200) = (10, -10).
  devices.QueueTouchMove(7, {110, 190});
  devices.QueueTouchBegin(8, {5, 5});
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -10));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  // The ended touch keeps its slot for this frame, so the count stays 2, and its delta is zero
  // because no move came with the end.
  devices.QueueTouchEnd(7);
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));
  // Touch 7 now leaves the list and touch 8 moves from index 1 to index 0.
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 8);
  EXPECT_EQ(Input::GetTouch(5).phase, TouchPhase::Began);  // out of range: a default touch
}

// A touch has one phase per frame, so a begin and an end queued together are spread over two
// frames. A key tap differs, since both its edges can be true in the same frame.
TEST_F(InputTest, TapShorterThanAFrameShowsBeganThenEnded) {
  Build([](engine::Scene&) {});
  devices.QueueTouchBegin(3, {50, 60});
  devices.QueueTouchEnd(3);
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ControllersReportNamesAndButtonsAsKeyCodes) {
  Build([](engine::Scene&) {});
  // An empty name still takes up its slot, so the second controller keeps index 1 in the list.
  devices.QueueControllerName(0, "");
  devices.QueueControllerName(1, "Xbox Wireless Controller");
  devices.QueueControllerButton(1, 3, true);
  Step();
  EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"", "Xbox Wireless Controller"}));
  // Device index 1 answers to joystick number 2, as numbers start at 1, while number 0 matches a
  // button on any controller. Number 1 is the first device, which has nothing pressed.
  EXPECT_TRUE(Input::GetKeyDown(engine::JoystickButton(0, 3)));
  EXPECT_TRUE(Input::GetKey(engine::JoystickButton(2, 3)));
  EXPECT_FALSE(Input::GetKey(engine::JoystickButton(1, 3)));
  // Lowering the count to 1 cuts the name list from the end, leaving the empty first entry.
  devices.QueueControllerCount(1);
  devices.QueueAcceleration({0.5f, 0, -0.5f});
  Step();
  EXPECT_EQ(Input::GetJoystickNames().size(), 1u);
  EXPECT_EQ(Input::acceleration(), engine::Vector3(0.5f, 0, -0.5f));
}

// Held keys are let go through a normal up edge, so code waiting for GetKeyUp still gets it.
// Touches finish as Canceled rather than Ended, so they can be told from a lifted finger.
TEST_F(InputTest, ReleaseAllDropsHeldKeysWithTheirUpEdge) {
  Build([](engine::Scene&) {});
  devices.QueueKeyDown(KeyCode::W);
  devices.QueueTouchBegin(1, {0, 0});
  Step();
  devices.QueueReleaseAll();
  Step();
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
}

// Uses a bare Runtime without the fixture and never asks it for InputDevices, so the static calls
// must fall back to neutral values.
TEST(InputWithoutDevices, ReadsAsNothingPressed) {
  engine::Runtime runtime;
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(Input::touchCount(), 0);
}

// Any name outside the known set maps to None, including numbers just past a valid range such as
// "f13". Joystick names without a controller number map to number 0, the any-controller code.
TEST(KeyCodeNames, MapInputSettingsNames) {
  struct Case {
    const char* name;
    KeyCode code;
  } cases[] = {
      {"w", KeyCode::W},
      {"7", KeyCode::Alpha7},
      {"left shift", KeyCode::LeftShift},
      {"up", KeyCode::UpArrow},
      {"f12", KeyCode::F12},
      {"[3]", KeyCode::Keypad3},
      {"mouse 1", KeyCode::Mouse1},
      {"joystick button 19", engine::JoystickButton(0, 19)},
      {"joystick 2 button 4", engine::JoystickButton(2, 4)},
      {"joystick 9 button 0", KeyCode::None},  // beyond the numbered controllers
      {"f13", KeyCode::None},
      {"", KeyCode::None},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::KeyCodeFromName(c.name), c.code) << c.name;
}

}  // namespace
