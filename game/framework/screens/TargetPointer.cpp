/*
 * Projects this object's position through the main camera each frame and either hides all five
 * widgets or hands the centred screen point to Place. Place scales that point to a 1280 × 720
 * layout, so positions do not depend on the real resolution.
 */
#include "game/framework/screens/TargetPointer.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "game/controls/CameraManager.h"

namespace {
constexpr float kWidth = 1280;
constexpr float kHeight = 720;

void PlaceAt(engine::SceneObject* o, float x, float y) {
  if (!o) return;
  o->transform()->SetLocalPosition({x, y, 0});
  TargetPointer::checkSet(o, true);
}
}  // namespace

void TargetPointer::checkSet(engine::SceneObject* go, bool inState) {
  if (go && go->activeSelf() != inState) go->SetActive(inState);
}

engine::Camera* TargetPointer::MainCamera() {
  CameraManager* cameras = CameraManager::Instance.get();
  return cameras ? cameras->MainCamera.get() : nullptr;
}

void TargetPointer::HideAll() {
  for (auto* o : {targetObject.get(), lineDots1.get(), lineDots2.get(), lineDots3.get(), snipey.get()}) checkSet(o, false);
}

void TargetPointer::Update() {
  engine::Camera* camera = MainCamera();
  const int w = engine::Screen::width(), h = engine::Screen::height();
  if (!camera || w <= 0 || h <= 0) {
    HideAll();
    return;
  }
  engine::Vector3 p = camera->WorldToScreenPoint(transform()->position());
  // Centred fractions: pixel 1440 of 1920 gives 0.25, which Place turns into x = 320.
  float nx = p.x / static_cast<float>(w) - 0.5f;
  float ny = p.y / static_cast<float>(h) - 0.5f;
  // A negative z lies behind the camera, where the projected point would mislead.
  if (p.z < 0 || nx < -0.4f || nx > 0.4f || !doDraw) {
    HideAll();
    return;
  }
  Place(nx, ny);
}

void TargetPointer::Place(float nx, float ny) {
  PlaceAt(snipey.get(), nx * kWidth, ny * kHeight < 0.35f ? ny * kHeight : 2 * kHeight);

  // The pointer stays centred and takes only its height from the target: ny = -0.1 becomes -0.38,
  // so y = -273.6.
  float v = ny;
  if (v >= 0)
    v = 0.25f;
  else if (v > -0.38f)
    v = -0.38f;
  else if (v < -0.48f)
    v = -0.48f;
  const engine::Vector3 from(0, v * kHeight, 0);
  PlaceAt(targetObject.get(), from.x, from.y);

  float dx = nx < -0.5f ? -kWidth / 2 : std::min(nx, 0.5f) * kWidth;
  float dy = ny < -0.5f ? -kHeight / 2 : std::min(ny, 0.5f) * kHeight;
  const engine::Vector3 to(dx, dy, 0);
  engine::SceneObject* dots[] = {lineDots1.get(), lineDots2.get(), lineDots3.get()};
  // Dots sit at 25, 50 and 75 percent of the way: towards x = 256 they get 64, 128 and 192.
  for (int i = 0; i < 3; ++i) {
    engine::Vector3 at = from + (to - from) * (0.25f * static_cast<float>(i + 1));
    PlaceAt(dots[i], at.x, at.y);
  }
}
