/*
 * Runs two independent fades through the same Step, each with its own counter and direction. They
 * start at opposite ends, so one icon grows while the other shrinks. The icon name changes at the
 * bottom of a fade, where the default curves give zero alpha and scale, so the swap is not seen.
 */
#include "game/framework/screens/VehicleFlicker.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/math/Vector3.h"
#include "engine/ui/UISprite.h"

std::string VehicleFlicker::NextIcon(const std::string& current) const {
  if (iconNames.empty()) return current;
  auto it = std::find(iconNames.begin(), iconNames.end(), current);
  // A name not in the list counts as index -1, so two on is the second icon.
  int index = it == iconNames.end() ? -1 : static_cast<int>(it - iconNames.begin());
  int n = static_cast<int>(iconNames.size());
  // With five icons, index 4 becomes 6 % 5 = 1.
  return iconNames[((index + 2) % n + n) % n];
}

void VehicleFlicker::Update() {
  Step(spriteA.get(), counter, state);
  Step(spriteB.get(), counterB, stateB);
}

void VehicleFlicker::Step(engine::UISprite* sprite, float& count, bool& rising) {
  float d = engine::Time::deltaTime() * speed;
  count += rising ? d : -d;
  // The direction flips before the curves are read, so this frame already uses the other pair.
  if (count > 1) {
    count = 1;
    rising = !rising;
  } else if (count < 0) {
    count = 0;
    rising = !rising;
    if (sprite) sprite->SetSpriteName(NextIcon(sprite->spriteName()));
  }
  if (!sprite) return;
  float alpha = rising ? alphaCurve.Evaluate(count) : alphaOutCurve.Evaluate(count);
  float scale = rising ? scaleCurve.Evaluate(count) : scaleOutCurve.Evaluate(count);
  sprite->SetAlpha(alpha);
  sprite->transform()->SetLocalScale(engine::Vector3(scale, scale, scale));
}
