/*
 * Drives the popup, the in-game message queue and the HUD labels through FeedbackFixture's scene.
 * The popup tests call the click handlers directly and read back the containers, the stored
 * callback and the banner's overlay counters, with no frames stepped. Messages and labels also
 * depend on frames: a test calls ShowMessage or UpdateLabel, steps the scene, then reads alpha,
 * text and queue. Which screen is on top decides whether a frame moves them, so SetTop has to come
 * before the step it is meant to affect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/framework/feedback/IngameLabelManager.h"
#include "tests/game/framework/feedback/FeedbackFixture.h"

namespace {

using S = ScreenManager::ScreenType;

// --- Popup ------------------------------------------------------------------------------------------

class PopupTest : public zindle::test::FeedbackFixture {
 protected:
  // A null ref counts as hidden, so a missing container fails the EXPECT_TRUE checks instead of
  // crashing the run.
  bool Shown(const engine::Ref<engine::SceneObject>& o) const { return o && o->activeSelf(); }
};

TEST_F(PopupTest, CallbacksRunBeforeTheBoxCloses) {
  bool openDuringCallback = false;
  // The lambda captures locals by reference, which holds because OnYesClick runs it inside this
  // test body.
  popup->ShowMessage("Done!", "You earned 50 cash", [&] {
    calls.Add("ok");
    openDuringCallback = Shown(popup->Container);
  });
  EXPECT_TRUE(Shown(popup->Container));
  EXPECT_TRUE(Shown(popup->OkContainer));
  EXPECT_FALSE(Shown(popup->YesContainer));
  EXPECT_FALSE(Shown(popup->NoContainer));
  EXPECT_EQ(popup->TitleLabel->text(), "Done!");
  EXPECT_EQ(popup->BodyLabel->text(), "You earned 50 cash");
  EXPECT_EQ(popup->OkLabel->text(), "Ok");
  EXPECT_TRUE(Source(SoundManager::SoundList::NotificationBeep)->isPlaying());
  // The Ok button shares the yes path: a box with one callback keeps it in StoredYesFunction, and
  // OnYesClick runs it. There is no separate Ok handler to call.
  popup->OnYesClick();
  EXPECT_EQ(calls.Calls(), std::vector<std::string>{"ok"});
  EXPECT_TRUE(openDuringCallback);
  EXPECT_FALSE(Shown(popup->Container));
  EXPECT_FALSE(popup->StoredYesFunction);

  // Two callbacks turn the box into a question, so Yes and No replace Ok. The two trailing strings
  // override the default button texts.
  popup->ShowMessage("Quit?", "Really?", [&] { calls.Add("yes"); }, [&] { calls.Add("no"); }, "Sure", "Nope");
  EXPECT_TRUE(Shown(popup->YesContainer));
  EXPECT_TRUE(Shown(popup->NoContainer));
  EXPECT_FALSE(Shown(popup->OkContainer));
  EXPECT_EQ(popup->YesLabel->text(), "Sure");
  EXPECT_EQ(popup->NoLabel->text(), "Nope");
  popup->OnNoClick();
  EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"ok", "no"}));
  // Clearing on No matters as much as on Yes: a callback left behind could run on a later click
  // that belongs to another box.
  EXPECT_FALSE(popup->StoredYesFunction) << "both callbacks are cleared";

  // Without callbacks the box still closes.
  popup->ShowQuestionMessage("Q", "B", {}, {});
  EXPECT_EQ(popup->YesLabel->text(), "Yes");
  popup->OnYesClick();
  EXPECT_FALSE(Shown(popup->Container));
}

TEST_F(PopupTest, ANewBoxReplacesTheOpenOneAndTheBannerComesBackOnce) {
  popup->ShowMessage("First", "Confirm", [&] { calls.Add("first"); }, std::string("Got it"));
  EXPECT_EQ(popup->OkLabel->text(), "Got it");
  popup->ShowMessage("Second", "Question", [&] { calls.Add("second yes"); }, [&] { calls.Add("second no"); });
  EXPECT_EQ(popup->TitleLabel->text(), "Second");
  // The second ShowMessage found a box already open, so it must not hide the banner again. With
  // two hides and the single show on close, the depth would stay at 1 and the banner would never
  // return.
  EXPECT_EQ(banner->hides, 1) << "one overlay level for the one box";
  popup->OnYesClick();
  EXPECT_EQ(calls.Calls(), std::vector<std::string>{"second yes"}) << "the first box's callback never runs";
  EXPECT_EQ(banner->shows, 1);
  EXPECT_EQ(banner->depth, 0);
  EXPECT_TRUE(banner->wanted) << "the banner wanted before the box is back";

  // A click with no box up gives nothing back; a box opened from a callback keeps the pairing.
  popup->OnNoClick();
  // Inner is opened while Outer's callback runs, which is before Outer closes. After the single
  // click, hides equal shows and the depth is 0, so the nested open has left no overlay level
  // behind.
  popup->ShowMessage("Outer", "", [&] { popup->ShowMessage("Inner", ""); });
  popup->OnYesClick();
  EXPECT_EQ(banner->hides, banner->shows);
  EXPECT_EQ(banner->depth, 0);

  // A banner that was off stays off.
  banner->wanted = false;
  popup->ShowMessage("Off", "");
  popup->OnYesClick();
  EXPECT_FALSE(banner->wanted);
  EXPECT_EQ(banner->depth, 0);
}

// --- In-game messages -------------------------------------------------------------------------------

class MessagesTest : public zindle::test::FeedbackFixture {
 protected:
  // Frames of 0.05 s are fine enough to land inside the short fades, such as the 0.2 s one used
  // below.
  MessagesTest() { frameTime = 0.05; }
  float Alpha() const { return messages->MessageContainer->alpha(); }
  std::vector<std::string> Queue() const {
    std::vector<std::string> texts;
    for (const auto& q : messages->MessageQueue) texts.push_back(q.Message);
    return texts;
  }
};

TEST_F(MessagesTest, QueueHoldsEachTextOnceAndForcedMessagesJumpIn) {
  messages->ShowMessage("Job offered!");
  messages->ShowMessage("Out of fuel");
  messages->ShowMessage("Out of fuel");
  messages->ShowMessage("Cash +50");
  EXPECT_EQ(messages->MessageLabel->text(), "Job offered!");
  EXPECT_EQ(Queue(), (std::vector<std::string>{"Out of fuel", "Cash +50"}));

  // Lets the first message run for a while, so that the display time read after the forced one can
  // be 0 only through a restart.
  StepSeconds(2);
  messages->ShowMessage("Crash!", 1, 0.5f, /*ForceShow=*/true, /*useCameraIcon=*/true);
  EXPECT_EQ(messages->MessageLabel->text(), "Crash!");
  EXPECT_EQ(messages->ActiveMessageDisplayTime, 0.0f) << "the timing restarts";
  EXPECT_TRUE(messages->cameraIcon->activeSelf());
  EXPECT_FALSE(messages->regularIcon->sceneObject()->activeSelf());
  // The forced message goes straight to the label without entering the queue, and the interrupted
  // "Job offered!" is not put back into it.
  EXPECT_EQ(Queue(), (std::vector<std::string>{"Out of fuel", "Cash +50"}));

  // One second of display plus 0.5 s of fading ends "Crash!" at 1.5 s, so 1.6 s is just enough for
  // the next message to take over.
  StepSeconds(1.6);
  EXPECT_EQ(messages->MessageLabel->text(), "Out of fuel") << "queued messages follow in order";
  EXPECT_FALSE(messages->cameraIcon->activeSelf());
  EXPECT_EQ(messages->regularIcon->spriteName(), "OpenMouthFace");
  EXPECT_EQ(Queue(), std::vector<std::string>{"Cash +50"});

  // A cleared message ends on the next frame and the queue moves on.
  StepSeconds(3);
  // Clearing drops the alpha to 0 at once but leaves the waiting texts alone; the label changes in
  // the next frame's update.
  messages->ClearMessages();
  EXPECT_EQ(Alpha(), 0.0f);
  Step(1);
  EXPECT_EQ(messages->MessageLabel->text(), "Cash +50");
  EXPECT_TRUE(Queue().empty());

  // Cleared while fading in, it does not fade back in and ends hidden.
  StepSeconds(0.3);
  // Without some alpha here the clear would hit a message that is still invisible, and the checks
  // below would prove nothing about an interrupted fade-in.
  ASSERT_GT(Alpha(), 0.0f);
  messages->ClearMessages();
  Step(1);
  EXPECT_FALSE(messages->IsMessageVisible);
  StepSeconds(1);
  EXPECT_EQ(Alpha(), 0.0f);
}

