#pragma once
// DropoffHandler: a drop-off marker holder. Nothing in the game calls it; scene events may.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

class DropoffHandler : public engine::Behaviour {
  ENGINE_COMPONENT(DropoffHandler)

 public:
  std::string DestinationName = "Something Street";
  engine::Ref<engine::SceneObject> DropOffMarker;

  DropoffHandler() = default;

  /// Marker and holder shown.
  void SpawnStuff();
  /// Both hidden.
  void cleanup();

 private:
  void Show(bool on);
};
