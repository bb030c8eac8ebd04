#pragma once
// SuperFuntimeFadeScript: the full-screen fade to black and back, in game time.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class UIWidget;
}

class SuperFuntimeFadeScript : public engine::Behaviour {
  ENGINE_COMPONENT(SuperFuntimeFadeScript)

 public:
  static constexpr int STATE_NOTHING = 0;
  static constexpr int STATE_FADEIN = 1;
  static constexpr int STATE_FADED = 2;
  static constexpr int STATE_FADEOUT = 3;
  /// A fade that is not flipped runs this many times slower.
  static constexpr float kSlowFactor = 2.6f;

  /// Published every frame.
  static engine::Ref<SuperFuntimeFadeScript> Instance;

  /// The full-screen sprite.
  engine::Ref<engine::UIWidget> targetSprite;
  float fadeInSpeed = 1;  // per second
  int state = STATE_NOTHING;

  SuperFuntimeFadeScript() = default;

  /// Fades to opaque: in 1 s at the default speed when flipped, else in 2.6 s.
  void startFadeIn(bool inFlippedMode);
  /// Fades back to clear at the rate of the last fade in, then hides the sprite.
  void startFadeOut();

 protected:
  void Update() override;

 private:
  float Rate() const { return flippedMode ? fadeInSpeed : fadeInSpeed / kSlowFactor; }
  void ShowSprite(float alpha);

  float countyBit = 0;
  bool flippedMode = false;
};

inline engine::Ref<SuperFuntimeFadeScript> SuperFuntimeFadeScript::Instance;
