// Controller navigation of a screen's options: the highlight, wrapping, confirm, the
// sensitivity bar under the stick, and promo slots without a picture on the TV build.
#include <gtest/gtest.h>

#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "game/framework/screens/ScreenOptionHighlightHandler.h"
#include "game/content/FeedbackContent.h"
#include "game/content/UiActionsContent.h"
#include "game/framework/screens/SensitivityBarHandler.h"
#include "tests/game/framework/screens/UiActionsFixture.h"

namespace zindle::test {
namespace {

using B = ButtonHandler::ButtonType;
using S = ScreenManager::ScreenType;
using Nav = ScreenOptionHighlightHandler;

/// Navigation fed by the test in place of a controller.
class ScriptedNav : public ScreenOptionHighlightHandler {
  ENGINE_COMPONENT(ScriptedNav)
 public:
  bool available = true, active = true, confirm = false;
  float steering = 0, step = 0;
  ScriptedNav() = default;

 protected:
  bool ControllerAvailable() override { return available; }
  bool ControllerActive() override { return active; }
  float Steering() override { return steering; }
  float MenuStep() override {
    float s = step;
    step = 0;
    return s;
  }
  bool MenuConfirm() override {
    bool c = confirm;
    confirm = false;
    return c;
  }
};

void ExpectColor(const engine::Color& a, const engine::Color& b, const std::string& what) {
  EXPECT_FLOAT_EQ(a.r, b.r) << what;
  EXPECT_FLOAT_EQ(a.g, b.g) << what;
  EXPECT_FLOAT_EQ(a.b, b.b) << what;
  EXPECT_FLOAT_EQ(a.a, b.a) << what;
}

class HighlightTest : public UiActionsFixture {
 protected:
  engine::SceneObject* holder = nullptr;
  ScriptedNav* nav = nullptr;
  std::vector<engine::UISprite*> sprites;
  const engine::Color kDefault{0.2f, 0.4f, 0.6f, 1.0f};

  HighlightTest() { fw.screens->SetScreen(S::Menu); }

