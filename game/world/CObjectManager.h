#pragma once
// CObjectManager: the world grid that switches world objects on around the camera. Declared
// with the members the quality switch calls; the grid is not built yet (CObjectManager.cpp).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

class CObjectManager : public engine::Behaviour {
  ENGINE_COMPONENT(CObjectManager)

 public:
  static engine::Ref<CObjectManager> Instance;
  /// Fences already removed in this run.
  static bool deletedFenceColliders;

  CObjectManager() = default;

  /// Removes the knock-down fences from the cells, once per run. Not built yet: only marks the
  /// removal as done.
  static void DeleteFenceColliders();
  /// Keeps the cells around a job site's camera on. Not built yet: does nothing.
  void addCamera(engine::Camera* inCam);
  /// Stops doing so. Not built yet: does nothing.
  void removeCamera(engine::Camera* inCam);

 protected:
  void Awake() override;
};
