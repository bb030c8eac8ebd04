/*
 * Builds the two camera pieces: a manager holding a hidden full-screen tint, and a small trigger
 * sphere on the main camera that can meet water volumes. The two functions are independent, but
 * the second finds the camera by its tag and so has to run after the camera is made.
 */
#include "game/content/CameraContent.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "game/controls/CameraManager.h"

namespace content {

CameraManager* BuildCameraManager(engine::Scene& scene, engine::Transform* parent, engine::Transform* uiParent) {
  auto* manager = scene.CreateObject("CameraManager", parent)->AddComponent<CameraManager>();

  // A blue-green wash over the whole virtual screen, under every other panel.
  engine::SceneObject* overlay = scene.CreateObject("UnderwaterOverlay", uiParent);
  overlay->AddComponent<engine::UIPanel>()->SetDepth(-10);
  auto* wash = scene.CreateObject("Wash", overlay->transform())->AddComponent<engine::UISprite>();
  wash->SetSpriteName("white");
  wash->SetDimensions(1280, 720);
  wash->SetColor(engine::Color(0.05f, 0.3f, 0.4f, 0.55f));
  // Starts hidden; the manager receives the object itself, not the sprite, so switching it covers
  // panel and wash together.
  overlay->SetActive(false);
  manager->UnderwaterUIOverlay = overlay;
  return manager;
}

void FitMainCameraWaterTrigger(engine::Scene& scene) {
  engine::SceneObject* eye = scene.FindWithTag("MainCamera");
  if (!eye) {
    engine::Log::Warning("content", "no main camera, no water trigger fitted");
    return;
  }
  // The handler marks a camera already fitted, so a second call adds no second sphere or body.
  if (eye->GetComponent<WaterDetectionHandler>()) return;
  eye->AddComponent<WaterDetectionHandler>();
  // Triggers report only to bodies; a kinematic one follows the camera wherever it is placed.
  auto* sphere = eye->AddComponent<engine::SphereCollider>();
  sphere->SetRadius(0.2f);
  // As a trigger the sphere reports overlaps without pushing against anything.
  sphere->SetIsTrigger(true);
  auto* body = eye->AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
}

}  // namespace content
