#pragma once
// A draw hook of the GL renderer: what a program lays over every UI root in window pixels (the
// desktop program's test ads). The renderer knows nothing of what an overlay shows, so it needs
// no link to the layer that decides it; app/ attaches overlays at start-up.

#include <string>

namespace engine {

struct Color;
class Runtime;

namespace gl {
class UiPass;
}

/// Drawing in window pixels for overlays: origin at the bottom-left corner, y up. Valid only
/// inside GLOverlay::Draw.
class GLOverlayCanvas {
 public:
  GLOverlayCanvas(gl::UiPass& pass, int width, int height) : m_pass(pass), m_width(width), m_height(height) {}

  /// The target's size in pixels.
  int width() const { return m_width; }
  int height() const { return m_height; }
  /// A filled rect from (x0, y0) to (x1, y1).
  void Rect(float x0, float y0, float x1, float y1, const Color& color);
  /// Text from the pen at (x, baseline y), `size` pixels high; returns its width.
  float Text(const std::string& utf8, float x, float y, float size, const Color& color, bool bold = false);
  float MeasureText(const std::string& utf8, float size, bool bold = false) const;

 private:
  gl::UiPass& m_pass;
  int m_width;
  int m_height;
};

class GLOverlay {
 public:
  virtual ~GLOverlay() = default;
  /// Draws over the widgets of every UI root, once per drawn frame, on the main thread.
  virtual void Draw(Runtime& runtime, GLOverlayCanvas& canvas) = 0;
};

}  // namespace engine
