#pragma once
// The camera rig: the camera manager with its underwater overlay, and the water trigger fitted
// to the main camera.

namespace engine {
class Scene;
class Transform;
}  // namespace engine
class CameraManager;

namespace content {

/// The camera manager under `parent` and its underwater overlay under `uiParent` (hidden). The
/// manager takes the object tagged "MainCamera" as its camera when the scene is built.
CameraManager* BuildCameraManager(engine::Scene& scene, engine::Transform* parent, engine::Transform* uiParent);

/// Gives the camera tagged "MainCamera" its water trigger (a small trigger sphere on a kinematic
/// body). Call it once the main camera exists, within the same scene build; a scene without a
/// main camera is logged and left alone.
void FitMainCameraWaterTrigger(engine::Scene& scene);

}  // namespace content
