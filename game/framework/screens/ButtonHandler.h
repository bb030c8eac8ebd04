#pragma once
// ButtonHandler: the one table of the game's UI actions. Each button carries one with the
// action it stands for; the widget kit's click, press and double-click events (and the frame
// while held) fire it according to its event type, and controller navigation runs the same
// actions through CallEventX.

#include "game/framework/MonoBase.h"

namespace engine {
class UIButton;
}

class ButtonHandler : public MonoBase {
  ENGINE_COMPONENT(ButtonHandler)

 public:
  /// When the button fires.
  enum class EventType { OnClick = 0, OnPress = 1, OnRelease = 2, OnDoubleClick = 3, OnUpdateWhilePressed = 4 };

  /// What it does. The gaps (34, 51 to 53, 59) carry no action.
  enum class ButtonType {
    GoMainMenu = 0,
    MoreGames = 1,
    NextCameraAngle = 2,
    ResetVehiclePosition = 3,
    PauseGame = 4,
    UnPauseGame = 5,
    PopupMessageYesButton = 6,
    PopupMessageNoButton = 7,
    FlipVehicle = 8,
    BackscreenQuit = 9,
    BackscreenResume = 10,
    BackscreenRate = 11,
    ToggleSirenStinger = 12,
    ToggleSirenWail = 13,
    ToggleSirenYelp = 14,
    ToggleSirenOff = 15,
    SelectOnScreenButtonsOrJoystick = 16,
    SelectTiltControls = 17,
    ChangeControls = 18,
    StartGameMap1 = 19,
    StartGameMap2 = 20,
    GoLevelSelect = 21,
    SelectBike1 = 22,
    SelectBike2 = 23,
    SelectBike3 = 24,
    SelectBike4 = 25,
    ShowBikeSelect = 26,
    Refuel_OLD = 27,
    ShowAboutDialog = 28,
    ToggleHandedMode = 29,
    ToggleSpecialAction = 30,
    RepairTrailer = 31,
    UnlinkTrailer = 32,
    RespawnTrailerItems = 33,
    ExitVehicle = 35,
    EnterVehicle = 36,
    ToggleSiren = 37,
    ToggleHose = 38,
    AcceptMission = 39,
    DeclineMission = 40,
    Flight = 41,
    Blep = 42,
    NextWing = 43,
    PreviousWing = 44,
    NextCar = 45,
    PreviousCar = 46,
    SelectBike = 47,
    editGDPRSettings = 48,
    ContinuePersonalised = 49,
    ContinueUnpersonalised = 50,
    refuel_single = 54,
    refuel_double = 55,
    extra_time = 56,
    missionComplete_single = 57,
    missionComplete_double = 58,
    SkipClickLock = 60,
    TogglePersonalisation = 61,
  };

  // The About box's credits (scene data).
  static constexpr const char* kCreatorName = "the Zindle team";
  static constexpr const char* kMusicCredit = "the Zindle sound desk";
  static constexpr const char* kIconCredit = "the Zindle art desk";

  // --- Scene data -----------------------------------------------------------------------------
  EventType ButtonEventType = EventType::OnClick;
  ButtonType ButtonActionType = ButtonType::GoMainMenu;
  /// A haptic pulse after the action.
  bool DoHapticFeedback = true;

  ButtonHandler() = default;

  /// Adds a handler to the button's object and subscribes it to the button's events.
  static ButtonHandler* Attach(engine::UIButton& button, ButtonType action, EventType when = EventType::OnClick);
  /// Subscribes to the events of `button` (idempotent).
  void Listen(engine::UIButton& button);

  /// Runs one action, then the haptic pulse.
  void CallEventX(ButtonType inType);
  /// Runs the button's own action.
  void CallEvent() { CallEventX(ButtonActionType); }
  /// The controller prompts' way in.
  void OnControllerSelect() { CallEvent(); }

  // The widget kit's events.
  void OnClick();
  void OnPress(bool isDown);
  void OnDoubleClick();

  bool isPressDown() const { return IsPressDown; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override { IsPressDown = false; }

 private:
  /// Runs the action; false when it ends without the pulse.
  bool RunAction(ButtonType inType);
  void ControlChoice(int method);
  void ToggleSiren();
  void SetOwnAlpha(float alpha);

  bool IsPressDown = false;
};
