#pragma once
// PedSounds: the voices of passengers and pedestrians. One audio source on its own object plays
// a line of the asked kind and gender, drawn from that kind's clips, at the speaker's position.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

/// The kinds of voice line.
enum class SOUNDTYPE { GREET = 0, LETSGO = 1, OUCH = 2, THANKS = 3, WOO = 4, FAIL = 5, POLICE = 6 };

class PedSounds : public engine::Behaviour {
  ENGINE_COMPONENT(PedSounds)

 public:
  /// The last instance created.
  static engine::Ref<PedSounds> Instance;

  // --- Scene data -----------------------------------------------------------------------------
  /// The voice, on an object of its own that moves to whoever speaks.
  engine::Ref<engine::AudioSource> mySource;
  std::vector<engine::AudioClipPtr> clips_female_greet, clips_male_greet;
  std::vector<engine::AudioClipPtr> clips_female_letsgo, clips_male_letsgo;
  std::vector<engine::AudioClipPtr> clips_female_ouch, clips_male_ouch;
  std::vector<engine::AudioClipPtr> clips_female_thanks, clips_male_thanks;
  std::vector<engine::AudioClipPtr> clips_female_woo, clips_male_woo;
  std::vector<engine::AudioClipPtr> clips_female_fail, clips_male_fail;
  std::vector<engine::AudioClipPtr> clips_female_police, clips_male_police;

  // --- Runtime state --------------------------------------------------------------------------
  engine::AudioClipPtr lastSourcePlayed;

  PedSounds() = default;

  /// Plays a line of `inSound` at `sourceTransform` (the voice stays where it is when null).
  /// Nothing plays when the kind has no clip. Virtual so tests can record the lines.
  virtual void PlayClip(engine::Transform* sourceTransform, SOUNDTYPE inSound, bool isFemale);
  /// A clip of the kind, not the last one played when another can be drawn within five draws;
  /// null when the kind has none.
  engine::AudioClipPtr GetSource(SOUNDTYPE inSound, bool isFemale);
  /// The clips of one kind and gender.
  const std::vector<engine::AudioClipPtr>& Clips(SOUNDTYPE inSound, bool isFemale) const;
  std::vector<engine::AudioClipPtr>& Clips(SOUNDTYPE inSound, bool isFemale);

 protected:
  // The last instance wins.
  void Awake() override;
};
