#pragma once
// VehicleFlicker: the menu's two vehicle icons pulsing in turn, each stepping two icons on
// through the list every time it fades out.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "game/framework/MonoBase.h"

namespace engine {
class UISprite;
}

class VehicleFlicker : public MonoBase {
  ENGINE_COMPONENT(VehicleFlicker)

 public:
  /// Vehicle icon sprite names of the atlas.
  std::vector<std::string> iconNames;
  engine::Ref<engine::UISprite> spriteA, spriteB;
  float counter = 0;
  bool state = true;  // rising
  float counterB = 1;
  bool stateB = false;
  float speed = 1.1f;  // per second, game time
  engine::AnimationCurve scaleCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  engine::AnimationCurve alphaCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  engine::AnimationCurve scaleOutCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  engine::AnimationCurve alphaOutCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);

  VehicleFlicker() = default;

  /// The icon two places after `current` (wrapping); a name not in the list gives the second.
  std::string NextIcon(const std::string& current) const;

 protected:
  void Update() override;

 private:
  void Step(engine::UISprite* sprite, float& count, bool& rising);
};
