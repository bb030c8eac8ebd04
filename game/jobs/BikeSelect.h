#pragma once
// BikeSelect: the garage screen. It shows the player's totals and a card for the vehicle the
// garage has selected: top speed, water capacity, mileage and what it takes to ride it (ready,
// a price to buy it with, or the miles or jobs it still needs).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
class UILabel;
class UIWidget;
}  // namespace engine

/// The card's widgets.
struct BikeSelection {
  engine::Ref<engine::UILabel> priceLabel;
  engine::Ref<engine::UILabel> playLabel;
  engine::Ref<engine::SceneObject> lockContainer_AllVehicles;
  engine::Ref<engine::SceneObject> lockContainer_Cars;
  engine::Ref<engine::SceneObject> UnlockOverlay;
  engine::Ref<engine::UILabel> TopSpeedValue;
  engine::Ref<engine::UILabel> WaterCapacityValue;
  engine::Ref<engine::UILabel> MileageValue;
  /// Right anchors show the values.
  engine::Ref<engine::UIWidget> TopSpeedInnerBar;
  engine::Ref<engine::UIWidget> WaterCapacityInnerBar;
  engine::Ref<engine::SceneObject> BackgroundCar;  // not read by the game
};

class BikeSelect : public MonoBase {
  ENGINE_COMPONENT(BikeSelect)

 public:
  /// mph per m/s: the controller's top speed is in m/s, the card's in mph.
  static constexpr float kMph = 2.23694f;
  /// The top speed that fills the card's bar, mph.
  static constexpr float kTopSpeedBarMax = 150;

  /// The first created.
  static engine::Ref<BikeSelect> self;

  BikeSelection singleSelection;
  engine::Ref<engine::UILabel> MilesDrivenLabel;
  /// The vehicle the card shows; -1 until the first redraw.
  int lastCarId = -1;

  BikeSelect() = default;

  /// Redraws the totals and the card. Virtual so tests can record it.
  virtual void UpdateScreen();
  /// The vehicle has a cash price, the cash covers it and it is not bought yet.
  static bool notBoughtButCanBuy(int i);
  /// The top speed the card shows for roster entry `i`, mph.
  static float CardTopSpeed(int i);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void UpdateCard(int id);
  void ShowStatus(int id);
};
