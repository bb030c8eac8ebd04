// The small interface widgets: the sensitivity bar, the title, the full-screen fade, the
// job-target pointer, the cash sparkles, the tween replayed on show and the menu's icons.
#include <gtest/gtest.h>

#include "engine/ui/TweenAlpha.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UISprite.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/SensitivityBarHandler.h"
#include "game/framework/screens/SetTitleText.h"
#include "game/framework/feedback/SparkleMan.h"
#include "game/framework/feedback/SuperFuntimeFadeScript.h"
#include "game/framework/screens/TargetPointer.h"
#include "game/framework/screens/TweenOnEnable.h"
#include "game/framework/screens/VehicleFlicker.h"
#include "tests/game/framework/screens/UiActionsFixture.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;
using Bar = SensitivityBarHandler;

class WidgetsTest : public UiActionsFixture {
 protected:
  // Finds a component by its path below a screen. A missing path or component gives null, which
  // tests assert on before use, but the screen itself must exist.
  template <class T>
  T* On(S screen, const char* path) {
    engine::Transform* t = fw.Screen(screen)->transform()->Find(path);
    return t ? t->sceneObject()->GetComponent<T>() : nullptr;
  }
};

// The mapping is linear on each side of 17: 10 to 17 fills the lower half of the bar and 17 to 30
// the upper half. So 13.5 gives 3.5 / 7 x 0.5 = 0.25, and 23.5 gives 0.5 + 6.5 / 13 x 0.5 = 0.75.
TEST(SensitivityMapping, TwoPiecesMeetAtSeventeenInTheMiddle) {
  struct Row {
    float sensitivity, bar;
  } rows[] = {{10, 0}, {13.5f, 0.25f}, {17, 0.5f}, {23.5f, 0.75f}, {30, 1}};
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(Bar::ToBar(r.sensitivity), r.bar) << r.sensitivity;
    EXPECT_FLOAT_EQ(Bar::FromBar(r.bar), r.sensitivity) << r.bar;
  }
  // Both directions limit their input, so a value out of range lands on the nearest end.
  EXPECT_FLOAT_EQ(Bar::ToBar(4), 0);
  EXPECT_FLOAT_EQ(Bar::ToBar(45), 1);
  EXPECT_FLOAT_EQ(Bar::FromBar(-1), 10);
  EXPECT_FLOAT_EQ(Bar::FromBar(2), 30);
}

TEST_F(WidgetsTest, ThePauseBarShowsTheSensitivityFollowsDragsAndSavesOnRelease) {
  fw.screens->SetScreen(S::Pause);
  Step(1);
  auto* bar = On<engine::UIScrollBar>(S::Pause, "SensitivityBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(fw.game->RotationSensitivity, 17);
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);

  // Each change of the bar's value reaches the game at once, while the saved settings keep 17
  // until onDragFinished fires.
  bar->SetValue(1);  // dragged to the end
  EXPECT_FLOAT_EQ(fw.game->RotationSensitivity, 30);
  bar->SetValue(0);  // to the start
  EXPECT_FLOAT_EQ(fw.game->RotationSensitivity, 10);
  EXPECT_FLOAT_EQ(fw.save->PlayerSettings.RotationSensitivity, 17) << "nothing kept before the release";

  bar->SetValue(0.75f);
  bar->onDragFinished.Invoke();
  EXPECT_FLOAT_EQ(fw.save->PlayerSettings.RotationSensitivity, 23.5f);
  // Reads the entry back from the store and decrypts it, which proves that the release wrote it
  // out and did not only change the settings in memory.
  std::string stored =
      store().GetString(std::string(SaveDataManager::KeyOf(SaveDataManager::SaveDataTypes::SavedData_Settings)));
  EXPECT_FLOAT_EQ(SaveDataManager().DecryptString(stored, SettingsStore{}).RotationSensitivity, 23.5f);

  // A controller held to one side: a quarter of a unit per frame, limited at the end.
  Bar::Instance->ForceChangeProgressBar(1);
  EXPECT_FLOAT_EQ(fw.game->RotationSensitivity, 23.75f);
  // Starts just short of the limit: 29.9 + 0.25 would be 30.15, so the step stops at 30 and the
  // bar sits at its end.
  fw.game->RotationSensitivity = 29.9f;
  Bar::Instance->ForceChangeProgressBar(1);
  EXPECT_FLOAT_EQ(fw.game->RotationSensitivity, 30);
  EXPECT_FLOAT_EQ(bar->value(), 1);
}

TEST_F(WidgetsTest, TheMenuShowsTheTitle) {
  fw.screens->SetScreen(S::Menu);
  Step(1);
  auto* label = On<engine::UILabel>(S::Menu, "Title");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "[FFFF00]Zindle[-]");
}

