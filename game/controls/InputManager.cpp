/*
 * Turns touch, keyboard and controller input into axis values, button edges and a current input
 * mode. Update refreshes the joystick names and the controller list before it picks the mode,
 * because UpdateMode depends on the availability found there. Controller reads share one path: a
 * logical name finds its ButtonMap row, the main controller's family picks a column, and the
 * highest entry is cached until the frame count changes. The edge getters build on that value and
 * keep one stamped result per button. LateUpdate carries out a back-button release requested
 * during the frame.
 */
#include "game/controls/InputManager.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputDevices.h"
#include "engine/math/Mathf.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/platform/JarLoader.h"

namespace {
using engine::Mathf;

float Clamp1(float v) { return Mathf::Clamp(v, -1.0f, 1.0f); }
bool IsZero(float v) { return Mathf::Approximately(v, 0.0f); }

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters because std::tolower is undefined for negative char values, which non-ASCII
  // names can hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Whether `name` lowered equals `lower`, without building the lowered copy.
bool LowerEquals(std::string_view name, std::string_view lower) {
  // The size test must come first: std::equal takes its length from `name` alone and would read
  // past the end of a shorter `lower`.
  return name.size() == lower.size() && std::equal(name.begin(), name.end(), lower.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

bool ContainsAny(std::string_view s, std::initializer_list<std::string_view> parts) {
  for (std::string_view p : parts)
    if (s.find(p) != std::string_view::npos) return true;
  return false;
}

// Horizontal d-pad rule: both held counts as one press to the right.
float DpadPair(float negative, float positive) {
  // Covers both idle (0, 0 gives 0) and both held (1, 1 gives 1). Left alone, 1 and 0, gives -1.
  if (negative == positive) return negative;
  if (negative > 0) return -negative;
  if (positive > 0) return positive;
  return 0;
}

constexpr const char* kHelpTitle = "Keyboard Controller Detected";
constexpr const char* kHelpBody =
    "[FFFF00]W[-],[FFFF00]A[-],[FFFF00]S[-],[FFFF00]D[-] or [FFFF00]arrow keys[-] to accelerate and turn\n"
    "[FFFF00]Q[-] and [FFFF00]C[-] to toggle sirens in vehicle or toggle water on foot and toggle enter/exit vehicle";
}  // namespace

void InputManager::Awake() {
  // The first instance to wake stays registered; a later one does not replace it while the
  // reference is set.
  if (!Instance) Instance = this;
}

const InputManager::ControllerData* InputManager::MainController() const {
  if (m_mainController < 0 || m_mainController >= static_cast<int>(ConnectedControllers.size())) return nullptr;
  return &ConnectedControllers[m_mainController];
}

// --- Virtual axes -----------------------------------------------------------------------------
void InputManager::SetAxis(const std::string& AxisName, float Value) {
  // A name is appended on its first write and updated in place afterwards, so the list holds one
  // entry per axis and does not grow with repeated writes.
  for (InputData& d : InputExtra)
    if (d.InputName == AxisName) {
      d.Value = Value;
      return;
    }
  InputExtra.push_back({AxisName, Value});
}

void InputManager::ClearAxes() {
  // Entries are zeroed, not removed, so the next SetAxis finds them again.
  for (InputData& d : InputExtra) d.Value = 0;
}

float InputManager::GetExtraAxisVal(const std::string& AxisName) const {
  for (const InputData& d : InputExtra)
    if (d.InputName == AxisName) return d.Value;
  return 0;
}

float InputManager::GetAxis(const std::string& AxisName) const {
  // Both sources add up before the clamp: 0.7 from the engine and 0.6 from a widget give 1, not
  // 1.3.
  return Clamp1(engine::Input::GetAxis(AxisName) + GetExtraAxisVal(AxisName));
}

float InputManager::GetAxisRaw(const std::string& AxisName) const {
  return Clamp1(engine::Input::GetAxisRaw(AxisName) + GetExtraAxisVal(AxisName));
}

// --- Combined getters -------------------------------------------------------------------------
float InputManager::GetAcceleration(MovementType type) {
  // Rotation reads the extra axis alone and never falls back to the controller. Movement starts
  // from touch alone, and Both adds the extra axis to it.
  if (type == MovementType::Rotation) return GetAxis("Vertical_Extra");
  float t = GetAxis("Vertical_TouchInput");
  if (type == MovementType::Both) t = Clamp1(t + GetAxis("Vertical_Extra"));
  // Touch and keyboard win over the controller whenever they are not zero.
  if (!IsZero(t)) return t;
  // The strongest of three inputs counts, and the clamp drops negative readings, so an axis below
  // 0 cannot act as the opposite pedal. With the right trigger at 1 and the left at 0.4 the result
  // is 0.6.
  float c = Mathf::Clamp01(std::max({GetControllerInputValue("right_trigger"), GetControllerInputValue("btn_bottom"),
                                     GetControllerInputValue("dpad_up")}));
  float b = Mathf::Clamp01(std::max({GetControllerInputValue("left_trigger"), GetControllerInputValue("btn_left"),
                                     GetControllerInputValue("dpad_down")}));
  return c - b;
}

float InputManager::GetHorizontalTurn(MovementType type) {
  if (type == MovementType::Rotation) return GetAxis("Horizontal_Extra");
  float t = GetAxis("Horizontal_TouchInput");
  if (type == MovementType::Both) t = Clamp1(t + GetAxis("Horizontal_Extra"));
  if (!IsZero(t)) return t;
  float p = GetControllerInputValue("left_analog_horizontal");
  // The d-pad is added to the stick: stick 0.3 with d-pad left held gives 0.3 - 1 = -0.7.
  return p + DpadPair(GetControllerInputValue("dpad_left"), GetControllerInputValue("dpad_right"));
}

float InputManager::GetHandbrake() {
  float space = engine::Input::GetKey(engine::KeyCode::Space) ? 1.0f : 0.0f;
  // Space and the touch value together still give 1.
  return Mathf::Clamp01(space + touchHandbrakeValue);
}

float InputManager::GetWheelie() {
  float w = GetAxis("Lean_TouchInput");
  // The controller stick is used only while the lean axis is zero; the two are not summed.
  return IsZero(w) ? GetControllerInputValue("left_analog_vertical") : w;
}

// This is the held level, not an edge, so it stays above 0 as long as the bumper is down.
float InputManager::GetNitro() { return GetControllerInputValue("right_bumper"); }

// --- Logical buttons --------------------------------------------------------------------------
const InputManager::ButtonMapping* InputManager::FindRow(const std::string& name) const {
  // If two rows share a name, the first one wins.
  for (const ButtonMapping& row : ButtonMap)
    if (row.RefName == name) return &row;
  return nullptr;
}

// Without an available controller the keyboard column applies. A main controller of the Keyboard
// family, however, reads the default column, as an unrecognised pad does. The returned pointers
// lead into the row, so they hold only while ButtonMap is unchanged.
InputManager::Column InputManager::ColumnOf(const ButtonMapping& row) const {
  const ControllerData* main = m_controllerAvailable ? MainController() : nullptr;
  if (!main) return {row.KeyboardInputType, &row.KeyboardKeyName, &row.KeyboardAxisName};
  switch (main->Type) {
    case ButtonMapType::Xbox: return {row.XboxInputType, &row.XboxKeyName, &row.XboxAxisName};
    case ButtonMapType::Sony:
      if (main->IsDS3) return {row.Sony_DS3InputType, &row.Sony_DS3KeyName, &row.Sony_DS3AxisName};
      return {row.SonyInputType, &row.SonyKeyName, &row.SonyAxisName};
    case ButtonMapType::Amazon: return {row.AmazonInputType, &row.AmazonKeyName, &row.AmazonAxisName};
    case ButtonMapType::Keyboard:
    case ButtonMapType::Default: break;
  }
  return {row.DefaultInputType, &row.DefaultKeyName, &row.DefaultAxisName};
}

void InputManager::DropStaleCache() {
  // Values computed in an earlier frame never answer for this one.
  std::int64_t frame = engine::Time::frameCount();
  if (m_cacheFrame != frame) {
    ControllerInputCache.clear();
    m_cacheFrame = frame;
  }
}

// The first read in a frame fixes the value: a virtual axis set later in that frame does not
// change a button already cached. A name without a row, or with an empty column, reads 0, and that
// is cached too.
float InputManager::GetControllerInputValue(const std::string& ButtonName) {
  DropStaleCache();
  if (auto it = ControllerInputCache.find(ButtonName); it != ControllerInputCache.end()) return it->second;
  float value = 0;
  if (const ButtonMapping* row = FindRow(ButtonName)) {
    Column column = ColumnOf(*row);
    int count = 0;
    if (column.type == InputType::Key) {
      for (engine::KeyCode key : *column.keys) {
        if (count == kMaxRowEntries) break;
        // rVal is scratch space shared by all buttons; only the first `count` slots belong to this
        // read. Entries beyond kMaxRowEntries are ignored, which keeps the writes inside the
        // array.
        rVal[count++] = engine::Input::GetKey(key) ? 1.0f : 0.0f;
      }
    } else {
      for (const std::string& axis : *column.axes) {
        if (count == kMaxRowEntries) break;
        rVal[count++] = GetAxis(axis);
      }
    }
    // Negative axis values pass through: a stick pushed left reads below 0.
    if (count > 0) value = *std::max_element(rVal.begin(), rVal.begin() + count);
  }
  ControllerInputCache[ButtonName] = value;
  return value;
}

InputManager::InputType InputManager::GetButtonInputType(const std::string& name) const {
  const ButtonMapping* row = FindRow(name);
  return row ? ColumnOf(*row).type : InputType::Key;
}

std::vector<engine::KeyCode> InputManager::GetButtonKeyNames(const std::string& name) const {
  const ButtonMapping* row = FindRow(name);
  // The caller gets a copy, so changing it leaves the map alone. The list can be empty when the
  // column is read as an axis.
  return row ? *ColumnOf(*row).keys : std::vector<engine::KeyCode>{};
}

std::vector<std::string> InputManager::GetButtonAxisNames(const std::string& name) const {
  const ButtonMapping* row = FindRow(name);
  return row ? *ColumnOf(*row).axes : std::vector<std::string>{};
}

// --- Edges ------------------------------------------------------------------------------------
bool InputManager::Edge(bool& last, EdgeFrame& stamp, bool pressed) {
  // The first look in a frame decides; later callers in that frame hear the same answer.
  std::int64_t frame = engine::Time::frameCount();
  if (stamp.frame != frame) {
    stamp.frame = frame;
    // Compare before overwriting `last`. For a button held over two frames, the first gives
    // changed = true and last = true, and the second gives changed = false.
    stamp.changed = pressed != last;
    last = pressed;
  }
  return stamp.changed;
}

bool InputManager::PressedEdge(bool& last, EdgeFrame& stamp, const char* button) {
  // The operand order matters: Edge updates `last`, and the test after it then tells a press from
  // a release.
  return Edge(last, stamp, GetControllerInputValue(button) > 0) && last;
}

bool InputManager::GetBackscreenKey() { return PressedEdge(LastBackscreenKey, m_backscreen, "btn_select"); }
bool InputManager::GetTopButton() { return PressedEdge(LastTopButton, m_top, "btn_top"); }
bool InputManager::GetRightButtonDown() { return PressedEdge(LastRightButton, m_right, "btn_right"); }
bool InputManager::GetRightButtonUp() {
  // Shares its state and stamp with GetRightButtonDown, so both can be called in one frame, in
  // either order, without one consuming the other's edge.
  return Edge(LastRightButton, m_right, GetControllerInputValue("btn_right") > 0) && !LastRightButton;
}
bool InputManager::GetRightButtonContinuous() { return GetControllerInputValue("btn_right") > 0; }
bool InputManager::GetBottomButton() { return PressedEdge(LastBottomButton, m_bottom, "btn_bottom"); }
bool InputManager::GetLeftButton() { return PressedEdge(LastLeftButton, m_left, "btn_left"); }
bool InputManager::GetLeftBumperButton() { return PressedEdge(LastLeftBumperButton, m_leftBumper, "left_bumper"); }
bool InputManager::GetRightBumperButton() { return PressedEdge(LastRightBumperButton, m_rightBumper, "right_bumper"); }

bool InputManager::GetMenuConfirm() {
  // The two buttons form one signal, so pressing one while the other is held is not a new confirm.
  bool pressed = GetControllerInputValue("btn_start") > 0 || GetControllerInputValue("btn_bottom") > 0;
  return Edge(LastMenuConfirm, m_menuConfirm, pressed) && LastMenuConfirm;
}

float InputManager::GetMenuNavigation() {
  std::int64_t frame = engine::Time::frameCount();
  // Later callers in the frame get the stored step; comparing again would find no change and
  // return 0.
  if (m_menuNavigation.frame == frame) return m_menuNavigation.changed ? LastMenuNavigation : 0.0f;
  // Left and up count as -1, right and down as +1, so left with down cancels to 0. A vertical
  // stick reading takes precedence over a horizontal one, and the clamp keeps d-pad plus stick
  // within one step.
  float x = DpadPair(GetControllerInputValue("dpad_left"), GetControllerInputValue("dpad_right"));
  x += DpadPair(GetControllerInputValue("dpad_up"), GetControllerInputValue("dpad_down"));
  float vertical = GetControllerInputValue("left_analog_vertical");
  float horizontal = GetControllerInputValue("left_analog_horizontal");
  if (!IsZero(vertical)) x += vertical;
  else if (!IsZero(horizontal)) x += horizontal;
  x = Clamp1(x);
  m_menuNavigation.frame = frame;
  m_menuNavigation.changed = x != LastMenuNavigation;
  // An unchanged value gives no further step: holding down returns 1 once, then 0. Letting go is a
  // change as well, but the new value is itself 0.
  if (!m_menuNavigation.changed) return 0;
  LastMenuNavigation = x;
  return x;
}

// --- Engine queries ---------------------------------------------------------------------------
bool InputManager::GetKey(engine::KeyCode key) const { return engine::Input::GetKey(key); }
bool InputManager::GetKeyDown(engine::KeyCode key) const { return engine::Input::GetKeyDown(key); }
bool InputManager::GetButton(const std::string& name) const { return engine::Input::GetButton(name); }
bool InputManager::GetButtonDown(const std::string& name) const { return engine::Input::GetButtonDown(name); }

void InputManager::ShowKeyboardControlHelpPopup() {
  if (MessagePopupManager* popup = popupMan()) popup->ShowMessage(kHelpTitle, kHelpBody);
  else engine::Log::Warning("controls", "keyboard help: no popup manager");
}

void InputManager::ReleaseBackButtonAtFrameEnd() { m_backButtonRelease = true; }

void InputManager::LateUpdate() {
  if (!m_backButtonRelease) return;
  // The request is cleared before the game manager is looked up, so it does not carry over into
  // later frames.
  m_backButtonRelease = false;
  if (GameManager* game = gm()) game->IsBackButtonBusy = false;
}

// --- Controller families ----------------------------------------------------------------------
InputManager::ButtonMapType InputManager::GetControllerType(std::string_view lowerName) {
  if (ContainsAny(lowerName, {"xbox", "x-box", "onlive", "nvidia", "madcatz gamepad"})) return ButtonMapType::Xbox;
  if (ContainsAny(lowerName, {"playstation", "motioninjoy"})) return ButtonMapType::Sony;
  if (ContainsAny(lowerName, {"amazon"})) return ButtonMapType::Amazon;
  if (ContainsAny(lowerName, {"keyboard"})) return ButtonMapType::Keyboard;
  return ButtonMapType::Default;
}

bool InputManager::AreTriggersFlipped(std::string_view lowerName) {
  return ContainsAny(lowerName, {"nvidia controller v01", "x-box", "xbox", "onlive"});
}

bool InputManager::IsControllerDS3(std::string_view lowerName) {
  return ContainsAny(lowerName, {"playstation3", "motioninjoy", "playstation(r)3"});
}

// --- Per frame --------------------------------------------------------------------------------
void InputManager::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::H)) ShowKeyboardControlHelpPopup();
  ReadJoystickNames();
  RefreshControllers();
  GameManager* game = gm();
  if (ConnectedControllers.empty() && game && game->IsAndroidTVBuild && !HasGaveControllerWarning) {
    // Set before the popup lookup, so the warning is attempted once and not repeated each frame
    // while the list stays empty.
    HasGaveControllerWarning = true;
    if (MessagePopupManager* popup = popupMan())
      popup->ShowMessage("No Input Device Connected!",
                         "This is the android TV version of this game!\nPlease connect a controller or android "
                         "remote to be used as an input device!");
  }
  UpdateMode();
}