TEST_F(MessagesTest, FadesInStaysAndFadesOutOnUnpausedInGameTime) {
  messages->ShowMessage("Short", 1, 0.2f);
  EXPECT_EQ(Alpha(), 0.0f);
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);

  // Paused, or another screen on top: the message stands still.
  engine::Time::SetTimeScale(0);
  StepSeconds(3);
  engine::Time::SetTimeScale(1);
  SetTop(S::Pause);
  StepSeconds(3);
  SetTop(S::Ingame);
  // Six seconds were stepped, far beyond the 1.2 s this message lasts, so counting either stretch
  // would have ended it.
  EXPECT_TRUE(messages->IsMessageVisible);

  // The fade-in lies within the 1 s display time and the fade-out follows it, from 1.0 s to 1.2 s.
  // The 0.5 s before the pause and these 0.6 s add up to 1.1 s, the middle of the fade-out.
  StepSeconds(0.6);  // 1.1 s shown: fading out
  EXPECT_GT(Alpha(), 0.0f);
  EXPECT_LT(Alpha(), 1.0f);
  EXPECT_TRUE(messages->IsMessageVisible);
  StepSeconds(0.15);  // past 1.2 s
  EXPECT_FALSE(messages->IsMessageVisible);
  EXPECT_EQ(Alpha(), 0.0f);
  EXPECT_EQ(messages->bugFixPanel->alpha(), 1.0f);
}

