#pragma once
// The desktop program's test ads. The ads service's desktop stand-in answers as the real service
// would but has no views of its own, so the program draws what it reports over the widgets: a
// labelled strip where each loaded, visible banner view sits, and a full-screen card, saying
// what it is and when it closes, while a full-screen ad is on screen.

#include "engine/render/gl/GLOverlay.h"

namespace engine {
struct BannerState;
struct ShownAdCard;
}

namespace zindle::app {

class TestAdOverlay final : public engine::GLOverlay {
 public:
  /// Draws what the ads service of the runtime's service hub reports; nothing without a hub.
  void Draw(engine::Runtime& runtime, engine::GLOverlayCanvas& canvas) override;

 private:
  static void DrawBanner(const engine::BannerState& banner, engine::GLOverlayCanvas& canvas);
  static void DrawCard(const engine::ShownAdCard& card, engine::GLOverlayCanvas& canvas);
};

}  // namespace zindle::app
