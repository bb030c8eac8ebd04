/*
 * Registers DoItAgain under its text name so the delayed call made on enable can find it.
 */
#include "game/ads/DestroyBannerAd.h"

#include "engine/core/NamedCalls.h"

const engine::CallTable* DestroyBannerAd::Calls() const {
  static const engine::CallTable table = engine::CallTable::Of<DestroyBannerAd>({{"DoItAgain", &DestroyBannerAd::DoItAgain}});
  return &table;
}

void DestroyBannerAd::OnEnable() { Invoke("DoItAgain", 2); }
