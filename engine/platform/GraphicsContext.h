#pragma once
// A current OpenGL 3.3 core context to draw into: a window's, or an offscreen one for headless
// screenshots. The renderer draws into the default framebuffer of a window context and into a
// framebuffer object of its own when the context has no surface.

#include <memory>
#include <string>

namespace engine {

class GraphicsContext {
 public:
  virtual ~GraphicsContext() = default;
  /// Size of what is drawn, pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  /// False for a surfaceless context: the renderer then draws into its own target.
  virtual bool hasSurface() const = 0;
  /// Shows the frame (window contexts); a no-op offscreen.
  virtual void Present() = 0;
  /// Name of the GL implementation, for the log.
  virtual std::string rendererName() const = 0;
};

/// An offscreen GL 3.3 core context of `width` x `height` pixels (Mesa surfaceless EGL); null
/// with `error` set when none can be made.
std::unique_ptr<GraphicsContext> CreateOffscreenContext(int width, int height, std::string& error);

}  // namespace engine
