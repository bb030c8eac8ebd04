#pragma once
// BannerRoom: the sizes the banner placement widgets share. Banner sizes are in
// density-independent pixels (dp): px = dp x density / 160. A density of 0 or less (a device
// that reports none) counts as 160.

namespace BannerRoom {

constexpr float kDefaultDensity = 160;

/// The density to compute with.
inline float SafeDensity(float density) { return density > 0 ? density : kDefaultDensity; }
inline float PxToDp(float px, float density) { return px * kDefaultDensity / SafeDensity(density); }
inline float DpToPx(float dp, float density) { return dp * SafeDensity(density) / kDefaultDensity; }

/// Height of the top smart banner for a screen `screenHeightDp` high: 32, 50 or 90 dp.
inline float SmartBannerHeightDp(float screenHeightDp) {
  if (screenHeightDp <= 400) return 32;
  if (screenHeightDp <= 720) return 50;
  return 90;
}

}  // namespace BannerRoom
