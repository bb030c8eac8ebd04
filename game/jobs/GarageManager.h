#pragma once
// GarageManager: the garage, where the player picks a vehicle and a wing set. It opens from the
// HUD's garage button or at level entry, cycles the roster and the wing sets, and leaves with
// the chosen vehicle: one not owned yet but affordable is bought with cash on the way out. The
// vehicle goes back to the world with a full tank and every third exit shows an interstitial.
// The static inGarage tells the rest of the game that the garage is open.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
class UILabel;
}  // namespace engine

class GarageManager : public MonoBase {
  ENGINE_COMPONENT(GarageManager)

 public:
  /// Set when the manager starts.
  static engine::Ref<GarageManager> Instance;
  /// The garage is open: holds the player's vehicle still, stops job offers and the fuel check.
  static inline bool inGarage = false;
  /// The next opening selects the highest available vehicle.
  static inline bool gotoHighestCar = false;
  /// The next exit puts the vehicle on the nearest restore point (the garage was entered in flight).
  static inline bool restoreNextTime = false;
  /// Garage exits since the app started.
  static inline int garageCount = 0;

  // --- Scene data -----------------------------------------------------------------------------
  /// The garage set, shown while the garage is open.
  engine::Ref<engine::SceneObject> garageObject;
  /// Where the vehicle manager places the vehicle in the garage.
  engine::Ref<engine::SceneObject> spawnPoint;
  float garageCameraHeight = 1.45f;   // m
  float garageCameraDistance = 6;     // m
  engine::Ref<engine::UILabel> wingTitle, wingDescription, carTitle, carDescription;
  /// Display names of the wing sets, one per set.
  std::vector<std::string> wingNames{"fill", "me", "out"};

  GarageManager() = default;

  // Virtual so tests can record the calls.
  /// The HUD's garage button: remembers a mid-air exit, records the pose, opens the garage.
  virtual void GarageButton();
  /// Opens the garage.
  virtual void GotoGarage();
  /// Leaves the garage with the selected vehicle; refused for one not usable or affordable
  /// unless `doOverride`.
  virtual void SelectBike(bool doOverride);
  /// Puts the active vehicle on the nearest restore point.
  virtual void FlipButton();
  virtual void NextWing();
  virtual void PreviousWing();
  virtual void NextCar();
  virtual void PreviousCar();

  /// Redraw the two selectors.
  void CarChanged();
  void wingChanged();

  /// The wing sets of the active vehicle (none without one).
  static int WingSetCount();

 protected:
  // The garage publishes itself in its start callback.
  void Start() override;

 private:
  void SelectCar(int index, const char* logSource);
  void StepWing(int step);
  void SelectHighestAvailable();
  void BuyIfAffordable(int id);
  void ShowExitInterstitial();
};
