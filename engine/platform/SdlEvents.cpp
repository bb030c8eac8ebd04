/*
 * Translates SDL events for three receivers: InputDevices gets queued key, button, touch and axis
 * changes, Runtime gets quit, focus and pause, and the onPointer and onResize callbacks get
 * pointer and size changes. FrameStart drives it, first replaying the button events held back last
 * frame, then passing each polled event to Handle. Key, mouse button and controller button events
 * go through Button, which decides whether they count now or wait a frame. Positions become pixels
 * with a bottom-left origin using the size from SetWindowSize, so that size must be kept current.
 * Fingers and controllers get small numbers from two lists whose freed entries, marked -1, are
 * reused.
 */
#include "engine/platform/SdlEvents.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/InputDevices.h"

namespace engine {

KeyCode KeyFromSdl(std::int32_t key) {
  // Printable keys share their ASCII codes with ours.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(key);
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(key);
  // Relies on F1 to F12 being consecutive in KeyCode, as they are in SDL: SDLK_F5 lies 4 past
  // SDLK_F1 and gives KeyCode::F1 + 4.
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
  // The range starts at 1 because SDL places keypad 0 after keypad 9; keypad 0 has its own case in
  // the switch.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_CLEAR: return KeyCode::Clear;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_EXCLAIM: return KeyCode::Exclaim;
    case SDLK_QUOTE: return KeyCode::Quote;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_SEMICOLON: return KeyCode::Semicolon;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_BACKSLASH: return KeyCode::Backslash;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_KP_0: return KeyCode::Keypad0;
    case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_KP_EQUALS: return KeyCode::KeypadEquals;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_NUMLOCKCLEAR: return KeyCode::Numlock;
    case SDLK_CAPSLOCK: return KeyCode::CapsLock;
    case SDLK_SCROLLLOCK: return KeyCode::ScrollLock;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_MENU: return KeyCode::Menu;
    // Handle drops the event on None, so a key missing from this table has no effect.
    default: return KeyCode::None;
  }
}

int ControllerAxisFromSdl(int axis) {
  // Sticks first (X, Y, then the right stick as the 3rd and 4th axes), then the triggers.
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return 0;
    case SDL_CONTROLLER_AXIS_LEFTY: return 1;
    case SDL_CONTROLLER_AXIS_RIGHTX: return 2;
    case SDL_CONTROLLER_AXIS_RIGHTY: return 3;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return 4;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return 5;
    // Handle ignores the motion when it gets -1.
    default: return -1;
  }
}

// Buttons keep SDL's own numbers; one outside 0 to kControllerButtons - 1 becomes -1, which Handle
// drops.
int ControllerButtonFromSdl(int button) {
  return button >= 0 && button < kControllerButtons ? button : -1;
}

SdlEvents::SdlEvents() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warning("platform", std::string("no game controllers: ") + SDL_GetError());
  // Touches arrive as touches; SDL's copies of them as mouse events would count twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

