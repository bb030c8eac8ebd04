#pragma once
// CameraManager: the main camera's modes and driving angles. Declared with the members the
// framework calls; the follow rig comes with the camera's own work.

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "game/framework/MonoBase.h"

class CameraManager : public MonoBase {
  ENGINE_COMPONENT(CameraManager)

 public:
  enum class CameraMode { Menu = 0, Cutscene = 1, IngameDriving = 2, IngameWalking = 3 };

  static engine::Ref<CameraManager> Instance;

  CameraMode CurrentCameraMode = CameraMode::Menu;
  /// The stored driving angle, 0 to 4.
  int CameraAngle = 0;

  CameraManager() = default;

  // Virtual so tests can record the calls.
  /// Sets the mode. Only the mode is kept so far.
  virtual void SetCameraMode(CameraMode RequestedMode) { CurrentCameraMode = RequestedMode; }
  /// Applies the stored angle. Not built yet: does nothing.
  virtual void SetCameraAngle(int /*AngleID*/, bool /*IsUserSet*/) {}
  /// Places the driving camera at once. Not built yet: does nothing.
  virtual void SetInitialCamera(engine::Transform* /*VehicleTransform*/) {}
  /// Puts the camera back at its menu pose. Not built yet: does nothing.
  virtual void ReturnToInitialMenuPosition() {}
  /// Next driving angle as a player choice. Not built yet: does nothing.
  virtual void NextCameraAngle() {}
  /// Moves the camera by a world offset. Not built yet: does nothing.
  virtual void SeamlessTeleport(const engine::Vector3& /*Movement*/) {}

 protected:
  void Awake() override {
    if (!Instance) Instance = this;
  }
};

inline engine::Ref<CameraManager> CameraManager::Instance;
