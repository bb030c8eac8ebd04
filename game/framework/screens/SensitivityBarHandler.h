#pragma once
// SensitivityBarHandler: the pause screen's steering-sensitivity bar. The live sensitivity
// (10..30) maps to the bar (0..1) in two straight pieces that meet at 17 in the middle.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class UIScrollBar;
}

class SensitivityBarHandler : public engine::Behaviour {
  ENGINE_COMPONENT(SensitivityBarHandler)

 public:
  /// The first instance.
  static engine::Ref<SensitivityBarHandler> Instance;

  static constexpr float kMin = 10.0f;
  static constexpr float kMid = 17.0f;
  static constexpr float kMax = 30.0f;
  /// Sensitivity units per unit of controller steering, per frame.
  static constexpr float kControllerRate = 0.25f;

  /// The scroll bar on the same object, found at creation.
  engine::Ref<engine::UIScrollBar> SelfProgressBar;

  SensitivityBarHandler() = default;

  /// Stores the live sensitivity in the settings record and saves that record.
  void OnProgressBarFinished();
  /// Moves the bar by a controller's steering value.
  void ForceChangeProgressBar(float Delta) { UpdateProgressBar(Delta); }
  /// Sets the bar to the live value moved by Delta × 0.25, limited to 10..30, with notification.
  void UpdateProgressBar(float Delta);
  /// The bar's change handler: the live value follows the bar.
  void OnProgressBarChanged();

  static float ToBar(float sensitivity);
  static float FromBar(float value);

 protected:
  void Awake() override;
  void OnEnable() override { UpdateProgressBar(0); }
};

inline engine::Ref<SensitivityBarHandler> SensitivityBarHandler::Instance;
