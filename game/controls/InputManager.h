#pragma once
// InputManager: merges touch widgets, tilt, the keyboard and game controllers into the few
// values the game reads, and switches between touch and controller mode.
//
// Touch widgets write named virtual axes (SetAxis); the keyboard arrives through the engine
// axes "Vertical_Extra" and "Horizontal_Extra"; controllers are read through ButtonMap rows,
// one column per controller family.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"
#include "game/framework/MonoBase.h"

/// One virtual axis: compared by exact name, value stored unclamped.
struct InputData {
  std::string InputName;
  float Value = 0;
};

class InputManager : public MonoBase {
  ENGINE_COMPONENT(InputManager)

 public:
  /// Which sources the combined getters read.
  enum class MovementType { Rotation = 0, Movement = 1, Both = 2 };
  /// Controller family.
  enum class ButtonMapType { Xbox = 0, Sony = 1, Amazon = 2, Keyboard = 3, Default = 4 };
  /// How a mapping column is read.
  enum class InputType { Key = 0, Axis = 1 };

  /// One connected controller, by the name the engine reports.
  struct ControllerData {
    ButtonMapType Type = ButtonMapType::Default;
    std::string RefName;  // lower-cased; empty for a disconnected slot
    bool IsTriggersFlipped = false;
    bool IsDS3 = false;
  };

  /// One logical button: a column per family, each a key list or an engine-axis list.
  struct ButtonMapping {
    std::string RefName;
    InputType KeyboardInputType = InputType::Key;
    std::vector<engine::KeyCode> KeyboardKeyName;
    std::vector<std::string> KeyboardAxisName;
    InputType XboxInputType = InputType::Key;
    std::vector<engine::KeyCode> XboxKeyName;
    std::vector<std::string> XboxAxisName;
    InputType SonyInputType = InputType::Key;
    std::vector<engine::KeyCode> SonyKeyName;
    std::vector<std::string> SonyAxisName;
    InputType Sony_DS3InputType = InputType::Key;
    std::vector<engine::KeyCode> Sony_DS3KeyName;
    std::vector<std::string> Sony_DS3AxisName;
    InputType AmazonInputType = InputType::Key;
    std::vector<engine::KeyCode> AmazonKeyName;
    std::vector<std::string> AmazonAxisName;
    InputType DefaultInputType = InputType::Key;
    std::vector<engine::KeyCode> DefaultKeyName;
    std::vector<std::string> DefaultAxisName;
  };

  /// Entries read per column at most (the scratch array's size).
  static constexpr int kMaxRowEntries = 40;

  static engine::Ref<InputManager> Instance;

  // --- Scene data -----------------------------------------------------------------------------
  std::vector<ButtonMapping> ButtonMap;

  // --- Runtime state --------------------------------------------------------------------------
  std::vector<InputData> InputExtra;
  std::vector<ControllerData> ConnectedControllers;
  bool HasGaveControllerWarning = false;
  int joystickNumChecks = 0;
  std::vector<std::string> controllerArray;
  std::unordered_map<std::string, float> ControllerInputCache;
  std::array<float, kMaxRowEntries> rVal{};
  float LastMenuNavigation = 0;
  bool LastMenuConfirm = false, LastBackscreenKey = false, LastTopButton = false, LastRightButton = false,
       LastBottomButton = false, LastLeftButton = false, LastLeftBumperButton = false, LastRightBumperButton = false;
  /// Handbrake from the touch button and the controller toggle, 0 or 1.
  float touchHandbrakeValue = 0;

  InputManager() = default;

  bool IsControllerAvailable() const { return m_controllerAvailable; }
  bool IsControllerActive() const { return m_controllerActive; }
  /// The controller whose column is read; null when none is available.
  const ControllerData* MainController() const;

  // --- Virtual axes ---------------------------------------------------------------------------
  void SetAxis(const std::string& AxisName, float Value);
  void ClearAxes();
  float GetExtraAxisVal(const std::string& AxisName) const;
  /// Engine axis (smoothed) plus the virtual axis of the same name, in [-1, 1].
  float GetAxis(const std::string& AxisName) const;
  float GetAxisRaw(const std::string& AxisName) const;

  // --- Combined getters -----------------------------------------------------------------------
  float GetAcceleration(MovementType type);
  float GetHorizontalTurn(MovementType type);
  float GetHandbrake();
  float GetWheelie();
  float GetNitro();
  float GetControllerInputValue(const std::string& ButtonName);

  // --- Edges: every caller in a frame gets the same answer -----------------------------------
  bool GetBackscreenKey();
  bool GetTopButton();
  bool GetRightButtonDown();
  bool GetRightButtonUp();
  bool GetRightButtonContinuous();
  bool GetBottomButton();
  bool GetLeftButton();
  bool GetLeftBumperButton();
  bool GetRightBumperButton();
  bool GetMenuConfirm();
  /// One signed menu step (left and up negative), or 0.
  float GetMenuNavigation();

  // --- Engine queries, unchanged --------------------------------------------------------------
  bool GetKey(engine::KeyCode key) const;
  bool GetKeyDown(engine::KeyCode key) const;
  bool GetButton(const std::string& name) const;
  bool GetButtonDown(const std::string& name) const;

  void ShowKeyboardControlHelpPopup();
  /// Clears the game manager's back-key hold once this frame's updates are over, so that the
  /// press that ended the hold is not taken again as a pause by a later reader in the frame.
  void ReleaseBackButtonAtFrameEnd();
  /// A new hold in this frame keeps the back key held.
  void CancelBackButtonRelease() { m_backButtonRelease = false; }
  void SetTouchHandbrake(float value) { touchHandbrakeValue = value; }

  // --- Controller families --------------------------------------------------------------------
  static ButtonMapType GetControllerType(std::string_view lowerName);
  static bool AreTriggersFlipped(std::string_view lowerName);
  static bool IsControllerDS3(std::string_view lowerName);
  InputType GetButtonInputType(const std::string& name) const;
  std::vector<engine::KeyCode> GetButtonKeyNames(const std::string& name) const;
  std::vector<std::string> GetButtonAxisNames(const std::string& name) const;

  /// Any mapping row, bar triggers, "btn_select" and "btn_start", reads not zero (always in the TV build).
  bool IsControllerInUse();

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;

 private:
  struct Column {
    InputType type;
    const std::vector<engine::KeyCode>* keys;
    const std::vector<std::string>* axes;
  };
  /// The frame an edge getter last looked, and what it found then.
  struct EdgeFrame {
    std::int64_t frame = -1;
    bool changed = false;
  };

  const ButtonMapping* FindRow(const std::string& name) const;
  Column ColumnOf(const ButtonMapping& row) const;
  bool Edge(bool& last, EdgeFrame& stamp, bool pressed);
  bool PressedEdge(bool& last, EdgeFrame& stamp, const char* button);
  void ReadJoystickNames();
  void RebuildControllers();
  void RefreshControllers();
  void UpdateMode();
  void SetControllerActiveState(bool active);
  void DropStaleCache();

  bool m_controllerAvailable = false;
  bool m_controllerActive = false;
  int m_mainController = -1;  // index into ConnectedControllers
  std::int64_t m_cacheFrame = -1;
  bool m_backButtonRelease = false;  // the next LateUpdate clears IsBackButtonBusy
  EdgeFrame m_menuConfirm, m_backscreen, m_top, m_right, m_bottom, m_left, m_leftBumper, m_rightBumper, m_menuNavigation;
};

inline engine::Ref<InputManager> InputManager::Instance;
