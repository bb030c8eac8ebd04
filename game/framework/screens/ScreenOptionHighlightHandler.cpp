/*
 * Lets a controller move a highlight over a screen's buttons and trigger the highlighted one.
 * SelectedID holds the position, with -1 for none, and Paint turns it into widget colors. Each
 * frame Update checks that this handler's screen or popup is in front, then passes input to Move
 * or Confirm. Awake has to store the default colors before the first Paint, which restores them.
 */
#include "game/framework/screens/ScreenOptionHighlightHandler.h"

#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "game/controls/InputManager.h"
#include "game/framework/screens/ButtonHandler.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/screens/SensitivityBarHandler.h"
#include "game/promo/IAS_Handler.h"

namespace {
InputManager* input() { return InputManager::Instance.get(); }
bool PopupOpen() {
  MessagePopupManager* popup = MessagePopupManager::Instance.get();
  return popup && popup->isOpen();
}
}  // namespace

// The sprite wins when an option has both widgets; the result is null when it has neither.
engine::UIWidget* ScreenOptionHighlightHandler::WidgetOf(const ScreenButtons& option) {
  if (option.ButtonSprite) return option.ButtonSprite.get();
  return option.IASTexture.get();
}

void ScreenOptionHighlightHandler::Awake() {
  for (ScreenButtons& option : Buttons)
    if (engine::UIWidget* w = WidgetOf(option)) option.DefaultColor = w->color();
}

bool ScreenOptionHighlightHandler::ControllerAvailable() { return input() && input()->IsControllerAvailable(); }
bool ScreenOptionHighlightHandler::ControllerActive() { return input() && input()->IsControllerActive(); }
float ScreenOptionHighlightHandler::Steering() {
  return input() ? input()->GetHorizontalTurn(InputManager::MovementType::Both) : 0.0f;
}
float ScreenOptionHighlightHandler::MenuStep() { return input() ? input()->GetMenuNavigation() : 0.0f; }
bool ScreenOptionHighlightHandler::MenuConfirm() { return input() && input()->GetMenuConfirm(); }

// Dropping IsSetup makes a handler whose controller is not yet active start again from
// StartingSelection once Update sees one.
void ScreenOptionHighlightHandler::OnEnable() {
  IsSetup = false;
  if (ControllerAvailable()) {
    SelectedID = StartingSelection;
    ApplyHighlight();
  } else {
    ClearHighlight();
  }
}

void ScreenOptionHighlightHandler::ClearHighlight() {
  SelectedID = -1;
  Paint();
}

void ScreenOptionHighlightHandler::ApplyHighlight() {
  const int count = static_cast<int>(Buttons.size());
  // A selection past the end of the list becomes no selection, which also keeps the indexing below
  // within range.
  if (SelectedID >= count) SelectedID = -1;
  GameManager* game = GameManager::Instance.get();
  if (game && game->IsAndroidTVBuild && SelectedID >= 0) {
    // A promo slot without its picture cannot be seen highlighted: pass it by.
    const int first = SelectedID;
    auto empty = [&](int i) {
      const ScreenButtons& o = Buttons[i];
      return !o.ButtonSprite && o.IASTexture && !o.IASTexture->mainTexture();
    };
    while (empty(SelectedID)) {
      // The search wraps round: with four options and an empty slot at 3, it goes on to 0. Coming
      // back to the starting slot means that all of them are empty, so nothing is selected and the
      // loop ends.
      SelectedID = (SelectedID + 1) % count;
      if (SelectedID == first) {
        SelectedID = -1;
        break;
      }
    }
  }
  Paint();
  // Keeps Update from putting the selection back to StartingSelection on every frame.
  IsSetup = true;
}

void ScreenOptionHighlightHandler::Paint() {
  for (int i = 0; i < static_cast<int>(Buttons.size()); ++i) {
    ScreenButtons& option = Buttons[i];
    engine::UIWidget* w = WidgetOf(option);
    if (!w) continue;
    if (i != SelectedID)
      w->SetColor(option.DefaultColor);
    else
      w->SetColor(option.ButtonSprite ? kButtonHighlight : kPromoHighlight);
  }
}

bool ScreenOptionHighlightHandler::IsHandlerScreenActive() const {
  // An open popup takes the input: popup handlers respond only while it is open, and screen
  // handlers only while it is closed.
  if (IsPopupMessage) return PopupOpen();
  if (PopupOpen()) return false;
  ScreenManager* screens = ScreenManager::self.get();
  return screens && screens->IsScreenTopmost(ScreenType);
}

void ScreenOptionHighlightHandler::Update() {
  if (!IsHandlerScreenActive()) return;
  if (!ControllerActive()) {
    // The highlight is cleared once, when the controller stops being active, and not again on each
    // later frame.
    if (IsSetup) ClearHighlight();
    IsSetup = false;
    return;
  }
  if (!IsSetup) {
    SelectedID = StartingSelection;
    ApplyHighlight();
  }
  const int count = static_cast<int>(Buttons.size());
  if (SelectedID >= 0 && SelectedID < count && Buttons[SelectedID].IsTurnSensitivity) {
    float turn = Steering();
    // Steering on the sensitivity option moves the bar and uses up the frame. With no steering the
    // code falls through, so the player can still step away or confirm.
    if (turn != 0) {
      if (SensitivityBarHandler::Instance) SensitivityBarHandler::Instance->ForceChangeProgressBar(turn);
      return;
    }
  }
  float step = MenuStep();
  bool confirm = MenuConfirm();
  // A step wins over a confirm in the same frame, so a press never triggers an option the
  // highlight is just leaving.
  if (step != 0) {
    Move(step > 0 ? 1 : -1);
  } else if (confirm) {
    Confirm();
  }
}

void ScreenOptionHighlightHandler::Move(int step) {
  const int count = static_cast<int>(Buttons.size());
  if (count == 0) return;
  // With nothing selected, a forward step begins at the first option and a backward step at the
  // last.
  if (SelectedID < 0)
    SelectedID = step > 0 ? 0 : count - 1;
  else
    SelectedID = ((SelectedID + step) % count + count) % count;
  ApplyHighlight();
}

void ScreenOptionHighlightHandler::Confirm() {
  if (SelectedID < 0 || SelectedID >= static_cast<int>(Buttons.size())) return;
  ScreenButtons& option = Buttons[SelectedID];
  // The button's action is called directly, so it runs whatever event type the button has. The
  // promo handler is used only when the option has no button.
  if (option.ButtonEvent)
    option.ButtonEvent->CallEventX(option.ButtonEvent->ButtonActionType);
  else if (option.IASHandler)
    option.IASHandler->OnControllerSelect();
}
