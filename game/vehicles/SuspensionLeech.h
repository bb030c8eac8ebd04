#pragma once
// SuspensionLeech: runs a vehicle's physics controller and reshapes its wheel springs. At its
// first physics step it switches the controller off, so the controller's own callbacks stop, and
// from then on calls PublicFixedUpdate every physics step and PublicUpdate every frame. After
// each controller step the springs are set from each wheel's load and compression through
// springCurve (every second step on low quality).

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"

namespace Tandrel {
class VehicleController;
}

class SuspensionLeech : public engine::Behaviour {
  ENGINE_COMPONENT(SuspensionLeech)

 public:
  bool debugValues = false;  // log the shaping values of every wheel
  /// Spring at least the load over the travel, rest point from the load.
  bool useOriginalSuspensionFormula = false;
  float springPreMul = 0.5f;
  float springPostMul = 0.5f;
  float dampingPreMul = 1.24f;
  float dampingPostMul = 1.24f;
  float targetPositionAdjust = 0;  // taken off the computed rest point
  /// Spring factor over the compression difference (compression - rest point).
  engine::AnimationCurve springCurve;
  /// Damping factor over the same difference (only logged).
  engine::AnimationCurve dampCurvel;

  // Recorded once, per wheel.
  std::vector<float> originalSpringValues;
  std::vector<float> originalDampingValues;
  std::vector<float> originalTargetPositions;
  bool hasDisabledVehicleController = false;
  bool gotInitialArrayValues = false;
  /// Alternates on low quality: the springs are shaped when it is set.
  bool pie = false;

  SuspensionLeech() = default;

 protected:
  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  Tandrel::VehicleController* Controller();
  void RecordInitialValues();
  void ShapeSprings();

  // Runtime state
  engine::Ref<Tandrel::VehicleController> m_controller;
};
