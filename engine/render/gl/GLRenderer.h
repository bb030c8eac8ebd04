#pragma once
// The OpenGL 3.3 core renderer of the desktop program. At the Render point of each frame it
// draws the main camera's view of the scene (meshes with simple lighting, lines, particles as
// billboards), then every UI root's widgets in the 1280 x 720 virtual screen scaled to the
// target, then the overlays the program attached (its test ads), in the order attached. It
// draws into the current context: the window's back buffer, or a framebuffer of its own when
// the context has no surface (headless screenshots). Construct it with the context current.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/formats/Png.h"

namespace engine {

class GLOverlay;
class GraphicsContext;
class TrueTypeFont;
class UIRoot;

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int uiItems = 0;
  /// Renderers of the 3D view (meshes and lines) drawn, and those left out: off the camera's
  /// culling mask, past their layer's cull distance or outside the view.
  int renderersDrawn = 0;
  int renderersCulled = 0;
  /// Of those drawn, the ones drawn through static batches, and the draws the batches took.
  int renderersBatched = 0;
  int batchDraws = 0;
};

class GLRenderer final : public RuntimeSystem {
 public:
  /// `context` must be current and outlive the renderer; `font` (may be null) draws the labels.
  GLRenderer(GraphicsContext& context, std::shared_ptr<const TrueTypeFont> font);
  ~GLRenderer() override;

  /// False (with error()) when the shaders or the target could not be made.
  bool ok() const;
  const std::string& error() const;

  /// Reads the next rendered frame back for CaptureImage (screenshots).
  void CaptureNextFrame() { m_captureNext = true; }
  /// The last captured frame, rows top to bottom; empty before any capture.
  const RgbaImage& capturedImage() const { return m_captured; }
  /// Draws `overlay` over the widgets in every later frame, after the overlays attached before
  /// it (a null overlay is ignored).
  void AddOverlay(std::shared_ptr<GLOverlay> overlay);
  /// Draws one frame now (Render does this) and presents it unless `present` is false.
  void DrawFrame(Runtime& runtime, bool present = true);
  const RenderStats& stats() const { return m_stats; }

  // See: RuntimeSystem
  void Render(Runtime& runtime) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  GraphicsContext& m_context;
  bool m_captureNext = false;
  RgbaImage m_captured;
  RenderStats m_stats;
};

}  // namespace engine
