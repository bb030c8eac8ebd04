#pragma once
// FuelManager: the tank, measured in miles. The vehicle manager drains it as the player drives;
// the manager draws the fuel bar and, when the tank runs dry in free play, pauses the game and
// opens the out-of-fuel screen (RefuelScreen), whose refuel fills it again. Premium play uses
// no fuel. The tank also carries a water bar that nothing drains.

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
class UILabel;
class UIWidget;
}  // namespace engine

class FuelManager : public MonoBase {
  ENGINE_COMPONENT(FuelManager)

 public:
  /// The first instance; a second one destroys its own object.
  static engine::Ref<FuelManager> Instance;

  // --- Scene data -----------------------------------------------------------------------------
  float MaxFuelFreeplay = 2.5f;   // miles, the tank size
  float MaxWaterFreeplay = 2.5f;  // not read by the game
  /// The fuel bar (its right anchor shows the fill) and its percentage.
  engine::Ref<engine::UIWidget> FuelbarForeground;
  engine::Ref<engine::UILabel> FuelbarValueLabel;
  engine::Ref<engine::UIWidget> WaterbarForeground;
  engine::Ref<engine::SceneObject> FuelContainer;
  engine::Ref<engine::SceneObject> WaterbarContainer;

  // --- Runtime state --------------------------------------------------------------------------
  /// Miles left; the last drain can take it slightly below 0.
  float RemainingFuel = 2.5f;
  float RemainingWater = 0;
  /// Game time when this object was last disabled (read by the nag manager), s.
  float lastDisableTime = 0;

  FuelManager() = default;

  /// Fuel is used except in the premium and Android TV builds.
  static bool useFuel();

  /// Takes miles driven from the tank; fills it instead when fuel is not used. Virtual so
  /// tests can record it.
  virtual void DrainFuel(float DrainAmount);
  /// Stores the fuel and draws the bar and its percentage.
  void SetFuel(float Value);
  /// Tops a tank below half up to half. Virtual so tests can record it.
  virtual void SetMinFuel();
  void ResetFuel();
  float GetMaxFuel() const { return MaxFuelFreeplay; }

  /// Hose water used: the bar does not drain.
  virtual void DrainWater(float amount);
  void SetWater(float Value);
  void SetMinWater();
  void ResetWater();
  /// The active vehicle's water capacity, 0.5 without one.
  float GetMaxAcceleration() const;

  /// Pauses and opens the out-of-fuel screen.
  void ShowRefuelScreen();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  /// The empty-tank check may run: in play, nothing else on screen, no job running.
  bool MayCheckTank() const;
};