void InputManager::ReadJoystickNames() {
  // The engine's name list allocates; read it only every 60 steps.
  if (joystickNumChecks++ % 60 == 0) controllerArray = engine::Input::GetJoystickNames();
}

void InputManager::RebuildControllers() {
  ConnectedControllers.clear();
  // The old index may no longer fit the new list, so the main controller is dropped here and
  // chosen again by RefreshControllers.
  m_controllerAvailable = false;
  m_mainController = -1;
  ReadJoystickNames();
  bool keyboard = false;
  for (const std::string& name : controllerArray) {
    std::string lower = Lower(name);
    ConnectedControllers.push_back({GetControllerType(lower), lower, AreTriggersFlipped(lower), IsControllerDS3(lower)});
    // Tests the name itself, not the family, so a device classed under another family still brings
    // up the help if its name contains "keyboard".
    keyboard = keyboard || lower.find("keyboard") != std::string::npos;
  }
  if (keyboard) ShowKeyboardControlHelpPopup();
}

void InputManager::RefreshControllers() {
  // Availability is worked out afresh on each call; it stays false unless the loop finds a named
  // slot.
  m_controllerAvailable = false;
  if (ConnectedControllers.size() != controllerArray.size()) RebuildControllers();
  // Both sizes are checked on each pass because a rebuild inside the loop can read the names again
  // and change either list.
  for (std::size_t i = 0; i < ConnectedControllers.size() && i < controllerArray.size(); ++i) {
    if (!LowerEquals(controllerArray[i], ConnectedControllers[i].RefName)) {
      RebuildControllers();
      continue;
    }
    // A disconnected pad reads as an empty name: the first named one is the main controller.
    if (!ConnectedControllers[i].RefName.empty() && !m_controllerAvailable) {
      m_controllerAvailable = true;
      m_mainController = static_cast<int>(i);
    }
  }
}

