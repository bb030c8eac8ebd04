/*
 * Passes a click to the current RatingHandler, or logs a warning when there is none.
 */
#include "game/promo/StarButton.h"

#include "engine/core/Log.h"
#include "game/promo/RatingHandler.h"

void StarButton::OnClick() {
  if (RatingHandler* handler = RatingHandler::self.get()) handler->SetValue(myValue, true);
  else engine::Log::Warning("promo", "StarButton: no rating prompt to choose in");
}
