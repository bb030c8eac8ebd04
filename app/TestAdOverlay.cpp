#include "app/TestAdOverlay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/input/InputDevices.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/SdlEvents.h"
#include "engine/math/Color.h"
#include "engine/services/AdsService.h"
#include "engine/services/ServiceHub.h"
#include "engine/services/desktop/AdsStandIn.h"

namespace zindle::app {

using engine::AdPosition;
using engine::AdSize;
using engine::Color;

void TestAdOverlay::Draw(engine::Runtime& runtime, engine::GLOverlayCanvas& canvas) {
  engine::ServiceHub* hub = runtime.GetSystem<engine::ServiceHub>();
  if (!hub) return;
  for (const engine::BannerState& banner : hub->Ads().Banners())
    if (banner.loaded && banner.visible) DrawBanner(banner, canvas);
  // Drawn after the banners so that the card, which fills the whole canvas, covers them.
  if (std::optional<engine::ShownAdCard> card = hub->Ads().ShowingAd()) DrawCard(*card, canvas);
}

void TestAdOverlay::DrawBanner(const engine::BannerState& banner, engine::GLOverlayCanvas& canvas) {
  // Where the banner view sits, 1 dp to 1 px.
  const float fw = static_cast<float>(canvas.width()), fh = static_cast<float>(canvas.height());
  // A pixel size reported by the service wins over the requested one. Without it, a full-width
  // banner spans the canvas, and a height of 0 or less becomes 50.
  float bw = banner.widthPx > 0 ? banner.widthPx
             : banner.size.width == AdSize::kFullWidth ? fw
                                                        : static_cast<float>(banner.size.width);
  float bh = banner.heightPx > 0 ? banner.heightPx : banner.size.height > 0 ? static_cast<float>(banner.size.height) : 50;
  // Clamped before placing, so centring cannot give a negative left edge: a 728 px banner on a 640
  // px canvas becomes 640 wide with left 0.
  bw = std::min(bw, fw);
  bh = std::min(bh, fh);
  float left = (fw - bw) * 0.5f, top = 0;  // from the top-left corner, as the service places it
  if (banner.placedByXY) {
    left = static_cast<float>(banner.x);
    top = static_cast<float>(banner.y);
  } else {
    switch (banner.position) {
      case AdPosition::Top: break;
      case AdPosition::Bottom: top = fh - bh; break;
      case AdPosition::TopLeft: left = 0; break;
      case AdPosition::TopRight: left = fw - bw; break;
      case AdPosition::BottomLeft: left = 0; top = fh - bh; break;
      case AdPosition::BottomRight: left = fw - bw; top = fh - bh; break;
      case AdPosition::Center: top = (fh - bh) * 0.5f; break;
    }
  }
  // On a 720 px high canvas, a 50 px banner at Bottom has top 670, which gives y0 = 0 and y1 = 50.
  const float y0 = fh - top - bh, y1 = fh - top;  // window pixels run up from the bottom
  canvas.Rect(left, y0, left + bw, y1, Color(0.98f, 0.75f, 0.1f, 1));
  // The 2 px inset leaves the first rectangle showing as a border.
  canvas.Rect(left + 2, y0 + 2, left + bw - 2, y1 - 2, Color(0.12f, 0.13f, 0.17f, 1));
  // Shrinks the label for low banners: 50 px high keeps 18, 30 px high gives 13.5.
  const float size = std::min(18.0f, bh * 0.45f);
  const std::string text = "Test Banner  " + banner.adUnitId;
  float width = canvas.MeasureText(text, size);
  canvas.Text(text, left + (bw - width) * 0.5f, y0 + (bh - size) * 0.5f + size * 0.2f, size, Color::white);
}

void TestAdOverlay::DrawCard(const engine::ShownAdCard& card, engine::GLOverlayCanvas& canvas) {
  const float fw = static_cast<float>(canvas.width()), fh = static_cast<float>(canvas.height());
  // Text sizes are written for a 720 px high canvas; at 1080 the unit is 1.5, so size 34 becomes
  // 51 and keeps pace with the panel's fractions.
  const float unit = fh / 720.0f;
  canvas.Rect(0, 0, fw, fh, Color(0.08f, 0.09f, 0.12f, 1));
  canvas.Rect(fw * 0.15f, fh * 0.2f, fw * 0.85f, fh * 0.8f, Color(0.95f, 0.95f, 0.97f, 1));
  canvas.Rect(fw * 0.15f, fh * 0.72f, fw * 0.85f, fh * 0.8f, Color(0.98f, 0.75f, 0.1f, 1));
  auto centred = [&](const std::string& text, float y, float size, const Color& c, bool bold) {
    float width = canvas.MeasureText(text, size, bold);
    canvas.Text(text, (fw - width) * 0.5f, y, size, c, bold);
  };
  const Color ink(0.1f, 0.1f, 0.12f, 1);
  centred("Test Ad", fh * 0.74f, 34 * unit, ink, true);
  std::string kind(engine::AdKindName(card.kind));
  // The cast matters because toupper is undefined for negative char values other than EOF.
  if (!kind.empty()) kind[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
  centred(kind, fh * 0.56f, 44 * unit, ink, true);
  centred(card.adUnitId, fh * 0.46f, 22 * unit, Color(0.35f, 0.35f, 0.4f, 1), false);
  if (card.remainingSeconds > 0) {
    // Rounded up, so 4.2 s left reads "5 s" and the countdown does not show 0 while time remains.
    int s = static_cast<int>(std::ceil(card.remainingSeconds));
    centred("Closes in " + std::to_string(s) + " s", fh * 0.30f, 26 * unit, ink, false);
  }
  centred("Click, Enter or (A) to close", fh * 0.23f, 20 * unit, Color(0.35f, 0.35f, 0.4f, 1), false);
}

namespace {

// The desktop stand-in, when it is the run's ads service and shows a full-screen ad.
engine::AdsStandIn* ShowingStandIn(engine::Runtime& runtime) {
  engine::ServiceHub* hub = runtime.GetSystem<engine::ServiceHub>();
  // Dismissing goes through the AdsStandIn type, so with another ads service the cast gives null
  // and both callers leave the input alone.
  auto* standIn = hub ? dynamic_cast<engine::AdsStandIn*>(&hub->Ads()) : nullptr;
  return standIn && standIn->ShowingAd() ? standIn : nullptr;
}

}  // namespace

void TestAdCloser::PreUpdate(engine::Runtime& runtime) {
  engine::AdsStandIn* standIn = ShowingStandIn(runtime);
  if (!standIn) return;
  engine::InputDevices& input = engine::InputDevices::Of(runtime);
  using engine::KeyCode;
  for (KeyCode key : {KeyCode::Return, KeyCode::Space, KeyCode::JoystickButton0}) {
    if (input.GetKeyDown(key)) {
      standIn->DismissShowingAd();
      // One dismissal per frame, even when two of the keys go down together.
      return;
    }
  }
}

// Returning true makes RoutePointer stop, so nothing under the ad reacts to presses, moves or
// scrolling. The ad closes on Up, not Down: closing on Down would let the matching Up through to
// the UI roots.
bool TestAdCloser::TakePointer(engine::Runtime& runtime, const engine::PointerEvent& event) {
  engine::AdsStandIn* standIn = ShowingStandIn(runtime);
  if (!standIn) return false;
  if (event.type == engine::PointerEvent::Type::Up) standIn->DismissShowingAd();
  return true;
}

}  // namespace zindle::app
