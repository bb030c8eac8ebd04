/*
 * Plays one voice line at a time through a single shared source. PlayClip() has GetSource() draw
 * from the list that Clips() selects, moves the source to the speaker, remembers the clip and
 * starts it. That remembered clip is what the next draw tries to avoid, whatever kind or gender it
 * came from.
 */
#include "game/jobs/PedSounds.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

engine::Ref<PedSounds> PedSounds::Instance;

namespace {
constexpr int kMaxDraws = 5;
}

void PedSounds::Awake() { Instance = this; }

const std::vector<engine::AudioClipPtr>& PedSounds::Clips(SOUNDTYPE inSound, bool isFemale) const {
  switch (inSound) {
    case SOUNDTYPE::GREET: return isFemale ? clips_female_greet : clips_male_greet;
    case SOUNDTYPE::LETSGO: return isFemale ? clips_female_letsgo : clips_male_letsgo;
    case SOUNDTYPE::OUCH: return isFemale ? clips_female_ouch : clips_male_ouch;
    case SOUNDTYPE::THANKS: return isFemale ? clips_female_thanks : clips_male_thanks;
    case SOUNDTYPE::WOO: return isFemale ? clips_female_woo : clips_male_woo;
    case SOUNDTYPE::FAIL: return isFemale ? clips_female_fail : clips_male_fail;
    // Leaves the switch for the return below, which also gives a value outside the enum a valid
    // list.
    case SOUNDTYPE::POLICE: break;
  }
  return isFemale ? clips_female_police : clips_male_police;
}

std::vector<engine::AudioClipPtr>& PedSounds::Clips(SOUNDTYPE inSound, bool isFemale) {
  // Shares the const overload's selection; casting const away is sound because this overload is
  // only called on a non-const object.
  return const_cast<std::vector<engine::AudioClipPtr>&>(static_cast<const PedSounds&>(*this).Clips(inSound, isFemale));
}

engine::AudioClipPtr PedSounds::GetSource(SOUNDTYPE inSound, bool isFemale) {
  const std::vector<engine::AudioClipPtr>& clips = Clips(inSound, isFemale);
  if (clips.empty()) return nullptr;
  const int count = static_cast<int>(clips.size());
  engine::AudioClipPtr clip = clips[static_cast<std::size_t>(engine::Random::Range(0, count))];
  // The first draw counts, so at most four more follow. A lone clip repeats after five draws; with
  // two clips and even odds a repeat has a chance of 1 in 32. An empty entry ends the loop and
  // plays nothing.
  for (int draw = 1; draw < kMaxDraws && clip && clip == lastSourcePlayed; ++draw)
    clip = clips[static_cast<std::size_t>(engine::Random::Range(0, count))];
  return clip;
}

void PedSounds::PlayClip(engine::Transform* sourceTransform, SOUNDTYPE inSound, bool isFemale) {
  engine::AudioClipPtr clip = GetSource(inSound, isFemale);
  engine::AudioSource* source = mySource.get();
  if (!clip || !source) return;
  if (source->clip != clip) source->clip = clip;
  if (sourceTransform) source->transform()->SetPosition(sourceTransform->position());
  lastSourcePlayed = clip;
  source->Play();
}
