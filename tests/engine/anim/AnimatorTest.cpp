/*
 * Plays an Animator inside a small scene, one frame at a time, and checks what it reports about
 * its states, fades, parameters and IK goals. The first fixture puts the animator on one object
 * with a four-state controller, and its tests work out the expected times by counting frames of
 * 1/60 s. The second fixture adds three arm bones and a driver component, which sets hand goals
 * from the IK callback during a step. Its tests then read the bone positions that result. The
 * bones have to be assigned before the step that solves them.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Animator;
using engine::AnimatorConditionMode;
using engine::AnimatorController;
using engine::AnimatorControllerParameterType;
using engine::AvatarIKGoal;
using engine::Vector3;

// Builds a new controller on each call, so a test can add transitions or switch on the IK pass
// without changing another test's copy. "Ride" is added first and is the state a new animator
// starts in. The first number is the state's length in seconds, so "Ride" takes 60 frames for one
// loop and "Stand" takes 120.
std::shared_ptr<AnimatorController> RiderController() {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Ride", 1).AddState("Left", 1).AddState("Stand", 2).AddState("Crash", 0.5f, false);
  c->AddParameter("speed", AnimatorControllerParameterType::Float)
      .AddParameter("lap", AnimatorControllerParameterType::Int)
      .AddParameter("grounded", AnimatorControllerParameterType::Bool)
      .AddParameter("crash", AnimatorControllerParameterType::Trigger);
  return c;
}

// One animator on "rider" playing RiderController(); frames of 1/60 s.
class AnimatorTest : public zindle::test::SceneFixture {
 protected:
  Animator* animator = nullptr;
  void SetUp() override {
    Build([&](engine::Scene& s) {
      animator = s.CreateObject("rider")->AddComponent<Animator>();
      animator->runtimeAnimatorController = RiderController();
    });
  }
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndTimeRunsWithSpeed) {
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Ride"));
  // 30 frames are 0.5 s, half of the 1 s "Ride" state.
  Step(30);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
  animator->speed = 2;
  // At double speed 0.5 s of frames adds a whole loop, so 0.5 becomes 1.5.
  Step(30);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4f);  // keeps counting loops
  // A disabled animator holds its place, and enabling it again below does not rewind the state.
  animator->SetEnabled(false);
  Step(30);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4f);
  animator->SetEnabled(true);
  engine::Time::SetTimeScale(0);
  Step(30);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4f);
  // With unscaled time the zero time scale no longer matters: 15 frames are 0.25 s, doubled by
  // speed to 0.5, which takes 1.5 to 2.0.
  animator->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
  Step(15);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.0f, 1e-4f);
}

TEST_F(AnimatorTest, CrossFadeInFixedTimeProgressesThenLandsInTheNewState) {
  Step();
  animator->CrossFadeInFixedTime("Left", 0.3f);
  Step(9);  // 0.15 s
  ASSERT_TRUE(animator->IsInTransition(0));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Ride"));
  // During a fade the old state remains the current one and the target is reported as the next
  // one, with a clock of its own that started at 0. After 0.15 s the fade is at 0.15 / 0.3 = 0.5,
  // while the 1 s target is at 0.15.
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Left"));
  EXPECT_NEAR(animator->GetAnimatorTransitionInfo(0).normalizedTime, 0.5f, 1e-3f);
  EXPECT_NEAR(animator->GetNextAnimatorStateInfo(0).normalizedTime, 0.15f, 1e-3f);
  // Asking again for the state being faded to does not restart the fade.
  animator->CrossFadeInFixedTime("Left", 0.3f);
  Step(9);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Left"));
  // The target keeps the time it gathered while fading in: 18 frames are 0.3 s. A reset on landing
  // would show a value near 0 here.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-3f);
}

TEST_F(AnimatorTest, CrossFadeDurationIsAShareOfTheCurrentStateLength) {
  // Play takes effect at once, so the fade below is measured against "Stand": 0.25 of 2 s is 0.5
  // s. Measured against the 1 s "Ride" it would be 0.25 s, and the 15 frames below would already
  // finish it.
  animator->Play("Stand");  // 2 s long
  animator->CrossFade("Ride", 0.25f);  // 0.5 s
  Step(15);
  EXPECT_NEAR(animator->GetAnimatorTransitionInfo(0).normalizedTime, 0.5f, 1e-3f);
  // The duration is reported in seconds, although CrossFade was given a share.
  EXPECT_NEAR(animator->GetAnimatorTransitionInfo(0).duration, 0.5f, 1e-5f);
  Step(15);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Ride"));
  // A zero-length fade switches at once; an unknown state changes nothing.
  animator->CrossFadeInFixedTime("Stand", 0);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Stand"));
  // The unknown name leaves a message in the log, and the current state is still the one set
  // before.
  animator->CrossFade("Wheelie", 0.1f);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Stand"));
  EXPECT_TRUE(log.Contains("'Wheelie' could not be found"));
}

TEST_F(AnimatorTest, ParametersKeepTheirTypeAndUnknownNamesWarnOnce) {
  animator->SetFloat("speed", 12.5f);
  animator->SetInteger("lap", 3);
  animator->SetBool("grounded", true);
  EXPECT_EQ(animator->GetFloat("speed"), 12.5f);
  EXPECT_EQ(animator->GetInteger("lap"), 3);
  EXPECT_TRUE(animator->GetBool("grounded"));
  // The missing name is used three times, twice to set and once to get, yet the log below must
  // hold a single message for it.
  animator->SetFloat("right", 1);
  animator->SetFloat("right", 2);
  EXPECT_EQ(animator->GetFloat("right"), 0.0f);
  EXPECT_EQ(animator->GetFloat("lap"), 0.0f);  // wrong type reads nothing
  EXPECT_EQ(log.Count("'right' does not exist"), 1);
}

TEST_F(AnimatorTest, TransitionsFollowConditionsAndUseUpTriggers) {
  auto controller = RiderController();
  controller->AddTransition({"", "Crash", {{AnimatorConditionMode::If, "crash", 0}}, 0, true, false, 1, 0});
  controller->AddTransition(
      {"Ride", "Stand", {{AnimatorConditionMode::Less, "speed", 1}}, 0, true, true, 0.5f, 0});
  // Replaces the controller from SetUp, which has no transitions. The parameters are set after
  // this line so that they apply to the new controller.
  animator->runtimeAnimatorController = controller;
  animator->SetFloat("speed", 10);
  // 40 frames bring the loop to 0.67, past the exit time of 0.5, but a speed of 10 is not less
  // than 1, so the state holds. Both the exit time and the condition have to be met.
  Step(40);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Ride"));
  animator->SetFloat("speed", 0);
  Step();  // exit time 0.5 of the loop has passed: goes
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Stand"));
  // The trigger is raised while "Stand" is current, and one step is enough to reach "Crash".
  // Taking the transition lowers the trigger again, which is why reading it back gives false.
  animator->SetTrigger("crash");
  Step();
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Crash"));
  EXPECT_FALSE(animator->GetBool("crash"));
}

// Sets IK goals in the IK pass and records the layers it was called for.
class IKDriver : public engine::Behaviour, public engine::AnimatorIKReceiver {
  ENGINE_COMPONENT(IKDriver)
 public:
  Vector3 handTarget;
  // Used for both the position and the rotation goal, so a test blends the two together.
  float weight = 1;
  std::vector<int> layers;
  // Runs inside the animator's step. The goals have to be set again in each pass, because a pass
  // without a setter finds their weights back at 0.
  void OnAnimatorIK(int layer) override {
    layers.push_back(layer);
    auto* animator = GetComponent<Animator>();
    animator->SetIKPosition(AvatarIKGoal::RightHand, handTarget);
    animator->SetIKPositionWeight(AvatarIKGoal::RightHand, weight);
    animator->SetIKRotation(AvatarIKGoal::RightHand, engine::Quaternion::Euler(0, 90, 0));
    animator->SetIKRotationWeight(AvatarIKGoal::RightHand, weight);
  }
};

class AnimatorIKTest : public zindle::test::SceneFixture {
 protected:
  // These pointers are filled in by BuildArm, so a test has to call it before using them. There is
  // no SetUp here because the tests need different bone assignments.
  Animator* animator = nullptr;
  IKDriver* driver = nullptr;
  engine::Transform* shoulder = nullptr;
  engine::Transform* elbow = nullptr;
  engine::Transform* hand = nullptr;

  // An arm along +x: shoulder at the origin, elbow at 1, hand at 2.
  void BuildArm(bool withChain) {
    Build([&](engine::Scene& s) {
      auto* rider = s.CreateObject("rider");
      shoulder = s.CreateObject("shoulder", rider->transform())->transform();
      elbow = s.CreateObject("elbow", shoulder)->transform();
      elbow->SetLocalPosition({1, 0, 0});
      hand = s.CreateObject("hand", elbow)->transform();
      hand->SetLocalPosition({1, 0, 0});
      animator = rider->AddComponent<Animator>();
      auto controller = RiderController();
      // Turns on the IK pass for layer 0, the layer number that the driver then records.
      controller->layers[0].iKPass = true;
      animator->runtimeAnimatorController = controller;
      // With the upper and lower arm assigned the solver can bend a two-bone chain. Without them
      // it has the hand alone and moves that bone directly.
      if (withChain) {
        animator->SetBoneTransform(engine::HumanBodyBones::RightUpperArm, shoulder);
        animator->SetBoneTransform(engine::HumanBodyBones::RightLowerArm, elbow);
      }
      animator->SetBoneTransform(engine::HumanBodyBones::RightHand, hand);
      // The driver sits on the same object as the animator because it looks the animator up with
      // GetComponent.
      driver = rider->AddComponent<IKDriver>();
    });
  }
};

TEST_F(AnimatorIKTest, TwoBoneChainReachesTheGoalAndKeepsItsBoneLengths) {
  BuildArm(true);
  // The goal is sqrt(1 + 1 + 0.25) = 1.5 from the shoulder, within the arm's reach of 2, so the
  // elbow has to bend to get there.
  driver->handTarget = {1, 1, 0.5f};
  Step();
  EXPECT_EQ(driver->layers, std::vector<int>{0});
  EXPECT_NEAR((hand->position() - driver->handTarget).magnitude(), 0, 1e-3f);
  // Both bones must still be 1 long, which shows that the hand got there by rotating the joints
  // and not by being moved off the elbow.
  EXPECT_NEAR((elbow->position() - shoulder->position()).magnitude(), 1, 1e-4f);
  EXPECT_NEAR((hand->position() - elbow->position()).magnitude(), 1, 1e-4f);
  EXPECT_LT(engine::Quaternion::Angle(hand->rotation(), engine::Quaternion::Euler(0, 90, 0)), 0.1f);
}

TEST_F(AnimatorIKTest, OutOfReachGoalStretchesTheArmTowardsIt) {
  BuildArm(true);
  // The goal is 10 away but the arm reaches 1 + 1 = 2, so the straightened arm ends at (0, 2, 0).
  driver->handTarget = {0, 10, 0};
  Step();
  EXPECT_NEAR(hand->position().y, 2, 1e-2f);
  EXPECT_NEAR(hand->position().x, 0, 1e-2f);
}

TEST_F(AnimatorIKTest, EndBoneAloneMovesByTheWeightAndGoalsLastOnePass) {
  BuildArm(false);
  driver->handTarget = {2, 2, 0};
  // The hand starts at (2, 0, 0) and the goal is 2 above it, so half the weight lifts it to y = 1.
  driver->weight = 0.5f;
  Step();
  EXPECT_NEAR(hand->position().y, 1, 1e-4f);
  driver->SetEnabled(false);  // nobody sets goals: the hand stays where it is
  Vector3 before = hand->position();
  Step();
  EXPECT_EQ(hand->position(), before);
  EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);
}

}  // namespace
