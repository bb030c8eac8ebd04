#pragma once
// UIScrollBar: a slider whose foreground is a handle `barSize` long (a fraction of the bar)
// that travels the rest of the bar as the value goes from 0 to 1. A pointer pressed on the
// bar centres the handle under it.

#include "engine/ui/UIProgressBar.h"

namespace engine {

class UIScrollBar : public UIProgressBar {
  ENGINE_COMPONENT(UIScrollBar)

 public:
  UIScrollBar() = default;
  UIScrollBar(const UIScrollBar& other) = default;

  /// Length of the handle as a fraction of the bar, [0, 1].
  float barSize() const { return m_barSize; }
  void SetBarSize(float size);

 protected:
  bool interactive() const override { return true; }
  float ValueAtFraction(float fraction) const override;
  void UpdateForeground() override;
  float ThumbFraction() const override;

 private:
  float m_barSize = 0.1f;
};

}  // namespace engine
