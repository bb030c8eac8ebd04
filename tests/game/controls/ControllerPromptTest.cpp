// Controller families at work: the button rows' columns as the content fills them, the job
// offer prompts and the on-foot tutorial hints.
#include <gtest/gtest.h>

#include "engine/ui/UILabel.h"
#include "game/controls/ControllerPrompt.h"
#include "game/framework/screens/ButtonHandler.h"
#include "tests/game/framework/FrameworkFixture.h"

namespace zindle::test {
namespace {

using engine::KeyCode;
using Action = ControllerPrompt::ButtonAction;
using Prompt = ControllerButtonPromptTutorial::PromptType;

/// A prompt whose per-frame look comes before the game manager's.
class EarlyPrompt : public ControllerPrompt {
  ENGINE_COMPONENT(EarlyPrompt)
 public:
  EarlyPrompt() { executionOrder = -1000; }
};

// Prompts fill in their label when they are enabled, from the controller connected at that moment.
// Tests therefore connect a pad first, then create and activate the prompt, and read the label
// back with TextOf. Firing is mostly observed through IsBackButtonBusy, which a prompt clears when
// it acts.
class Prompts : public FrameworkFixture {
 protected:
  void SetUp() override { BuildScene(); }

  /// A label with a component of type T, made inactive so its fields are set before it wakes.
  template <class T>
  T* Labelled(const std::string& text, engine::SceneObject*& object) {
    // The object comes back through the reference and is still inactive; the caller sets the
    // fields and then activates it. The label is added before T, so T finds it on waking.
    object = scene().CreateObject("Prompt");
    object->SetActive(false);
    object->AddComponent<engine::UILabel>()->SetText(text);
    return object->AddComponent<T>();
  }
  // T lets a test put in a subclass such as EarlyPrompt. The action is set before activation,
  // because the label text and the claim on the back key depend on it.
  template <class T = ControllerPrompt>
  ControllerPrompt* JobPrompt(Action action, engine::SceneObject*& object) {
    ControllerPrompt* p = Labelled<T>("offer", object);
    p->Action = action;
    object->SetActive(true);
    return p;
  }
  std::string TextOf(engine::SceneObject* o) { return o->GetComponent<engine::UILabel>()->text(); }
};

TEST_F(Prompts, ContentRowsReadTheFamilysColumn) {
  // No controller: the keyboard keys the hints name.
  Key(KeyCode::C, true);
  EXPECT_EQ(im().GetControllerInputValue("btn_top"), 1.0f);
  Key(KeyCode::C, false);
  EXPECT_EQ(im().GetButtonKeyNames("btn_right"), std::vector<KeyCode>{KeyCode::Q});

  // A keyboard reported as a controller reads the Default column: the pad button or the key.
  Connect("USB Keyboard");
  ASSERT_EQ(im().MainController()->Type, InputManager::ButtonMapType::Keyboard);
  Key(KeyCode::C, true);
  EXPECT_EQ(im().GetControllerInputValue("btn_top"), 1.0f);
  Key(KeyCode::C, false);
  // Pad button 3 and the C key belong to the same btn_top row, and either one gives 1 here.
  Button(3, true);
  EXPECT_EQ(im().GetControllerInputValue("btn_top"), 1.0f);
  Button(3, false);

  // A named pad reads its pad column only.
  Connect("Xbox Wireless Controller");
  // The same C key that worked a moment ago must now read 0, since a named pad leaves the keyboard
  // out.
  Key(KeyCode::C, true);
  EXPECT_EQ(im().GetControllerInputValue("btn_top"), 0.0f);
  Key(KeyCode::C, false);
  EXPECT_EQ(im().GetButtonInputType("right_trigger"), InputManager::InputType::Axis);
}

TEST_F(Prompts, JobPromptLabelsPerFamily) {
  struct Case {
    const char* pad;
    const char* decline;
    const char* accept;
  };
  const Case cases[] = {
      {"Xbox 360 Controller", "Decline [[c]RB[/c]]", "Accept [[c]LB[/c]]"},
      {"Sony PLAYSTATION(R)3 Controller", "Decline [[c]RB[/c]]", "Accept [[c]LB[/c]]"},
      {"Amazon Fire Game Controller", "Decline [[c]RB[/c]]", "Accept [[c]LB[/c]]"},
      {"Virtual Keyboard", "Decline [[c]ESC[/c]]", "Accept [[c]LSHIFT[/c]]"},
      {"Generic USB Pad", "Decline [[c]BACK[/c]]", "Accept [[c]LB[/c]]"},
  };
  for (const Case& c : cases) {
    Connect(c.pad);
    engine::SceneObject *decline = nullptr, *accept = nullptr;
    JobPrompt(Action::DeclineMission, decline);
    JobPrompt(Action::AcceptMission, accept);
    EXPECT_EQ(TextOf(decline), c.decline) << c.pad;
    EXPECT_EQ(TextOf(accept), c.accept) << c.pad;
    // An enabled decline prompt claims the back key, so that the key answers the offer while it is
    // open.
    EXPECT_TRUE(game().IsBackButtonBusy) << c.pad;
    scene().DestroyImmediate(decline);
    scene().DestroyImmediate(accept);
    // Both prompts are gone and a frame has passed before the claim is checked, so the next case
    // starts with a free back key.
    Step(1);
    EXPECT_FALSE(game().IsBackButtonBusy) << c.pad << ": a withdrawn offer frees the back key";
  }
}

TEST_F(Prompts, WithoutAControllerTheLabelStaysAndNothingFires) {
  engine::SceneObject* o = nullptr;
  JobPrompt(Action::DeclineMission, o);
  EXPECT_EQ(TextOf(o), "offer");
  EXPECT_FALSE(game().IsBackButtonBusy);
  // Firing would clear this flag. Set by hand, it shows whether the prompt acted on the key: it
  // must still be true afterwards.
  game().IsBackButtonBusy = true;  // held by something else
  Key(KeyCode::Escape, true);
  EXPECT_TRUE(game().IsBackButtonBusy) << "the back key does not fire the prompt";
  game().IsBackButtonBusy = false;
}

TEST_F(Prompts, DeclineFiresOnBumperOrBackAndAcceptOnLeftBumper) {
  Connect("Xbox 360 Controller");
  engine::SceneObject *decline = nullptr, *accept = nullptr;
  JobPrompt(Action::DeclineMission, decline);
  ASSERT_TRUE(game().IsBackButtonBusy);
  Button(10, true);
  EXPECT_FALSE(game().IsBackButtonBusy) << "right bumper fires the decline";
  Button(10, false);

  // On a Default pad the bumper is not named: only the back key declines. The prompt reads
  // before the game manager here: the press that declines must not pause the game as well.
  Connect("Generic USB Pad");
  // The first prompt has to go, or it would also react to the back key and the test could not tell
  // which of the two declined.
  scene().DestroyImmediate(decline);
  JobPrompt<EarlyPrompt>(Action::DeclineMission, decline);
  // The game can be paused from this screen, so a back press that reached the game manager as well
  // would show up in IsPaused.
  screens().SetScreen(ScreenManager::ScreenType::Ingame);
  Step(1);
  ASSERT_TRUE(game().IsBackButtonBusy);
  Button(10, true);
  EXPECT_TRUE(game().IsBackButtonBusy);
  Button(10, false);
  // The prompt looks first and frees the back key in the same frame in which the game manager
  // reads it. Even so, the press must count as used up and not pause.
  Button(4, true);
  EXPECT_FALSE(game().IsBackButtonBusy) << "back key fires the decline";
  EXPECT_FALSE(game().IsPaused) << "one press, one action";
  Button(4, false);
  Button(4, true);
  EXPECT_TRUE(game().IsPaused) << "the next press is the game's again";
  Button(4, false);

  // Switched off before the accept is tried, so only the accept prompt can clear the flag, which
  // is then set by hand to give it something to clear.
  decline->SetActive(false);
  JobPrompt(Action::AcceptMission, accept);
  game().IsBackButtonBusy = true;
  Button(9, true);
  EXPECT_FALSE(game().IsBackButtonBusy) << "left bumper fires the accept";
}

TEST_F(Prompts, FiringRunsTheParentButtonsAction) {
  Connect("Xbox 360 Controller");
  engine::SceneObject* button = scene().CreateObject("OfferButton");
  button->AddComponent<ButtonHandler>()->ButtonActionType = ButtonHandler::ButtonType::Blep;
  engine::SceneObject* label = nullptr;
  ControllerPrompt* accept = Labelled<ControllerPrompt>("offer", label);
  // Parented while still inactive, so the prompt can find the button's handler above it when it
  // wakes.
  label->transform()->SetParent(button->transform(), false);
  label->SetActive(true);
  ASSERT_TRUE(accept->ParentButtonHandler);
  Button(9, true);
  EXPECT_EQ(log.Count("BLEP!"), 1);
  // The bumper is still down for three more frames; only the press itself counts, so the action is
  // not run again.
  Step(3);
  EXPECT_EQ(log.Count("BLEP!"), 1) << "a held bumper fires once";
}

TEST_F(Prompts, DpadToastOncePerPromptObject) {
  const std::string toast = "Note: A DPAD controller is required to play missions!";
  Connect("Generic USB Pad");
  engine::SceneObject *first = nullptr, *second = nullptr;
  JobPrompt(Action::AcceptMission, first);
  // Each pass enables the prompt again, as when an offer is hidden and shown. The note was given
  // on the first enabling and is remembered per object, so the count stays at 1.
  for (int i = 0; i < 3; ++i) {
    first->SetActive(false);
    first->SetActive(true);
  }
  EXPECT_EQ(log.Count(toast), 1) << "the offer reappearing does not repeat it";
  JobPrompt(Action::AcceptMission, second);
  EXPECT_EQ(log.Count(toast), 2) << "a new prompt object tells once more";
  Connect("Xbox 360 Controller");
  first->SetActive(false);
  first->SetActive(true);
  EXPECT_EQ(log.Count(toast), 2) << "no toast for a pad with the bumpers";
}

TEST_F(Prompts, TutorialHintNamesTheFamilysButtonOnce) {
  struct Case {
    const char* pad;
    Prompt type;
    const char* text;
  };
  const Case cases[] = {
      {"Xbox 360 Controller", Prompt::GetOut, "Press [[c]Y[/c]] now"},
      {"Amazon Fire Game Controller", Prompt::TurnOnHose, "Press [[c]B[/c]] now"},
      {"Sony PLAYSTATION(R)3 Controller", Prompt::GetBackInPass, "Press [[c]TRIANGLE[/c]] now"},
      {"Wireless Controller PlayStation", Prompt::TurnOnHose, "Press [[c]CIRCLE[/c]] now"},
      {"Virtual Keyboard", Prompt::GetBackInFail, "Press [[c]C[/c]] now"},
      {"Virtual Keyboard", Prompt::TurnOnHose, "Press [[c]Q[/c]] now"},
      {"Generic USB Pad", Prompt::GetOut, "Press [[c]BTN_TOP or C[/c]] now"},
      {"Generic USB Pad", Prompt::TurnOnHose, "Press [[c]BTN_RIGHT or Q[/c]] now"},
  };
  engine::SceneObject* o = nullptr;
  // [KEY] is replaced by the family's own name for the button. A keyboard gets just the key, while
  // an unnamed pad gets both ways joined, as in BTN_TOP or C.
  for (const Case& c : cases) {
    Connect(c.pad);
    Labelled<ControllerButtonPromptTutorial>("Press [KEY] now", o)->Type = c.type;
    o->SetActive(true);
    EXPECT_EQ(TextOf(o), c.text) << c.pad;
  }
  // Enabled again with another family: already filled in, so it stays.
  Connect("Xbox 360 Controller");
  o->SetActive(false);
  o->SetActive(true);
  // The [KEY] placeholder was used up by the first fill, so the text still names the unnamed pad's
  // button although another pad is connected.
  EXPECT_EQ(TextOf(o), "Press [[c]BTN_RIGHT or Q[/c]] now");

  // No controller: left as it is.
  input().QueueControllerCount(0);
  // The disconnection is only queued, so frames have to pass before the input manager sees that no
  // controller is left.
  Step(60);
  Labelled<ControllerButtonPromptTutorial>("Press [KEY] now", o);
  o->SetActive(true);
  EXPECT_EQ(TextOf(o), "Press [KEY] now");
}

}  // namespace
}  // namespace zindle::test
