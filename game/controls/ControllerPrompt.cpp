/*
 * Shows which button accepts or declines an offer, presses it from the controller, and fills
 * button names into tutorial hints. The wording is chosen in OnEnable from the main controller's
 * family, while Update polls the input manager's edge getters and passes a press to the parent
 * handler through Fire. A decline prompt also holds IsBackButtonBusy from OnEnable until it fires
 * or is disabled. The release normally goes through InputManager, which delays it to the end of
 * the frame.
 */
#include "game/controls/ControllerPrompt.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/UILabel.h"
#include "game/controls/InputManager.h"
#include "game/framework/screens/ButtonHandler.h"
#include "game/framework/GameManager.h"
#include "game/framework/platform/JarLoader.h"

namespace {
using Family = InputManager::ButtonMapType;

// The pointer leads into the manager's controller list, which is cleared on a rebuild, so fetch it
// again for each use instead of keeping it.
const InputManager::ControllerData* MainController() {
  InputManager* input = InputManager::Instance.get();
  return input ? input->MainController() : nullptr;
}

// Families whose pads carry a right bumper the decline label names.
bool HasBumperDecline(Family f) { return f == Family::Xbox || f == Family::Sony || f == Family::Amazon; }

// The search resumes behind the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}
}  // namespace

// --- ControllerPrompt -------------------------------------------------------------------------
void ControllerPrompt::Awake() {
  SelfLabel = GetComponent<engine::UILabel>();
  ParentButtonHandler = sceneObject()->GetComponentInParent<ButtonHandler>();
}

// The label is set only here, so a controller change while the prompt is visible shows up at the
// next enable. With no main controller the text stays as it is and the back button is not held.
void ControllerPrompt::OnEnable() {
  const InputManager::ControllerData* main = MainController();
  if (!main) return;
  std::string text;
  if (Action == ButtonAction::DeclineMission) {
    if (GameManager* game = gm()) game->IsBackButtonBusy = true;
    // A prompt that closed earlier in this frame may have a release pending; left in place, it
    // would end this new hold in LateUpdate.
    if (InputManager* input = InputManager::Instance.get()) input->CancelBackButtonRelease();
    if (HasBumperDecline(main->Type)) text = "Decline [[c]RB[/c]]";
    else if (main->Type == Family::Keyboard) text = "Decline [[c]ESC[/c]]";
    else text = "Decline [[c]BACK[/c]]";
  } else if (main->Type == Family::Keyboard) {
    text = "Accept [[c]LSHIFT[/c]]";
  } else {
    text = "Accept [[c]LB[/c]]";
    if ((main->Type == Family::Amazon || main->Type == Family::Default) && !HasPromptedDpadRequirement) {
      HasPromptedDpadRequirement = true;
      JarLoader::DisplayToastMessage("Note: A DPAD controller is required to play missions!");
    }
  }
  if (SelfLabel) SelfLabel->SetText(text);
}

void ControllerPrompt::OnDisable() {
  // A withdrawn offer gives the back key back; otherwise it would stay blocked until the next
  // decline prompt fired.
  if (Action == ButtonAction::DeclineMission) ReleaseBackButton();
}

void ControllerPrompt::Update() {
  const InputManager::ControllerData* main = MainController();
  InputManager* input = InputManager::Instance.get();
  if (!main || !input) return;
  bool fire = false;
  if (Action == ButtonAction::DeclineMission) {
    // The bumper is read before the `||` below, so its edge state stays current even in a frame
    // where the back key already fires.
    bool bumper = HasBumperDecline(main->Type) && input->GetRightBumperButton();
    fire = input->GetBackscreenKey() || bumper;
  } else {
    fire = input->GetLeftBumperButton();
  }
  if (fire) Fire();
}

// The release is requested even without a handler. If OnDisable asks again in the same frame, it
// just sets the same flag.
void ControllerPrompt::Fire() {
  if (auto* handler = dynamic_cast<ButtonHandler*>(ParentButtonHandler.get())) handler->OnControllerSelect();
  ReleaseBackButton();
}

void ControllerPrompt::ReleaseBackButton() {
  // Released after this frame's updates: the back press that declined must not also pause.
  if (InputManager* input = InputManager::Instance.get()) input->ReleaseBackButtonAtFrameEnd();
  else if (GameManager* game = gm()) game->IsBackButtonBusy = false;
}

// --- ControllerButtonPromptTutorial -----------------------------------------------------------
void ControllerButtonPromptTutorial::Awake() { SelfLabel = GetComponent<engine::UILabel>(); }

void ControllerButtonPromptTutorial::OnEnable() {
  const InputManager::ControllerData* main = MainController();
  if (!main || !SelfLabel) return;
  // Types other than TurnOnHose share the second name. On an Xbox pad "[KEY]" becomes "[[c]B[/c]]"
  // for the hose and "[[c]Y[/c]]" for the rest.
  bool hose = Type == PromptType::TurnOnHose;
  std::string name;
  switch (main->Type) {
    case Family::Xbox:
    case Family::Amazon: name = hose ? "[[c]B[/c]]" : "[[c]Y[/c]]"; break;
    case Family::Sony: name = hose ? "[[c]CIRCLE[/c]]" : "[[c]TRIANGLE[/c]]"; break;
    case Family::Keyboard: name = hose ? "[[c]Q[/c]]" : "[[c]C[/c]]"; break;
    case Family::Default: name = hose ? "[[c]BTN_RIGHT or Q[/c]]" : "[[c]BTN_TOP or C[/c]]"; break;
  }
  // Once filled in, the text has no "[KEY]" left: a later family leaves it as it is.
  std::string text = SelfLabel->text();
  ReplaceAll(text, "[KEY]", name);
  SelfLabel->SetText(text);
}
