#pragma once
// DisableInMission: swaps scene objects between job and free play: one set shows while a job
// runs, the other while none does. With no job objects listed it does nothing at all.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

class DisableInMission : public engine::Behaviour {
  ENGINE_COMPONENT(DisableInMission)

 public:
  std::vector<engine::Ref<engine::SceneObject>> objectsInMission;
  std::vector<engine::Ref<engine::SceneObject>> objectsOutsideMission;

  DisableInMission() = default;

 protected:
  void Update() override;
};