TEST_F(MessagesTest, ZeroFadeTimeShowsAndHidesAtOnce) {
  // Dividing elapsed time by a fade time of 0 can give 0/0, which is NaN. The zero case therefore
  // has to jump straight to full or no alpha.
  messages->ShowMessage("Instant", 0.5f, 0);
  Step(1);
  EXPECT_EQ(Alpha(), 1.0f);
  StepSeconds(0.5);
  EXPECT_FALSE(messages->IsMessageVisible);
  EXPECT_EQ(Alpha(), 0.0f);
  EXPECT_FALSE(std::isnan(messages->MessageContainer->alpha()));

  // With nothing to show for, the next message is up at once too.
  messages->ShowMessage("Next", 0, 0);
  Step(1);
  EXPECT_FALSE(messages->IsMessageVisible);
  EXPECT_FALSE(std::isnan(Alpha()));
}

// --- Labels -----------------------------------------------------------------------------------------

TEST(IngameLabels, SpeedTextRoundsHalvesToEvenWithoutSign) {
  struct Case {
    float mph;
    const char* text;
  };
  // 12.5 and 13.5 together pin the rounding: to even gives 12 and 14, while rounding halves up
  // would give 13 and 14. Negative speeds lose their sign, so -30.6 reads 31.
  const Case cases[] = {
      {12.5f, "[b]Speed:[/b] 12 mph"}, {13.5f, "[b]Speed:[/b] 14 mph"}, {-12.5f, "[b]Speed:[/b] 12 mph"},
      {-30.6f, "[b]Speed:[/b] 31 mph"}, {0.0f, "[b]Speed:[/b] 0 mph"},
  };
  for (const Case& c : cases) EXPECT_EQ(IngameLabelManager::SpeedText(c.mph), c.text) << c.mph;
}

class LabelsTest : public zindle::test::FeedbackFixture {};

TEST_F(LabelsTest, LabelsFollowTheVehicleUnlessSetByHand) {
  Step(1);
  EXPECT_EQ(labels->SpeedLabel->text(), "[b]Speed:[/b] 0 mph");
  EXPECT_EQ(labels->SirenLabel->text(), "") << "the siren label is updated by hand";
  labels->UpdateLabel(IngameLabelManager::LabelType::Siren, "Wail");
  // This text lasts only while the frame update is held off. With the in-game screen on top, the
  // next frame would write the speed over it.
  labels->UpdateLabel(IngameLabelManager::LabelType::Speed, "Garage");
  EXPECT_EQ(labels->SirenLabel->text(), "Wail");
  SetTop(S::Pause);
  Step(1);
  EXPECT_EQ(labels->SpeedLabel->text(), "Garage") << "no update off the in-game screen";
  // With no text given, the label works out its own value, and with no vehicle manager in the
  // scene the siren falls back to "None".
  labels->UpdateLabel(IngameLabelManager::LabelType::Siren);
  EXPECT_EQ(labels->SirenLabel->text(), "None");

  // With a vehicle manager, the labels read its speed and siren type.
  struct Reversing : VehicleManager {
    ENGINE_COMPONENT(Reversing)
   public:
    // A fixed negative speed shows that a reversing vehicle reads 42 and not -42, without any
    // physics to step.
    float GetSpeed() const override { return -42.4f; }
  };
  auto* vehicles = scene().CreateObject("VehicleManager")->AddComponent<Reversing>();
  VehicleHandler* car = scene().CreateObject("Car")->AddComponent<VehicleHandler>();
  car->data.activeSirenType = VehicleManager::SirenTypes::Yelp;
  vehicles->activeVehicle = car;
  // Pause is still on top and no frame is stepped, so both texts come from these calls and not
  // from the frame update.
  labels->UpdateLabel(IngameLabelManager::LabelType::Siren);
  labels->UpdateLabel(IngameLabelManager::LabelType::Speed);
  EXPECT_EQ(labels->SirenLabel->text(), "Yelp");
  EXPECT_EQ(labels->SpeedLabel->text(), "[b]Speed:[/b] 42 mph");
}

}  // namespace
