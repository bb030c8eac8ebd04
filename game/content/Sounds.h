#pragma once
// The game's 27 interface and event sounds, synthesised until recorded clips exist: one child
// object per SoundManager::SoundList entry, each with a 2D audio source routed through the
// master mixer.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "game/framework/feedback/SoundManager.h"

namespace engine {
class Scene;
}

namespace content {

/// The clip of one sound.
engine::AudioClipPtr SynthesiseSound(SoundManager::SoundList sound);

/// Fills `manager`'s source list and mixer: a child of its object per sound (named after the
/// entry), not playing on awake. Call from a scene builder, before the manager wakes.
void BuildSounds(engine::Scene& scene, SoundManager& manager, const engine::AudioMixerPtr& mixer);

}  // namespace content
