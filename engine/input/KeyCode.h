#pragma once
// Key codes of the keyboard, the mouse buttons and game-controller buttons. Letters and digits
// use their lower-case ASCII codes, so a backend maps printable keys directly.

#include <string_view>

namespace engine {

enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Clear = 12,
  Return = 13,
  Pause = 19,
  Escape = 27,
  Space = 32,
  Exclaim = 33,
  Quote = 39,
  Comma = 44,
  Minus = 45,
  Period = 46,
  Slash = 47,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Semicolon = 59,
  Equals = 61,
  LeftBracket = 91,
  Backslash = 92,
  RightBracket = 93,
  BackQuote = 96,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod = 266,
  KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter, KeypadEquals,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  Insert = 277,
  Home = 278,
  End = 279,
  PageUp = 280,
  PageDown = 281,
  F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Numlock = 300,
  CapsLock = 301,
  ScrollLock = 302,
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
  RightAlt = 307,
  LeftAlt = 308,
  Menu = 319,
  Mouse0 = 323, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6,
  // Buttons of any connected controller, then of controllers 1 to 8 (kControllerButtons each).
  JoystickButton0 = 330,
  Joystick1Button0 = 350,
};

/// Buttons per controller in the key-code table.
constexpr int kControllerButtons = 20;
/// Controllers that have key codes of their own (1 to 8).
constexpr int kControllerKeySlots = 8;

/// The key code of button `button` (0-based) of controller `joystick` (1-based; 0 = any).
constexpr KeyCode JoystickButton(int joystick, int button) {
  return joystick <= 0 ? static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + button)
                       : static_cast<KeyCode>(static_cast<int>(KeyCode::Joystick1Button0) +
                                              (joystick - 1) * kControllerButtons + button);
}

/// Key code of an input-settings key name such as "a", "space", "left shift", "up",
/// "joystick button 3", "joystick 2 button 0", "mouse 0". KeyCode::None when unknown.
KeyCode KeyCodeFromName(std::string_view name);

}  // namespace engine
