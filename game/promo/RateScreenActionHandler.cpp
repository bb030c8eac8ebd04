/*
 * Passes the rating screen's enable and disable on to the published RatingHandler; without one,
 * showing only logs a warning and hiding does nothing.
 */
#include "game/promo/RateScreenActionHandler.h"

#include "engine/core/Log.h"
#include "game/promo/RatingHandler.h"

void RateScreenActionHandler::OnEnable() {
  if (RatingHandler* handler = RatingHandler::self.get()) handler->OnRateScreenEnable();
  else engine::Log::Warning("promo", "RateScreenActionHandler: no rating prompt to open");
}

void RateScreenActionHandler::OnDisable() {
  if (RatingHandler* handler = RatingHandler::self.get()) handler->OnRateScreenDisable();
}
