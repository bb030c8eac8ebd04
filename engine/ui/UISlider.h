#pragma once
// UISlider: a progress bar whose value follows a pointer pressed and dragged on its object
// (which needs a BoxCollider2D); the release raises onDragFinished.

#include "engine/ui/UIProgressBar.h"

namespace engine {

class UISlider : public UIProgressBar {
  ENGINE_COMPONENT(UISlider)

 public:
  UISlider() = default;
  UISlider(const UISlider& other) = default;

 protected:
  bool interactive() const override { return true; }
};

}  // namespace engine
