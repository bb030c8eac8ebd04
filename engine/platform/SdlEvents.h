#pragma once
// Reads the SDL2 event queue once per frame, at FrameStart (before the input devices apply
// what was queued): keys into the key state, the mouse and touches as touches, game
// controllers with hot-plug, window focus and minimise as the application's focus and pause,
// and closing the window as quit. Add it to the Runtime before the input devices.
//
// A key, mouse button or controller button pressed and released between two frames would
// never read as held: its release (and whatever that button does after it in the same frame)
// goes to the input devices a frame later, so the frame sees the press and the next the release.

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
  /// A press or release of a key (a = key code), a mouse button (a = button) or a controller
  /// button (a = slot, b = button).
  struct ButtonEvent {
    enum class Kind { Key, Mouse, Pad };
    Kind kind = Kind::Key;
    int a = 0;
    int b = 0;
    bool down = false;
    int Id() const { return static_cast<int>(kind) * 1000000 + a * 1000 + b; }
  };
  void Handle(Runtime& runtime, const void* event);
  void Button(Runtime& runtime, const ButtonEvent& button);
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
  std::vector<int> m_pressedThisFrame;     // button ids that went down in this frame's events
  std::vector<int> m_heldBackIds;          // button ids whose later events wait for the next frame
  std::vector<ButtonEvent> m_heldBack;     // in the order they came
};

}  // namespace engine
