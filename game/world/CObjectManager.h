#pragma once
// CObjectManager: the world grid that switches world objects on around the camera. Declared
// with the members the quality switch calls; the grid comes with its own work.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class CObjectManager : public engine::Behaviour {
  ENGINE_COMPONENT(CObjectManager)

 public:
  static engine::Ref<CObjectManager> Instance;
  /// Fences already removed in this run.
  inline static bool deletedFenceColliders = false;

  CObjectManager() = default;

  /// Removes the knock-down fences from the cells, once per run. Not built yet: only marks the
  /// removal as done.
  static void DeleteFenceColliders() { deletedFenceColliders = true; }

 protected:
  void Awake() override {
    if (!Instance) Instance = this;
  }
};

inline engine::Ref<CObjectManager> CObjectManager::Instance;
