/*
 * Converts between a bar's value and its handle's place, shown through the foreground's draw
 * region.
 */
#include "engine/ui/UIScrollBar.h"

#include "engine/math/Mathf.h"

namespace engine {

void UIScrollBar::SetBarSize(float size) {
  m_barSize = Mathf::Clamp01(size);
  ForceUpdate();
}

// Inverse of ThumbFraction: at size 0.2, fraction 0.5 gives (0.5 - 0.1) / 0.8 = 0.5. Fractions
// near either end fall outside 0..1.
float UIScrollBar::ValueAtFraction(float fraction) const {
  const float travel = 1.0f - m_barSize;
  return travel > 0.0f ? (fraction - m_barSize * 0.5f) / travel : 0.0f;
}

float UIScrollBar::ThumbFraction() const { return value() * (1.0f - m_barSize) + m_barSize * 0.5f; }

void UIScrollBar::UpdateForeground() {
  UIWidget* fg = foregroundWidget.get();
  if (!fg) return;
  float a = value() * (1.0f - m_barSize);
  float b = a + m_barSize;
  if (isInverted()) {
    // Mirroring swaps the edges: 0.2..0.4 becomes 0.6..0.8.
    const float na = 1.0f - b;
    b = 1.0f - a;
    a = na;
  }
  fg->SetDrawRegion(isHorizontal() ? Vector4{a, 0, b, 1} : Vector4{0, a, 1, b});
}

}  // namespace engine
