#pragma once
// Reads the SDL2 event queue once per frame, at FrameStart (before the input devices apply
// what was queued): keys into the key state, the mouse and touches as touches, game
// controllers with hot-plug, window focus and minimise as the application's focus and pause,
// and closing the window as quit. Add it to the Runtime before the input devices.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"

namespace engine {

/// The engine key code of an SDL key code (SDL_Keycode); KeyCode::None when it has none.
KeyCode KeyFromSdl(std::int32_t sdlKey);

/// Game-controller axis and button numbers as the input devices count them.
int ControllerAxisFromSdl(int sdlAxis);
int ControllerButtonFromSdl(int sdlButton);

/// A press, drag or release of a pointer in window pixels, origin bottom-left; the mouse has
/// id -1, touches 0 and up.
struct PointerEvent {
  enum class Type { Down, Move, Up, Cancel, Scroll };
  Type type = Type::Move;
  int id = -1;
  Vector2 position;
  float scroll = 0;
};

class SdlEvents final : public RuntimeSystem {
 public:
  /// Opens the game-controller subsystem (the video subsystem must be open already).
  SdlEvents();
  ~SdlEvents() override;

  /// Pointer events for the widget kit (the program routes them to the UI roots).
  std::function<void(const PointerEvent&)> onPointer;
  /// The drawable size changed, pixels.
  std::function<void(int width, int height)> onResize;

  /// Size of the window's drawable, pixels (flips y and scales touches).
  void SetWindowSize(int width, int height);

  // See: RuntimeSystem
  void FrameStart(Runtime& runtime) override;

 private:
  struct Pad {
    void* controller = nullptr;  // SDL_GameController
    std::int32_t instance = -1;
  };
  void Handle(Runtime& runtime, const void* event);
  void AddController(Runtime& runtime, int deviceIndex);
  void RemoveController(Runtime& runtime, std::int32_t instance);
  int SlotOf(std::int32_t instance) const;
  int TouchId(std::int64_t finger, bool create);
  Vector2 FlipY(float x, float y) const;
  Vector2 MousePixels(std::uint32_t windowId, int x, int y) const;
  void CancelPointers();
  void Pointer(PointerEvent::Type type, int id, Vector2 position, float scroll = 0);

  int m_width = 1280;
  int m_height = 720;
  bool m_minimised = false;
  std::vector<Pad> m_pads;  // slot = controller index; a closed slot keeps instance -1
  std::vector<std::int64_t> m_fingers;  // touch id - 1 -> SDL finger id (the mouse is touch 0)
  bool m_mouseTouch = false;
};

}  // namespace engine
