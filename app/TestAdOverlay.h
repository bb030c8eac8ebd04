#pragma once
// The desktop program's test ads. The ads service's desktop stand-in answers as the real service
// would but has no views of its own, so the program draws what it reports over the widgets: a
// labelled strip where each loaded, visible banner view sits, and a full-screen card, saying
// what it is and when it closes, while a full-screen ad is on screen. As a real ad would, the
// card takes the pointer while it shows: a click closes it, and so do Enter, Space and a
// controller's first button.

#include "engine/core/Runtime.h"
#include "engine/render/gl/GLOverlay.h"

namespace engine {
struct BannerState;
struct PointerEvent;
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

/// Closes the stand-in's full-screen ad from the keyboard, a controller or a click on its card.
class TestAdCloser final : public engine::RuntimeSystem {
 public:
  // See: RuntimeSystem
  void PreUpdate(engine::Runtime& runtime) override;
  /// True when a card is on screen: it takes the event (an ended press closes it), so the
  /// widgets under it see nothing.
  static bool TakePointer(engine::Runtime& runtime, const engine::PointerEvent& event);
};

}  // namespace zindle::app