SdlEvents::~SdlEvents() {
  // Controllers are closed while their subsystem is still running. A freed slot has a null
  // controller and is skipped.
  for (Pad& pad : m_pads)
    if (pad.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A size of zero, or a negative one, is raised to 1, so the stored size and what onResize receives
// are at least 1 x 1.
void SdlEvents::SetWindowSize(int width, int height) {
  m_width = std::max(1, width);
  m_height = std::max(1, height);
}

// Held-back events are replayed before new ones are polled, which keeps the events of one button
// in the order they came. Both id lists are emptied first, so a release that waited because of
// last frame's press can now pass.
void SdlEvents::FrameStart(Runtime& runtime) {
  m_pressedThisFrame.clear();
  m_heldBackIds.clear();
  // The waiting events are moved to a local list because Button may append to m_heldBack during
  // the loop, for example when a replayed press is followed by its own replayed release.
  std::vector<ButtonEvent> waiting;
  waiting.swap(m_heldBack);
  for (const ButtonEvent& b : waiting) Button(runtime, b);
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(runtime, &event);
}

// Queues a button event now or keeps it for the next frame. With down, up, down in one frame, the
// first down is queued and the up is held back, and the second down is then held back too because
// its id is already waiting. Next frame the up and the down both go through, and a further up in
// that frame would wait again.
void SdlEvents::Button(Runtime& runtime, const ButtonEvent& b) {
  // The id leaves out the direction, so a press and its release match. Button 3 of the controller
  // in slot 1 gives 2 * 1000000 + 1 * 1000 + 3 = 2001003.
  const int id = b.Id();
  auto has = [](const std::vector<int>& ids, int x) { return std::find(ids.begin(), ids.end(), x) != ids.end(); };
  // The first test keeps later events from overtaking one that already waits; the second catches a
  // release in the same frame as its press.
  if (has(m_heldBackIds, id) || (!b.down && has(m_pressedThisFrame, id))) {
    if (!has(m_heldBackIds, id)) m_heldBackIds.push_back(id);
    m_heldBack.push_back(b);
    return;
  }
  if (b.down) m_pressedThisFrame.push_back(id);
  InputDevices& input = InputDevices::Of(runtime);
  switch (b.kind) {
    case ButtonEvent::Kind::Key:
      if (b.down) input.QueueKeyDown(static_cast<KeyCode>(b.a));
      else input.QueueKeyUp(static_cast<KeyCode>(b.a));
      break;
    case ButtonEvent::Kind::Mouse: input.QueueMouseButton(b.a, b.down); break;
    case ButtonEvent::Kind::Pad: input.QueueControllerButton(b.a, b.b, b.down); break;
  }
}

// SDL counts y downwards from the top. With a height of 720, y = 100 becomes 620.
Vector2 SdlEvents::FlipY(float x, float y) const { return {x, static_cast<float>(m_height) - y}; }

void SdlEvents::Pointer(PointerEvent::Type type, int id, Vector2 position, float scroll) {
  // Calling an empty std::function would throw, so without a handler the event is dropped.
  if (!onPointer) return;
  PointerEvent p;
  p.type = type;
  p.id = id;
  p.position = position;
  p.scroll = scroll;
  onPointer(p);
}

// Scales by drawable size over window size, then flips y. For a 1280 x 720 window with a 2560 x
// 1440 drawable, the point (100, 50) scales to (200, 100) and comes out as (200, 1340).
Vector2 SdlEvents::MousePixels(std::uint32_t windowId, int x, int y) const {
  // Mouse positions are in window points; the drawable may have more pixels (high-density screens).
  float sx = 1, sy = 1;
  if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // Avoids dividing by zero; the scale then stays 1, as it does when the window id is unknown.
    if (w > 0 && h > 0) {
      sx = static_cast<float>(m_width) / static_cast<float>(w);
      sy = static_cast<float>(m_height) / static_cast<float>(h);
    }
  }
  return FlipY(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
}

// Sends the cancels to onPointer only; the focus-lost case queues the release for the input
// devices separately.
void SdlEvents::CancelPointers() {
  // Presses in progress end without a click when the window loses focus.
  if (m_mouseTouch) {
    m_mouseTouch = false;
    Pointer(PointerEvent::Type::Cancel, -1, {});
  }
  for (std::size_t i = 0; i < m_fingers.size(); ++i) {
    if (m_fingers[i] == -1) continue;
    // With the entry freed, later motion or lift events of this finger find no id and are ignored
    // until it touches down again.
    m_fingers[i] = -1;
    Pointer(PointerEvent::Type::Cancel, static_cast<int>(i) + 1, {});
  }
}

// Returns the touch id of an SDL finger, which is its list index plus 1 because id 0 is the
// mouse's. If fingers A and B hold 1 and 2 and A lifts, the next new finger gets 1 while B keeps
// 2. Only a finger going down passes create; otherwise an unknown finger yields -1.
int SdlEvents::TouchId(std::int64_t finger, bool create) {
  for (std::size_t i = 0; i < m_fingers.size(); ++i)
    if (m_fingers[i] == finger) return static_cast<int>(i) + 1;
  if (!create) return -1;
  for (std::size_t i = 0; i < m_fingers.size(); ++i)
    if (m_fingers[i] == -1) {
      m_fingers[i] = finger;
      return static_cast<int>(i) + 1;
    }
  // The list grows only when no entry is free, and it never shrinks, so ids in use stay valid.
  m_fingers.push_back(finger);
  return static_cast<int>(m_fingers.size());
}

void SdlEvents::Handle(Runtime& runtime, const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  InputDevices& input = InputDevices::Of(runtime);
  switch (e.type) {
    case SDL_QUIT:
      runtime.Quit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: runtime.SetFocus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Everything is let go: a press still waiting for its frame is dropped with it.
          m_heldBack.clear();
          m_heldBackIds.clear();
          input.QueueReleaseAll();
          CancelPointers();
          runtime.SetFocus(false);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          m_minimised = true;
          runtime.SetPaused(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          // SDL also sends these events for windows that were not minimised, so the pause is
          // lifted only if minimising set it.
          if (m_minimised) {
            m_minimised = false;
            runtime.SetPaused(false);
          }
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          int w = 0, h = 0;
          SDL_GL_GetDrawableSize(SDL_GetWindowFromID(e.window.windowID), &w, &h);
          SetWindowSize(w, h);
          // Passes on the stored size, after the clamp in SetWindowSize, rather than the raw one.
          if (onResize) onResize(m_width, m_height);
          break;
        }
        case SDL_WINDOWEVENT_CLOSE: runtime.Quit(); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Key repeats are skipped, so holding a key counts as one press.
      if (e.key.repeat) break;
      KeyCode key = KeyFromSdl(e.key.keysym.sym);
      if (key == KeyCode::None) break;
      Button(runtime, {ButtonEvent::Kind::Key, static_cast<int>(key), 0, e.type == SDL_KEYDOWN});
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      Vector2 p = MousePixels(e.motion.windowID, e.motion.x, e.motion.y);
      input.QueueMouseMove(p);
      // The mouse drags touch 0 only while the left button is down. Its pointer events use id -1
      // and are sent for hovering as well.
      if (m_mouseTouch) input.QueueTouchMove(0, p);
      Pointer(PointerEvent::Type::Move, -1, p);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // SDL's left 1, middle 2 and right 3 become 0, 2 and 1 below; further buttons just drop by
      // one, so 4 becomes 3.
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // SDL numbers left, middle, right; ours are left, right, middle.
      int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                   : e.button.button == SDL_BUTTON_MIDDLE ? 2 : e.button.button - 1;
      Vector2 p = MousePixels(e.button.windowID, e.button.x, e.button.y);
      // The position is queued ahead of the button, so it is up to date even if no motion event
      // came before the click.
      input.QueueMouseMove(p);
      Button(runtime, {ButtonEvent::Kind::Mouse, button, 0, down});
      if (button == 0) {
        // The left button is the mouse's touch, as a finger would be on a phone.
        if (down && !m_mouseTouch) {
          m_mouseTouch = true;
          input.QueueTouchBegin(0, p);
        } else if (!down && m_mouseTouch) {
          m_mouseTouch = false;
          input.QueueTouchEnd(0);
        }
        // Only the left button reaches onPointer as Down and Up; the others go to the input
        // devices alone.
        Pointer(down ? PointerEvent::Type::Down : PointerEvent::Type::Up, -1, p);
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      input.QueueMouseScroll({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
      int mx = 0, my = 0;
      // The wheel position is read from SDL's current mouse state, in window points, and so still
      // needs MousePixels.
      SDL_GetMouseState(&mx, &my);
      Pointer(PointerEvent::Type::Scroll, -1, MousePixels(e.wheel.windowID, mx, my), static_cast<float>(e.wheel.y));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window. At 1280 x 720, (0.25, 0.25) becomes
      // (320, 180) and, flipped, (320, 540).
      Vector2 p = FlipY(e.tfinger.x * static_cast<float>(m_width), e.tfinger.y * static_cast<float>(m_height));
      int id = TouchId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN) {
        input.QueueTouchBegin(id, p);
        Pointer(PointerEvent::Type::Down, id, p);
      } else if (e.type == SDL_FINGERMOTION) {
        input.QueueTouchMove(id, p);
        Pointer(PointerEvent::Type::Move, id, p);
      } else {
        input.QueueTouchEnd(id);
        Pointer(PointerEvent::Type::Up, id, p);
        // The entry is freed last, after the events that still carry the id; from here the next
        // finger may take it.
        m_fingers[static_cast<std::size_t>(id - 1)] = -1;
      }
      break;
    }
    // In an added event SDL's "which" is a device index, but in a removed event it is an instance
    // id, hence the different parameters.
    case SDL_CONTROLLERDEVICEADDED: AddController(runtime, e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: RemoveController(runtime, e.cdevice.which); break;
    case SDL_CONTROLLERAXISMOTION: {
      int slot = SlotOf(e.caxis.which);
      int axis = ControllerAxisFromSdl(e.caxis.axis);
      if (slot < 0 || axis < 0) break;
      // The lowest raw value, -32768, divides to slightly below -1, so the result is clamped.
      float v = static_cast<float>(e.caxis.value) / 32767.0f;
      input.QueueControllerAxis(slot, axis, std::clamp(v, -1.0f, 1.0f));
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      int slot = SlotOf(e.cbutton.which);
      int button = ControllerButtonFromSdl(e.cbutton.button);
      if (slot < 0 || button < 0) break;
      Button(runtime, {ButtonEvent::Kind::Pad, slot, button, e.type == SDL_CONTROLLERBUTTONDOWN});
      break;
    }
    default: break;
  }
}

// Finds the slot of an open controller by its SDL instance id, or -1. Axis and button events of a
// controller without a slot are dropped on that result.
int SdlEvents::SlotOf(std::int32_t instance) const {
  for (std::size_t i = 0; i < m_pads.size(); ++i)
    if (m_pads[i].instance == instance) return static_cast<int>(i);
  return -1;
}

void SdlEvents::AddController(Runtime& runtime, int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    Log::Warning("platform", std::string("controller did not open: ") + SDL_GetError());
    return;
  }
  std::int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (SlotOf(instance) >= 0) {  // already open (SDL reports controllers present at start twice)
    // SDL counts the opens of a controller, so this close only gives back the extra one and the
    // slot's handle stays usable.
    SDL_GameControllerClose(controller);
    return;
  }
  // A reconnected controller takes the first free slot, as a phone's joystick list does.
  std::size_t slot = 0;
  while (slot < m_pads.size() && m_pads[slot].instance != -1) ++slot;
  // Slots are added only when none is free, so the other controllers keep their numbers.
  if (slot == m_pads.size()) m_pads.push_back({});
  m_pads[slot] = {controller, instance};
  const char* name = SDL_GameControllerName(controller);
  std::string text = name && *name ? name : "Controller";
  InputDevices::Of(runtime).QueueControllerName(static_cast<int>(slot), text);
  Log::Info("platform", "controller " + std::to_string(slot) + " connected: " + text);
}

void SdlEvents::RemoveController(Runtime& runtime, std::int32_t instance) {
  int slot = SlotOf(instance);
  // Covers a controller that never got a slot, such as one that failed to open.
  if (slot < 0) return;
  Pad& pad = m_pads[static_cast<std::size_t>(slot)];
  SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
  // Resets the instance to -1, which marks the slot free for AddController, and clears the closed
  // handle so the destructor does not close it again.
  pad = {};
  InputDevices& input = InputDevices::Of(runtime);
  // Which buttons are down is not tracked here, so a release is queued for every button number.
  for (int b = 0; b < kControllerButtons; ++b) input.QueueControllerButton(slot, b, false);
  // The slot stays in the list with an empty name, like a phone's joystick list.
  input.QueueControllerName(slot, "");
  Log::Info("platform", "controller " + std::to_string(slot) + " disconnected");
}

}  // namespace engine
