#pragma once
// The program's window: an SDL2 window with an OpenGL 3.3 core context, current on the thread
// that opened it.

#include <memory>
#include <string>

#include "engine/platform/GraphicsContext.h"

namespace engine {

struct WindowSettings {
  std::string title = "Zindle";
  int width = 1280;   ///< pixels
  int height = 720;   ///< pixels
  bool fullscreen = false;
  bool vsync = false;  ///< frame pacing is the runtime's; vsync would double it
};

class SdlWindow final : public GraphicsContext {
 public:
  /// Opens the window; null with `error` set when there is no display or no GL 3.3 context.
  static std::unique_ptr<SdlWindow> Open(const WindowSettings& settings, std::string& error);
  /// Whether a display can be reached at all (X11 or Wayland), without opening anything.
  static bool DisplayAvailable();
  ~SdlWindow() override;

  int width() const override;
  int height() const override;
  bool hasSurface() const override { return true; }
  void Present() override;
  std::string rendererName() const override;

  /// The SDL window id, to match window events.
  unsigned id() const { return m_id; }

 private:
  SdlWindow() = default;
  void* m_window = nullptr;   // SDL_Window
  void* m_context = nullptr;  // SDL_GLContext
  unsigned m_id = 0;
};

}  // namespace engine
