#pragma once
// TargetPointer: the HUD pointer towards the job target. Its own object sits at the target's
// world position; each frame it is projected to the main camera's screen and the pointer, three
// dots towards the target and a marker over it are placed in the virtual screen.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

class TargetPointer : public engine::Behaviour {
  ENGINE_COMPONENT(TargetPointer)

 public:
  /// Published at start.
  static engine::Ref<TargetPointer> Instance;

  engine::Ref<engine::SceneObject> targetObject;  // the pointer
  engine::Ref<engine::SceneObject> lineDots1, lineDots2, lineDots3;
  engine::Ref<engine::SceneObject> snipey;  // the marker over the target
  /// Set by the job manager while a target is to be shown.
  bool doDraw = false;

  TargetPointer() = default;

  /// Sets the active state of `go` only when it differs.
  static void checkSet(engine::SceneObject* go, bool inState);

  /// Places the widgets for a target at normalised screen point (nx, ny), -0.5..0.5 from the centre.
  void Place(float nx, float ny);

 protected:
  void Start() override { Instance = this; }
  void Update() override;

 private:
  void HideAll();
  static engine::Camera* MainCamera();
};

inline engine::Ref<TargetPointer> TargetPointer::Instance;