  /// A navigation list held inactive until Show().
  void Make(std::initializer_list<B> actions) {
    holder = runtime.scene().CreateObject("Nav");
    holder->SetActive(false);
    nav = holder->AddComponent<ScriptedNav>();
    nav->ScreenType = S::Menu;
    for (B type : actions) {
      engine::SceneObject* o = runtime.scene().CreateObject("Option", holder->transform());
      auto* sprite = o->AddComponent<engine::UISprite>();
      sprite->SetColor(kDefault);
      ScreenButtons option;
      option.ButtonSprite = sprite;
      option.ButtonEvent = ButtonHandler::Attach(*o->AddComponent<engine::UIButton>(), type);
      nav->Buttons.push_back(option);
      sprites.push_back(sprite);
    }
  }
  void Show() {
    holder->SetActive(true);
    Step(1);
  }
  void ExpectHighlight(int selected) {
    EXPECT_EQ(nav->selectedID(), selected);
    for (int i = 0; i < static_cast<int>(sprites.size()); ++i)
      ExpectColor(sprites[i]->color(), i == selected ? Nav::kButtonHighlight : kDefault, "option " + std::to_string(i));
  }
};

TEST_F(HighlightTest, StepsWrapBothWaysAndConfirmRunsTheHighlightedAction) {
  Make({B::NextCar, B::PreviousCar, B::NextWing});
  Show();
  ExpectHighlight(0);
  nav->step = -1;
  Step(1);
  ExpectHighlight(2);  // before the first comes the last
  nav->step = 1;
  Step(1);
  ExpectHighlight(0);  // after the last comes the first
  nav->step = 1;
  Step(1);
  ExpectHighlight(1);
  log.Clear();
  nav->confirm = true;
  Step(1);
  EXPECT_EQ(calls.Count("Garage.PreviousCar"), 1);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(Pulses(), 1);
  // A step and a confirm in one frame: the step wins.
  nav->step = 1;
  nav->confirm = true;
  Step(1);
  ExpectHighlight(2);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(HighlightTest, OnlyTheTopScreenWithAnActiveControllerNavigates) {
  Make({B::NextCar, B::PreviousCar});
  nav->StartingSelection = 1;
  Show();
  ExpectHighlight(1);

  fw.screens->SetScreen(S::Pause, false);  // another screen on top
  nav->step = 1;
  Step(1);
  ExpectHighlight(1);
  fw.screens->HideScreen(S::Pause);
  nav->step = 0;

  nav->active = false;  // back to touch: the highlight goes
  Step(1);
  ExpectHighlight(-1);
  EXPECT_FALSE(nav->isSetup());
  nav->active = true;  // and comes back on the starting option
  Step(1);
  ExpectHighlight(1);

  // Shown without any controller: nothing is highlighted.
  holder->SetActive(false);
  nav->available = false;
  nav->active = false;
  Show();
  ExpectHighlight(-1);
}

TEST_F(HighlightTest, TheStickMovesTheHighlightedSensitivityBarInsteadOfNavigating) {
  // The pause screen's bar publishes itself when the screen is first shown.
  fw.screens->SetScreen(S::Pause);
  fw.screens->SetScreen(S::Menu);
  ASSERT_TRUE(SensitivityBarHandler::Instance);
  Make({B::NextCar});
  engine::SceneObject* barObject = runtime.scene().CreateObject("Bar", holder->transform());
  ScreenButtons bar;
  bar.ButtonSprite = barObject->AddComponent<engine::UISprite>();
  bar.IsTurnSensitivity = true;
  nav->Buttons.insert(nav->Buttons.begin(), bar);
  Show();
  ASSERT_EQ(nav->selectedID(), 0);
  const float before = fw.game->RotationSensitivity;

  nav->steering = 1;  // held fully to one side
  for (int i = 0; i < 4; ++i) {
    nav->step = 1;
    nav->confirm = true;
    Step(1);
  }
  EXPECT_NEAR(fw.game->RotationSensitivity, before + 1.0f, 1e-4f);
  EXPECT_EQ(nav->selectedID(), 0);
  EXPECT_TRUE(calls.empty());

  nav->steering = 0;  // centred: navigation again
  nav->step = 1;
  Step(1);
  EXPECT_EQ(nav->selectedID(), 1);
}

TEST_F(HighlightTest, OnTheTvBuildAPromoSlotWithoutItsPictureIsPassedBy) {
  fw.game->IsAndroidTVBuild = true;
  holder = runtime.scene().CreateObject("Nav");
  holder->SetActive(false);
  nav = holder->AddComponent<ScriptedNav>();
  nav->ScreenType = S::Menu;
  auto* promo = runtime.scene().CreateObject("Promo", holder->transform())->AddComponent<engine::UITexture>();
  promo->SetColor(kDefault);
  ScreenButtons slot;
  slot.IASTexture = promo;
  nav->Buttons.push_back(slot);
  Show();
  EXPECT_EQ(nav->selectedID(), -1);
  ExpectColor(promo->color(), kDefault, "promo alone");
  Step(3);
  EXPECT_EQ(nav->selectedID(), -1) << "the highlight stays off";

  // With a button after it, the highlight moves on to the button.
  holder->SetActive(false);
  engine::SceneObject* o = runtime.scene().CreateObject("Option", holder->transform());
  ScreenButtons button;
  button.ButtonSprite = o->AddComponent<engine::UISprite>();
  button.ButtonEvent = ButtonHandler::Attach(*o->AddComponent<engine::UIButton>(), B::NextCar);
  nav->Buttons.push_back(button);
  Show();
  EXPECT_EQ(nav->selectedID(), 1);
  ExpectColor(button.ButtonSprite->color(), Nav::kButtonHighlight, "button");
}

// The popup box with a real pad: the d-pad moves to "no", the bottom button confirms it, and
// the box's own navigation only runs while the box is open.
class PopupNavigation : public GameFixture {};

TEST_F(PopupNavigation, APadChoosesNoInAQuestionBox) {
  content::FrameworkScene fw;
  MessagePopupManager* popup = nullptr;
  Build([&](engine::Scene& s) {
    fw = content::BuildFramework(s);
    popup = content::BuildMessagePopup(s, fw.uiRoot->transform());
    content::BuildPopupNavigation(s, *popup);
  });
  Step(1);
  auto& devices = engine::InputDevices::Of(runtime);
  auto press = [&](int button) {
    devices.QueueControllerButton(0, button, true);
    Step(1);
    devices.QueueControllerButton(0, button, false);
    Step(1);
  };
  devices.QueueControllerName(0, "Xbox Wireless Controller");
  Step(61);
  press(0);  // the pad takes over from touch
  ASSERT_TRUE(fw.input->IsControllerActive());

  int yes = 0, no = 0;
  popup->ShowQuestionMessage("Quit?", "Really?", [&] { ++yes; }, [&] { ++no; });
  Step(1);
  auto* nav = popup->GetComponent<ScreenOptionHighlightHandler>();
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->selectedID(), 0);
  press(14);  // d-pad right
  EXPECT_EQ(nav->selectedID(), 1);
  press(0);
  EXPECT_EQ(no, 1);
  EXPECT_EQ(yes, 0);
  EXPECT_FALSE(popup->isOpen());
  press(0);  // the box is closed: nothing more
  EXPECT_EQ(no + yes, 1);
}

}  // namespace
}  // namespace zindle::test
