/*
 * Translates textual key names into KeyCode values. KeyCodeFromName tries single letters and
 * digits first, then a table of fixed names, then numbered families such as "f5", "mouse 2" or
 * "joystick 1 button 3", whose codes are computed from a base. Matching is exact and
 * case-sensitive, and a name that fits nowhere gives None.
 */
#include "engine/input/KeyCode.h"

#include <charconv>
#include <string>

namespace engine {

namespace {

struct NamedKey {
  std::string_view name;
  KeyCode code;
};

constexpr NamedKey kNamedKeys[] = {
    {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab}, {"clear", KeyCode::Clear},
    {"return", KeyCode::Return}, {"enter", KeyCode::KeypadEnter}, {"pause", KeyCode::Pause},
    {"escape", KeyCode::Escape}, {"space", KeyCode::Space}, {"delete", KeyCode::Delete},
    {"up", KeyCode::UpArrow}, {"down", KeyCode::DownArrow}, {"right", KeyCode::RightArrow},
    {"left", KeyCode::LeftArrow}, {"insert", KeyCode::Insert}, {"home", KeyCode::Home},
    {"end", KeyCode::End}, {"page up", KeyCode::PageUp}, {"page down", KeyCode::PageDown},
    {"right shift", KeyCode::RightShift}, {"left shift", KeyCode::LeftShift},
    {"right ctrl", KeyCode::RightControl}, {"left ctrl", KeyCode::LeftControl},
    {"right alt", KeyCode::RightAlt}, {"left alt", KeyCode::LeftAlt}, {"menu", KeyCode::Menu},
    {",", KeyCode::Comma}, {"-", KeyCode::Minus}, {".", KeyCode::Period}, {"/", KeyCode::Slash},
    {";", KeyCode::Semicolon}, {"=", KeyCode::Equals}, {"[", KeyCode::LeftBracket},
    {"]", KeyCode::RightBracket}, {"\\", KeyCode::Backslash}, {"`", KeyCode::BackQuote},
    {"'", KeyCode::Quote},
};

// Accepts only text that is a number to its last character: "3" passes, while "3x", " 3" and ""
// fail. A minus sign is allowed, so callers check the lower bound themselves. out may be
// overwritten even when the result is false.
bool ParseInt(std::string_view text, int& out) {
  auto result = std::from_chars(text.data(), text.data() + text.size(), out);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Relies on the codes of a family being consecutive in KeyCode.
KeyCode Offset(KeyCode base, int n) { return static_cast<KeyCode>(static_cast<int>(base) + n); }

}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') return Offset(KeyCode::A, c - 'a');
    if (c >= '0' && c <= '9') return Offset(KeyCode::Alpha0, c - '0');
  }
  for (const auto& k : kNamedKeys)
    if (k.name == name) return k.code;
  int n = 0;
  // "[5]" is a keypad digit; a lone "[" was already matched in the table.
  if (name.size() == 3 && name[0] == '[' && name[2] == ']' && name[1] >= '0' && name[1] <= '9')
    return Offset(KeyCode::Keypad0, name[1] - '0');
  // A lone "f" was taken by the letter check above; "f5" gives F1 + 4.
  if (name.size() >= 2 && name[0] == 'f' && ParseInt(name.substr(1), n) && n >= 1 && n <= 12)
    return Offset(KeyCode::F1, n - 1);
  constexpr std::string_view kMouse = "mouse ";
  if (name.starts_with(kMouse) && ParseInt(name.substr(kMouse.size()), n) && n >= 0 && n <= 6)
    return Offset(KeyCode::Mouse0, n);
  constexpr std::string_view kAnyButton = "joystick button ";
  if (name.starts_with(kAnyButton) && ParseInt(name.substr(kAnyButton.size()), n) && n >= 0 &&
      n < kControllerButtons)
    return JoystickButton(0, n);
  constexpr std::string_view kJoystick = "joystick ";
  if (name.starts_with(kJoystick)) {
    std::string_view rest = name.substr(kJoystick.size());
    // "joystick 2 button 5" leaves "2 button 5": the match is at 1, joy is 2, and skipping the 8
    // characters of " button " reaches the 5.
    size_t space = rest.find(" button ");
    int joy = 0;
    if (space != std::string_view::npos && ParseInt(rest.substr(0, space), joy) &&
        ParseInt(rest.substr(space + 8), n) && joy >= 1 && joy <= kControllerKeySlots && n >= 0 &&
        n < kControllerButtons)
      return JoystickButton(joy, n);
  }
  return KeyCode::None;
}

}  // namespace engine
