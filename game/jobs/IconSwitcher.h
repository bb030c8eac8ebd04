#pragma once
// IconSwitcher: swaps HUD icons between car, motorbike and flight for the active vehicle. On
// the garage button (isForCarSelect) the icon shows the vehicle, or the wings while flying
// outside the garage; elsewhere it shows what the flight button would switch to.

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
}

class IconSwitcher : public MonoBase {
  ENGINE_COMPONENT(IconSwitcher)

 public:
  bool isForCarSelect = false;
  engine::Ref<engine::SceneObject> iconCar;
  /// May be missing.
  engine::Ref<engine::SceneObject> iconFlying;
  engine::Ref<engine::SceneObject> icon_Bike;

  IconSwitcher() = default;

 protected:
  void Update() override;
};
