#include "engine/ui/UITweener.h"

#include <gtest/gtest.h>

#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenColor.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/TweenRotation.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UISprite.h"
#include "tests/engine/ui/UITestFixture.h"

using engine::Color;
using engine::TweenAlpha;
using engine::TweenPosition;
using engine::UITweener;
using engine::Vector3;

namespace {

// Frames of 0.1 s make the arithmetic readable.
class UITweenerTest : public zindle::test::UITestFixture {
 protected:
  void SetUp() override {
    UITestFixture::SetUp();
    frameTime = 0.1;
  }

  /// An alpha tween 1 -> 0 over 1 s on a fresh sprite, stopped until played.
  TweenAlpha* Fader(bool ignoreTimeScale) {
    sprite = Add<engine::UISprite>("sprite");
    auto* t = sprite->sceneObject()->AddComponent<TweenAlpha>();
    t->SetEnabled(false);
    t->from = 1.0f;
    t->to = 0.0f;
    t->duration = 1.0f;
    t->ignoreTimeScale = ignoreTimeScale;
    t->onFinished.Add(&finished, [this] { ++finished; });
    return t;
  }

  engine::UISprite* sprite = nullptr;
  int finished = 0;
};

TEST_F(UITweenerTest, PlaysForwardThenReverseAndFinishesOnce) {
  TweenAlpha* t = Fader(true);
  t->PlayForward();
  Step(4);
  EXPECT_NEAR(sprite->alpha(), 0.6f, 1e-4f);
  Step(6);
  EXPECT_NEAR(sprite->alpha(), 0.0f, 1e-4f);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(t->enabled());  // a finished Once tween stops
  Step(3);
  EXPECT_EQ(finished, 1);

  t->PlayReverse();  // back from where it stands
  Step(3);
  EXPECT_NEAR(sprite->alpha(), 0.3f, 1e-4f);
  EXPECT_EQ(t->direction(), UITweener::Direction::Reverse);
  Step(7);
  EXPECT_NEAR(sprite->alpha(), 1.0f, 1e-4f);
  EXPECT_EQ(finished, 2);
}

TEST_F(UITweenerTest, ResetShowsTheStartOfTheDirectionAndRestartsTheDelay) {
  TweenAlpha* t = Fader(true);
  t->delay = 0.5f;
  t->PlayForward();
  Step(5);  // the delay
  EXPECT_NEAR(sprite->alpha(), 1.0f, 1e-4f);
  Step(3);
  EXPECT_NEAR(sprite->alpha(), 0.7f, 1e-4f);
  t->ResetToBeginning();
  EXPECT_NEAR(sprite->alpha(), 1.0f, 1e-4f);  // shown at once
  EXPECT_FLOAT_EQ(t->tweenFactor(), 0.0f);
  Step(5);
  EXPECT_NEAR(sprite->alpha(), 1.0f, 1e-4f);  // waits the delay again
  Step(2);
  EXPECT_NEAR(sprite->alpha(), 0.8f, 1e-4f);

  t->PlayReverse();
  t->ResetToBeginning();  // in reverse the beginning is the end value
  EXPECT_NEAR(sprite->alpha(), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(t->tweenFactor(), 1.0f);
}

TEST_F(UITweenerTest, ScaledTimeStopsWithTheGameAndUnscaledRunsOn) {
  TweenAlpha* scaled = Fader(false);
  engine::UISprite* scaledSprite = sprite;
  TweenAlpha* unscaled = Fader(true);
  scaled->PlayForward();
  unscaled->PlayForward();
  engine::Time::SetTimeScale(0.0f);
  Step(5);
  EXPECT_NEAR(scaledSprite->alpha(), 1.0f, 1e-4f);
  EXPECT_NEAR(sprite->alpha(), 0.5f, 1e-4f);
  engine::Time::SetTimeScale(0.5f);
  Step(4);
  EXPECT_NEAR(scaledSprite->alpha(), 0.8f, 1e-4f);  // 0.4 s of real time at half speed
  EXPECT_NEAR(sprite->alpha(), 0.1f, 1e-4f);
}

TEST_F(UITweenerTest, LoopAndPingPongKeepGoing) {
  TweenAlpha* loop = Fader(true);
  engine::UISprite* loopSprite = sprite;
  loop->style = UITweener::Style::Loop;
  TweenAlpha* pingPong = Fader(true);
  pingPong->style = UITweener::Style::PingPong;
  loop->PlayForward();
  pingPong->PlayForward();
  Step(13);
  EXPECT_NEAR(loopSprite->alpha(), 0.7f, 1e-3f);  // 1.3 s: 0.3 into the second round
  EXPECT_NEAR(sprite->alpha(), 0.3f, 1e-3f);      // turned round at 1 s, 0.3 back
  EXPECT_EQ(pingPong->direction(), UITweener::Direction::Reverse);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(loop->enabled());
}

TEST_F(UITweenerTest, EachKindDrivesItsProperty) {
  engine::UISprite* s = Add<engine::UISprite>("s");
  engine::SceneObject* o = s->sceneObject();
  auto* pos = o->AddComponent<TweenPosition>();
  pos->from = {0, 0, 0};
  pos->to = {100, -50, 0};
  auto* scale = o->AddComponent<engine::TweenScale>();
  scale->from = {0, 0, 0};
  scale->to = {2, 2, 2};
  auto* rot = o->AddComponent<engine::TweenRotation>();
  rot->to = {0, 0, 90};
  auto* col = o->AddComponent<engine::TweenColor>();
  col->from = Color(1, 0, 0, 1);
  col->to = Color(0, 0, 1, 1);
  // A curve bends time: here the tween is at its end value halfway through.
  col->animationCurve = engine::AnimationCurve::Linear(0, 0, 0.5f, 1);
  Step(5);  // all play from enable, over 1 s
  EXPECT_EQ(o->transform()->localPosition(), Vector3(50, -25, 0));
  EXPECT_EQ(o->transform()->localScale(), Vector3(1, 1, 1));
  EXPECT_NEAR(o->transform()->localEulerAngles().z, 45.0f, 1e-3f);
  EXPECT_EQ(s->color(), Color(0, 0, 1, 1));
}

}  // namespace