TEST_F(WidgetsTest, FadesTakeTwoPointSixSecondsOrOneWhenFlipped) {
  Step(1);
  SuperFuntimeFadeScript* fade = SuperFuntimeFadeScript::Instance.get();
  ASSERT_NE(fade, nullptr);
  engine::UIWidget* sprite = fade->targetSprite.get();
  struct Row {
    bool flipped;
    double seconds;
  } rows[] = {{false, 2.6}, {true, 1.0}};
  // The flipped row runs second, so it fails if the slower rate of the first row is kept.
  for (const Row& r : rows) {
    fade->startFadeIn(r.flipped);
    EXPECT_TRUE(sprite->sceneObject()->activeSelf());
    StepSeconds(r.seconds / 2);
    EXPECT_EQ(fade->state, SuperFuntimeFadeScript::STATE_FADEIN);
    EXPECT_NEAR(sprite->alpha(), 0.5f, 0.02f);
    // The extra 0.05 s carries the fade past its end: 2.65 s for the long one and 1.05 s for the
    // flipped one. The sprite then stays on, fully opaque, until a fade out is started.
    StepSeconds(r.seconds / 2 + 0.05);
    EXPECT_EQ(fade->state, SuperFuntimeFadeScript::STATE_FADED);
    EXPECT_FLOAT_EQ(sprite->alpha(), 1);

    fade->startFadeOut();  // at the rate of the last fade in
    // Checks just before and just after the end: 2.5 s and 2.65 s of a 2.6 s fade, or 0.9 s and
    // 1.05 s of a 1 s fade. Only the finished fade out switches the sprite's object off.
    StepSeconds(r.seconds - 0.1);
    EXPECT_EQ(fade->state, SuperFuntimeFadeScript::STATE_FADEOUT);
    StepSeconds(0.15);
    EXPECT_EQ(fade->state, SuperFuntimeFadeScript::STATE_NOTHING);
    EXPECT_FALSE(sprite->sceneObject()->activeSelf());
  }
}

TEST_F(WidgetsTest, TargetPointerPlacesPointerDotsAndMarker) {
  TargetPointer* pointer = runtime.scene().FindObjectOfType<TargetPointer>();
  ASSERT_NE(pointer, nullptr);
  auto at = [](const engine::Ref<engine::SceneObject>& o) { return o->transform()->localPosition(); };
  // nx and ny are offsets from the middle of the screen, scaled by 1280 and 720. The middle dot
  // lies halfway between pointer and target point: in the second row (0 + 320) / 2 = 160 and
  // (-273.6 - 72) / 2 = -172.8. In the third row the marker keeps the full -0.9 x 720 = -648, but
  // the dots aim at a target point held at -360, giving (-345.6 - 360) / 2 = -352.8.
  struct Row {
    float nx, ny;
    engine::Vector3 pointer, marker, middleDot;
  } rows[] = {
      // Straight ahead in the upper half: the pointer at the top position, the marker off screen.
      {0, 0.2f, {0, 180, 0}, {0, 1440, 0}, {0, 162, 0}},
      // Just below the middle: the pointer drops to its lowest band; the marker sits on the target.
      {0.25f, -0.1f, {0, -273.6f, 0}, {320, -72, 0}, {160, -172.8f, 0}},
      // Far below the screen: the pointer stops at -0.48, the target point at the bottom edge.
      {-0.3f, -0.9f, {0, -345.6f, 0}, {-384, -648, 0}, {-192, -352.8f, 0}},
  };
  for (const Row& r : rows) {
    pointer->Place(r.nx, r.ny);
    for (auto [o, expected] : {std::pair{pointer->targetObject, r.pointer}, std::pair{pointer->snipey, r.marker},
                               std::pair{pointer->lineDots2, r.middleDot}}) {
      EXPECT_TRUE(o->activeSelf()) << o->name();
      EXPECT_NEAR(at(o).x, expected.x, 1e-3f) << o->name() << " at ny " << r.ny;
      EXPECT_NEAR(at(o).y, expected.y, 1e-3f) << o->name() << " at ny " << r.ny;
    }
  }
  // Without a main camera (or without doDraw) everything hides.
  pointer->doDraw = true;
  // Place left the pointer and the marker switched on, so finding them off shows that the frame's
  // own update hid them.
  Step(1);
  for (auto* o : {pointer->targetObject.get(), pointer->lineDots1.get(), pointer->snipey.get()}) EXPECT_FALSE(o->activeSelf());
}

TEST_F(WidgetsTest, SparklesRestartFromTheSourceAndRefreshTheGarageWhenDoneOutsidePlay) {
  fw.screens->SetScreen(S::Ingame);
  Step(1);
  SparkleMan* sparkles = SparkleMan::lastInstance.get();
  ASSERT_NE(sparkles, nullptr);
  ASSERT_EQ(sparkles->spriteData.size(), 12u) << "two sprites and five copies of each";
  EXPECT_TRUE(sparkles->allComplete());
  const engine::Vector3 source = sparkles->sourceSprite->transform()->position();

  sparkles->Go();
  EXPECT_FALSE(sparkles->allComplete());
  // Delays run from 0.5 to 0.9 s and a flight takes 1.5 s, so at this moment the last sparkle has
  // left and the first has not yet arrived.
  StepSeconds(1.5);  // every sparkle is on its way
  sparkles->Go();    // a second award
  for (const SData& d : sparkles->spriteData) {
    EXPECT_FALSE(d.complete);
    engine::Vector3 p = d.mySprite->transform()->position();
    // Back at the source, give or take the wobble.
    EXPECT_NEAR(p.x, source.x, d.xAmplitude + 1e-3f);
    EXPECT_NEAR(p.y, source.y, d.yAmplitude + 1e-3f);
    // The restart also leaves each sparkle with a delay inside the allowed range.
    EXPECT_GE(d.moveDelay, 0.5f);
    EXPECT_LE(d.moveDelay, 0.9f);
  }
  fw.screens->SetScreen(S::BikeSelect, false);  // the garage over play
  // The slowest sparkle needs 0.9 + 1.5 = 2.4 s, so all have landed by now.
  StepSeconds(2.5);
  EXPECT_TRUE(sparkles->allComplete());
  // The first award was restarted before it finished, so only one completion asks the garage to
  // refresh.
  EXPECT_EQ(calls.Count("BikeSelect.UpdateScreen"), 1);
}

