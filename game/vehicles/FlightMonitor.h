#pragma once
// FlightMonitor: the flight tutorials. It freezes play (time scale 1e-9, not the pause switch)
// under an overlay the first time the player drives fast with the wings folded (take-off), the
// first time they fly (air brake), and when a further vehicle becomes available (new vehicle;
// later ones get a short in-game message). While one shows, showingAnyTutorial() holds the
// camera, pause, reset and garage buttons and the job offers back. Each shows once per install.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
}
struct VehicleData;

class FlightMonitor : public MonoBase {
  ENGINE_COMPONENT(FlightMonitor)

 public:
  /// Published when it first runs.
  static engine::Ref<FlightMonitor> Instance;

  // Which tutorial shows: take-off, air brake, new vehicle (the fourth is never raised).
  static bool isShowing1;
  static bool isShowing2;
  static bool isShowing3;
  static bool isShowing4;

  /// The time scale that freezes play under a tutorial.
  static constexpr float kFrozenTimeScale = 1e-9f;
  /// The take-off tutorial's speed, mph.
  static constexpr float kTakeOffSpeed = 45;
  /// Seconds after the last job before any tutorial may show.
  static constexpr float kAfterJobDelay = 10;
  /// Seconds of flight before the air-brake tutorial shows.
  static constexpr float kAirBrakeDelay = 2;

  // Stored keys of the shown flags (1 shown, 0 not).
  static constexpr const char* kTakeOffKey = "_didShowTutorial1";
  static constexpr const char* kAirBrakeKey = "_didShowTutorial2";
  static constexpr const char* kNewVehicleKey = "_didShowTutorial3";

  // --- Scene data -----------------------------------------------------------------------------
  /// Switched with each tutorial; a conditional object shows only while its source is active.
  std::vector<engine::Ref<engine::SceneObject>> tutorial1Widgets, tutorial2Widgets, tutorial3Widgets;
  std::vector<engine::Ref<engine::SceneObject>> tutorial1Conditional, tutorial2Conditional, tutorial3Conditional;
  std::vector<engine::Ref<engine::SceneObject>> tutorial1Sources, tutorial2Sources, tutorial3Sources;

  // --- Runtime state --------------------------------------------------------------------------
  float inAirCount = 0;  ///< s of flight counted for the air-brake tutorial
  bool gotFirstCarCount = false;
  int lastNumAvail = 0;
  const VehicleData* lastAvailable = nullptr;

  FlightMonitor() = default;

  static bool showingAnyTutorial() { return isShowing1 || isShowing2 || isShowing3 || isShowing4; }
  /// The back key belongs to the monitor while a tutorial shows and in the frame it closed one:
  /// the game manager leaves it alone then, so a pause can never remember the frozen time.
  static bool OwnsBackKey();
  /// The frame in which the back key last closed a tutorial; -1 for none.
  static inline std::int64_t backKeyClosedFrame = -1;

  // Shown flags; each setter writes and flushes the store only on a change.
  bool _didShowTutorial1() const { return m_didShow1; }
  void Set_didShowTutorial1(bool value);
  bool _didShowTutorial2() const { return m_didShow2; }
  void Set_didShowTutorial2(bool value);
  bool didShowTutorial_NewVehicle() const { return m_didShow3; }
  void SetdidShowTutorial_NewVehicle(bool value);

  /// Closes the take-off tutorial; with a tutorial showing, unfolds the wings (forced).
  static void Tutorial1Callback();
  /// Closes the air-brake tutorial.
  static void Tutorial2Callback();
  /// Closes the new-vehicle tutorial.
  static void Tutorial3Callback();
  /// The garage button was pressed: closes the new-vehicle tutorial onto the highest vehicle.
  static void UserHitGarageButton();

  void ShowTakeOffTutorial();
  void ShowAirBrakeTutorial();
  void ShowNewVehicleTutorial();

 protected:
  void Start() override;
  void Update() override;

 private:
  bool MayRun() const;
  void CheckTakeOff();
  void CheckAirBrake();
  void CheckNewVehicle();
  void HandleBackKey();
  void Show(int tutorial);
  void Hide(int tutorial);
  void SetShown(std::vector<engine::Ref<engine::SceneObject>>& widgets, std::vector<engine::Ref<engine::SceneObject>>& conditional,
                std::vector<engine::Ref<engine::SceneObject>>& sources, bool shown);

  // Runtime state
  bool m_didShow1 = false, m_didShow2 = false, m_didShow3 = false;
};
