#pragma once
// PedSounds: passenger and pedestrian voices. Declared for the behaviour base's shortcut; the
// voices are not built yet (PedSounds.cpp).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

/// The kinds of voice line.
enum class SOUNDTYPE { GREET = 0, LETSGO = 1, OUCH = 2, THANKS = 3, WOO = 4, FAIL = 5, POLICE = 6 };

class PedSounds : public engine::Behaviour {
  ENGINE_COMPONENT(PedSounds)

 public:
  static engine::Ref<PedSounds> Instance;
  PedSounds() = default;

  /// Plays a voice line of `inSound` at the speaker. Not built yet: plays nothing; virtual so
  /// tests can record it.
  virtual void PlayClip(engine::Transform* sourceTransform, SOUNDTYPE inSound, bool isFemale);

 protected:
  // The last instance wins.
  void Awake() override;
};