TEST(SparkleProgress, WaitsForTheDelayThenRunsOneAndAHalfSeconds) {
  SData d;
  d.timeWhenShown = 10;
  d.moveDelay = 0.5f;
  // Still inside the delay, so the result is held at 0 rather than going negative. At 11.25 it is
  // (1.25 - 0.5) / 1.5 = 0.5. There is no upper limit: 12.1 gives 1.6 / 1.5, and a value above 1
  // means done.
  EXPECT_FLOAT_EQ(SparkleMan::Progress(d, 10.2f), 0);
  EXPECT_FLOAT_EQ(SparkleMan::Progress(d, 11.25f), 0.5f);
  EXPECT_GT(SparkleMan::Progress(d, 12.1f), 1);
}

TEST_F(WidgetsTest, TweenOnEnableReplaysAndWithFadeOutSwitchesOffAfterTwoPointFourSeconds) {
  engine::SceneObject* o = runtime.scene().CreateObject("Badge");
  // Kept off while the components are added and set up, so the first SetActive(true) below is the
  // first show with these settings.
  o->SetActive(false);
  auto* tween = o->AddComponent<engine::TweenAlpha>();
  tween->from = 0;
  tween->to = 1;
  tween->duration = 0.5f;
  auto* onShow = o->AddComponent<TweenOnEnable>();
  onShow->alsoFadeOut = true;
  // The first round leaves the tween reversed, so the second proves that showing the object again
  // resets it to the start and turns it forward.
  for (int round = 0; round < 2; ++round) {
    o->SetActive(true);
    EXPECT_FLOAT_EQ(tween->tweenFactor(), 0) << round;
    EXPECT_EQ(tween->direction(), engine::UITweener::Direction::Forward);
    StepSeconds(0.25);
    EXPECT_NEAR(tween->tweenFactor(), 0.5f, 0.05f) << "fading in again";
    // This makes 2.3 s since the show: the tween has long finished and still holds its end value.
    // The next step reaches 2.45 s, past the 2.4 s at which the object goes off.
    StepSeconds(2.05);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_FLOAT_EQ(tween->tweenFactor(), 1);
    StepSeconds(0.15);
    EXPECT_FALSE(o->activeSelf()) << round;
    EXPECT_EQ(tween->direction(), engine::UITweener::Direction::Reverse);
  }
}

TEST(VehicleIcons, StepTwoOnWrappingAndStartFromTheSecondForAnUnknownName) {
  VehicleFlicker f;
  f.iconNames = {"a", "b", "c", "d", "e"};
  // With five names the index moves on by two, modulo five: "d" is 3, so 5 wraps to 0, and "e" is
  // 4, so 6 wraps to 1. An unknown name acts like index -1 and lands on 1.
  EXPECT_EQ(f.NextIcon("a"), "c");
  EXPECT_EQ(f.NextIcon("d"), "a");
  EXPECT_EQ(f.NextIcon("e"), "b");
  EXPECT_EQ(f.NextIcon("zzz"), "b");
}

TEST_F(WidgetsTest, MenuIconsPulseInTurnAndChangeWhenFadedOut) {
  fw.screens->SetScreen(S::Menu);
  Step(1);
  VehicleFlicker* f = runtime.scene().FindObjectOfType<VehicleFlicker>();
  ASSERT_NE(f, nullptr);
  // Taken before B reaches 0, since its name changes there and the later check needs the old one.
  const std::string firstB = f->spriteB->spriteName();
  StepSeconds(0.5);
  // The two counters run in opposite directions, A rising while B falls, so about halfway through
  // they cross near 0.5.
  EXPECT_GT(f->counter, 0.4f);
  EXPECT_LT(f->counterB, 0.6f);
  EXPECT_NEAR(f->spriteA->alpha(), f->counter, 0.01f);  // linear curves in the menu data
  StepSeconds(0.5);  // B passed 0: it changed its icon and rises again
  EXPECT_TRUE(f->stateB);
  // The new icon is two places on from the old one, by the same rule as NextIcon above.
  EXPECT_EQ(f->spriteB->spriteName(), f->NextIcon(firstB));
  EXPECT_FALSE(f->state) << "A passed 1 and falls";
}

}  // namespace
}  // namespace zindle::test
