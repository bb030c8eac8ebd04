// The simpler consent component: its toggle picks the continue action and the texts shown,
// and the edit button fades the preferences.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWidget.h"
#include "game/ads/GDPRHandler.h"
#include "tests/support/GameFixture.h"

namespace zindle::test {
namespace {

using Action = GDPRHandler::ContinueAction;

// The fixture wires one handler by hand to plain widgets, a fade and a toggle, without the game's
// own scene data. Each test therefore starts one frame after the component came up, with the
// toggle on and the preferences hidden.
class GDPRHandlerTest : public GameFixture {
 protected:
  engine::Ref<GDPRHandler> handler;
  engine::Ref<engine::UIToggle> toggle;

  void SetUp() override {
    Build([&](engine::Scene& s) {
      engine::SceneObject* root = s.CreateObject("UI Root");
      root->AddComponent<engine::UIRoot>();
      auto widget = [&](const char* name) {
        return s.CreateObject(name, root->transform())->AddComponent<engine::UIWidget>();
      };
      engine::SceneObject* screen = s.CreateObject("Consent", root->transform());
      GDPRHandler* h = screen->AddComponent<GDPRHandler>();
      h->containerPrefs = widget("Prefs");
      // The fade sits on the same object as containerPrefs, whose alpha the tests read. It stays
      // disabled here so that it waits for EditClicked instead of playing by itself in the first
      // frame.
      auto* fade = h->containerPrefs->sceneObject()->AddComponent<engine::TweenAlpha>();
      fade->from = 0;
      fade->to = 1;
      fade->duration = 0.2f;
      fade->SetEnabled(false);
      h->bodyTextEnabled = widget("BodyOn");
      h->bodyTextDisabled = widget("BodyOff");
      h->buttonTextEnabled = widget("ButtonOn");
      h->buttonTextDisabled = widget("ButtonOff");
      toggle = s.CreateObject("Toggle", root->transform())->AddComponent<engine::UIToggle>();
      toggle->startsActive = true;
      // The handler is handed no toggle of its own, so this subscription is what brings clicks to
      // it.
      toggle->onChange.Add(h, &GDPRHandler::ToggleClicked);
      handler = h;
    });
    Step(1);
  }
};

TEST_F(GDPRHandlerTest, EnablingPublishesLogsAndHidesThePreferences) {
  EXPECT_EQ(GDPRHandler::lastInstance.get(), handler.get());
  EXPECT_TRUE(log.Contains("Showing GDPR screen"));
  EXPECT_FLOAT_EQ(handler->containerPrefs->alpha(), 0);
}

TEST_F(GDPRHandlerTest, TheToggleChoosesActionAndTexts) {
  struct Case {
    bool on;
    Action action;
  };
  // The order of the cases matters: each pass clicks once and the toggle starts on, so the first
  // click gives off and the second gives on.
  for (Case c : {Case{false, Action::ContinueUnpersonalised}, Case{true, Action::ContinuePersonalised}}) {
    SCOPED_TRACE(c.on);
    toggle->OnClick();
    EXPECT_EQ(toggle->value(), c.on);
    EXPECT_EQ(handler->usePersonalAds, c.on);
    EXPECT_EQ(handler->continueAction, c.action);
    EXPECT_EQ(handler->bodyTextEnabled->sceneObject()->activeSelf(), c.on);
    EXPECT_EQ(handler->buttonTextEnabled->sceneObject()->activeSelf(), c.on);
    EXPECT_EQ(handler->bodyTextDisabled->sceneObject()->activeSelf(), !c.on);
    EXPECT_EQ(handler->buttonTextDisabled->sceneObject()->activeSelf(), !c.on);
  }
}

TEST_F(GDPRHandlerTest, EditFadesThePreferencesInThenOut) {
  handler->EditClicked();
  // 0.3 s outlasts the 0.2 s fade, so alpha is read at its end value and not midway.
  StepSeconds(0.3);
  EXPECT_TRUE(handler->prefsShowing);
  EXPECT_FLOAT_EQ(handler->containerPrefs->alpha(), 1);
  handler->EditClicked();
  StepSeconds(0.3);
  EXPECT_FALSE(handler->prefsShowing);
  EXPECT_FLOAT_EQ(handler->containerPrefs->alpha(), 0);
}

}  // namespace
}  // namespace zindle::test
