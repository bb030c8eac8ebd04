#pragma once
// ExtraTimeHandler: the extra-time offer of a job. Declared for the game manager's field; the
// offer is not built yet (ExtraTimeHandler.cpp).

#include "game/framework/MonoBase.h"

class ExtraTimeHandler : public MonoBase {
  ENGINE_COMPONENT(ExtraTimeHandler)

 public:
  /// The offer shows; the vehicle manager takes no hit fine meanwhile.
  static inline bool isShowing = false;

  ExtraTimeHandler() = default;

  /// Shows the rewarded ad for extra job time. Not built yet: does nothing.
  static void AddExtraTime();
  /// Closes the offer. Not built yet: does nothing.
  void Cleanup();
};