bool InputManager::IsControllerInUse() {
  GameManager* game = gm();
  // In the TV build a connected controller therefore takes over without a button press, as soon as
  // the screen is not touched.
  if (game && game->IsAndroidTVBuild) return true;
  for (const ButtonMapping& row : ButtonMap) {
    if (row.RefName.find("trigger") != std::string::npos || row.RefName == "btn_select" || row.RefName == "btn_start")
      continue;
    if (!IsZero(GetControllerInputValue(row.RefName))) return true;
  }
  return false;
}

// Touch has priority: a finger on the screen ends controller mode, and returning takes both no
// touch and a controller input that is not zero. Losing the controller ends the mode as well.
// SetControllerActiveState runs only on an actual change, so its toast does not repeat each frame.
void InputManager::UpdateMode() {
  bool touching = engine::Input::touchCount() > 0;
  if (!m_controllerAvailable) {
    if (m_controllerActive) SetControllerActiveState(false);
  } else if (m_controllerActive) {
    if (touching) SetControllerActiveState(false);
  } else if (!touching && IsControllerInUse()) {
    SetControllerActiveState(true);
  }
}

void InputManager::SetControllerActiveState(bool active) {
  m_controllerActive = active;
  GameManager* game = gm();
  if (active) {
    const ControllerData* main = MainController();
    JarLoader::DisplayToastMessage("Now using " + (main ? main->RefName : std::string()) + " for game input!");
    if (game) game->SetControllerUIMode();
    ScreenManager* screens = screenMan();
    // The control selection screen is left for the game once a controller takes over.
    if (screens && screens->IsScreenActive(ScreenManager::ScreenType::ControlSelect))
      screens->SetScreen(ScreenManager::ScreenType::Ingame, true);
  } else {
    // Availability tells the two causes apart: a touch while the pad is still connected gets the
    // short message, and a lost pad gets the "Controller disconnected!" prefix.
    std::string text = m_controllerAvailable ? "" : "Controller disconnected! ";
    JarLoader::DisplayToastMessage(text + "Now using touch for game input!");
    if (game) game->SetTouchUIMode();
  }
}
