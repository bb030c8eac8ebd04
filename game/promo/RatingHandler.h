#pragma once
// RatingHandler: the rating prompt and store links. Declared with the members the framework
// calls; the links are not built yet (RatingHandler.cpp).

#include "game/framework/MonoBase.h"

class RatingHandler : public MonoBase {
  ENGINE_COMPONENT(RatingHandler)

 public:
  RatingHandler() = default;

  /// Opens the store's rating page. Not built yet: does nothing.
  static void OpenRateLinkURL();
  /// Opens the maker's page on the store. Not built yet: does nothing.
  static void OpenMoreGamesLink();
};
