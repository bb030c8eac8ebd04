#pragma once
// What a roster vehicle shows of its knocks and its tyres: the body panels that dent, the
// shell's collision meshes, the loose parts that are pushed and twisted, the repair on the R
// key and on the pad's right-stick press, the tyre effects' widths, brake lights and, in the
// cars, a steering wheel that turns with the steering.

#include "engine/core/Behaviour.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace content {

/// The pad button that repairs the active vehicle (the right stick's press, in the desktop
/// backend's layout).
inline constexpr int kRepairPadButton = 8;

/// Repairs its vehicle when the pad's repair button goes down in play.
class RepairPadButton : public engine::Behaviour {
  ENGINE_COMPONENT(RepairPadButton)

 public:
  int button = kRepairPadButton;

 protected:
  void Update() override;
};

/// Fits the damage, tyre and light effects to a roster template built under `root` (its looks
/// under "Body" or "FakeBike", its shell as box colliders named "Shell...").
void FitVehicleEffects(engine::Scene& scene, engine::SceneObject* root);

}  // namespace content
