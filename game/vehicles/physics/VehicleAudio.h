#pragma once
// VehicleAudio: a player vehicle's sound (engine, tyres, drag, wind, impacts) and its three
// siren sources. Declared with the sources the vehicle manager plays; the engine, tyre, drag,
// wind and impact sounds are not built yet (VehicleAudio.cpp).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

namespace Tandrel {

class VehicleAudio : public engine::Behaviour {
  ENGINE_COMPONENT(VehicleAudio)

 public:
  /// Siren sources; a vehicle without StingerSiren has no siren.
  engine::Ref<engine::AudioSource> StingerSiren;
  engine::Ref<engine::AudioSource> WailSiren;
  engine::Ref<engine::AudioSource> YelpSiren;

  VehicleAudio() = default;
};

}  // namespace Tandrel
