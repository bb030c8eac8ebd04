/*
 * Fills the two records from their scene objects: a car's parts are stored as the caller hands
 * them over, while a spark looks up its own particle system and stops it.
 */
#include "game/world/VehicleTrafficData.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/world/AICarHandler.h"

VehicleTrafficData::VehicleTrafficData(engine::SceneObject* InVehicleObj,
                                       std::vector<engine::Ref<engine::Transform>> InWheels,
                                       engine::AudioSource* InHornAudio, engine::Rigidbody* InRigidbody,
                                       AICarHandler* InCarHandler)
    : VehicleObj(InVehicleObj), VehicleRigidbody(InRigidbody), Wheels(std::move(InWheels)), HornAudio(InHornAudio),
      CarHandler(InCarHandler), IsOnRoad(true) {}

SparkData::SparkData(engine::SceneObject* InObj) : Obj(InObj) {
  // A null object leaves both references empty, so a pooled entry can exist without an effect.
  if (!InObj) return;
  Particle = InObj->GetComponent<engine::ParticleSystem>();
  if (engine::ParticleSystem* p = Particle.get()) p->Stop(true);
}
