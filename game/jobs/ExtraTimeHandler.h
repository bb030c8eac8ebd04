#pragma once
// ExtraTimeHandler: the extra-time offer of a job. Declared for the game manager's field and the
// job manager's calls; the offer is not built yet (ExtraTimeHandler.cpp).

#include "game/framework/MonoBase.h"

class ExtraTimeHandler : public MonoBase {
  ENGINE_COMPONENT(ExtraTimeHandler)

 public:
  /// The offer shows; the vehicle manager takes no hit fine meanwhile.
  static inline bool isShowing = false;
  /// Its ad is being processed; the job clock stands still meanwhile.
  static inline bool processingReward = false;

  ExtraTimeHandler() = default;

  /// Shows the rewarded ad for extra job time. Not built yet: does nothing.
  static void AddExtraTime();
  /// Closes the offer. Not built yet: clears the two flags and hides the offer.
  void Cleanup();
};
