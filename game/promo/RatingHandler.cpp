#include "game/promo/RatingHandler.h"

// Not built yet: no store page is opened.
void RatingHandler::OpenRateLinkURL() {}
void RatingHandler::OpenMoreGamesLink() {}
