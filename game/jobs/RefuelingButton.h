#pragma once
// RefuelingButton: the older timed refuel button. Shown, it counts five real seconds with a
// meter and "Refueling..." dots, then reads "Continue >"; pressed once ready it fills the tank
// (or the water bar), resumes play and shows an interstitial half a second later.

#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "game/framework/MonoBase.h"

namespace engine {
class UILabel;
class UISprite;
class UIWidget;
}  // namespace engine

class RefuelingButton : public MonoBase {
  ENGINE_COMPONENT(RefuelingButton)

 public:
  enum class Type { Fuel = 0, Water = 1 };
  static constexpr float kDotStep = 0.2f;  // s between label updates

  /// The last one created.
  static engine::Ref<RefuelingButton> Instance;

  // --- Scene data -----------------------------------------------------------------------------
  engine::Ref<engine::UILabel> FuelingLabel;
  engine::Ref<engine::UISprite> FuelingSprite;
  engine::Color LabelWaitColor = engine::Color::white;
  engine::Color LabelReadyColor{0.2f, 1, 0.2f, 1};
  float TotalReadyTime = 5;  // s, real time
  /// Its right anchor shows how far the wait has come.
  engine::Ref<engine::UIWidget> RefuelMeter;
  Type SelectedType = Type::Fuel;

  // --- Runtime state --------------------------------------------------------------------------
  float RemainingReadyTime = 5;  // s
  int CurWaitDots = 0;
  float TimeSinceLastLabelUpdate = 0;  // s

  RefuelingButton() = default;

  bool isReady() const { return RemainingReadyTime <= 0; }

  /// Refuels once the button is ready. Virtual so tests can record it.
  virtual void RefuelButtonClick();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  std::string WaitWord() const;
  std::string WaitSprite() const;
  void ShowWaiting();
  void ShowReady();
  void SetMeter(float fraction);
  void FillTank();
};
