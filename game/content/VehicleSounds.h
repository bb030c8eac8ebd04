#pragma once
// The player vehicles' own sounds, synthesised until recorded clips exist: engine, turbo,
// transmission, skid, off-road, drags, wind and the one-shots (impacts, scratch, turbo dump).
// Loops last whole periods of their tones, so they repeat without a click.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine
namespace Tandrel {
class VehicleAudio;
}

namespace content {

/// The clips one roster build shares between its vehicles.
struct VehicleSoundClips {
  engine::AudioClipPtr carEngine, bikeEngine, turbo, transmission, skid, offroad, hardDrag, softDrag, wind;
  engine::AudioClipPtr hardImpact, softImpact, scratch, turboDump;
};

/// Synthesises every clip.
std::shared_ptr<const VehicleSoundClips> MakeVehicleSoundClips();

/// Gives `audio` (on `root`) its looping sources on children of `root`, through `mixer`, and its
/// one-shot clips; a bike gets the higher, thinner engine and no turbo.
void AddVehicleSounds(engine::Scene& scene, engine::SceneObject& root, Tandrel::VehicleAudio& audio,
                      const VehicleSoundClips& clips, const engine::AudioMixerPtr& mixer, bool bike);

}  // namespace content
