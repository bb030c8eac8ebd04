/*
 * Passes overlay drawing on to the UI pass that draws the widgets, so overlay quads and text join
 * the same Begin and End bracket.
 */
#include "engine/render/gl/GLOverlay.h"

#include "engine/render/gl/GLUiPass.h"

namespace engine {

void GLOverlayCanvas::Rect(float x0, float y0, float x1, float y1, const Color& color) {
  m_pass.Rect(x0, y0, x1, y1, color);
}

float GLOverlayCanvas::Text(const std::string& utf8, float x, float y, float size, const Color& color, bool bold) {
  return m_pass.Text(utf8, x, y, size, color, bold);
}

float GLOverlayCanvas::MeasureText(const std::string& utf8, float size, bool bold) const {
  return m_pass.MeasureText(utf8, size, bold);
}

}  // namespace engine
