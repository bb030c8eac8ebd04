/*
 * Keeps the consent choice, the continue action and the visible texts in step by setting them
 * together in SetVal. The preferences panel is separate: it is made transparent on enable and then
 * faded by EditClicked.
 */
#include "game/ads/GDPRHandler.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWidget.h"

engine::Ref<GDPRHandler> GDPRHandler::lastInstance;

namespace {

void Show(engine::UIWidget* widget, bool on) {
  if (widget) widget->sceneObject()->SetActive(on);
}

}  // namespace

void GDPRHandler::OnEnable() {
  lastInstance = this;
  engine::Log::Info("ads", "Showing GDPR screen");
  if (engine::UIWidget* prefs = containerPrefs.get()) prefs->SetAlpha(0);
}

void GDPRHandler::ToggleClicked(engine::UIToggle* clicked) {
  if (clicked) SetVal(clicked->value());
}

void GDPRHandler::SetVal(bool on) {
  usePersonalAds = on;
  continueAction = on ? ContinueAction::ContinuePersonalised : ContinueAction::ContinueUnpersonalised;
  // One text of each pair is shown and the other hidden, so the two captions do not overlap.
  Show(bodyTextEnabled.get(), on);
  Show(buttonTextEnabled.get(), on);
  Show(bodyTextDisabled.get(), !on);
  Show(buttonTextDisabled.get(), !on);
}

void GDPRHandler::EditClicked() {
  engine::TweenAlpha* tween = containerPrefs ? containerPrefs->GetComponent<engine::TweenAlpha>() : nullptr;
  if (tween) {
    if (!prefsShowing) {
      // The tween may be disabled in the scene, so it is switched on before its forward play.
      tween->SetEnabled(true);
      tween->PlayForward();
    } else {
      tween->PlayReverse();
    }
  }
  // The state flips even without a tween.
  prefsShowing = !prefsShowing;
}
