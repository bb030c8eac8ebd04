/*
 * Converts points between world, viewport and screen space for a perspective camera, and keeps the
 * camera listed in the RenderWorld while it is enabled. The viewport is the middle step: world
 * points are turned into camera space and divided by depth to reach it, and the screen functions
 * only add the rect's offset and size in pixels. The opposite direction runs the same steps
 * backwards, and rays are built from two such unprojected points. Nothing is cached, so changes to
 * the transform, rect or screen size count from the next call.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {

float TanHalf(float fovDeg) {
  // A field of view that is not finite falls back to 60 degrees, and the upper limit stays below
  // 180, where the tangent of the half angle grows without bound.
  float fov = std::clamp(std::isfinite(fovDeg) ? fovDeg : 60.0f, 1e-5f, 179.0f);
  return std::tan(fov * 0.5f * Mathf::Deg2Rad);
}

// Distances this close to the camera plane are pushed off it, so projection stays finite.
float SafeDepth(float z) {
  constexpr float kMin = 1e-6f;
  if (std::fabs(z) >= kMin) return z;
  return z < 0 ? -kMin : kMin;
}

}  // namespace

void Camera::OnEnable() { RenderWorld::Of(runtime()).Register(this); }

void Camera::OnDisable() {
  if (auto* world = RenderWorld::Current()) world->Unregister(this);
}

Camera* Camera::main() {
  auto* world = RenderWorld::Current();
  if (!world) return nullptr;
  for (Camera* c : world->cameras())
    if (c->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  auto* world = RenderWorld::Current();
  return world ? world->cameras() : std::vector<Camera*>{};
}

float Camera::pixelWidth() const { return rect.width * static_cast<float>(Screen::width()); }
float Camera::pixelHeight() const { return rect.height * static_cast<float>(Screen::height()); }

float Camera::aspect() const {
  float h = pixelHeight();
  return h > 0 ? pixelWidth() / h : 1.0f;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Transform* t = transform();
  // With a 90 degree view, an aspect of 1 and a local point (1, 0, 2), ndcX is 1 / (2 * 1) = 0.5,
  // which gives a viewport x of 0.75. The returned z is the unadjusted depth, so points behind the
  // camera can be told by its sign.
  Vector3 local = Quaternion::Inverse(t->rotation()) * (world - t->position());
  const float z = SafeDepth(local.z);
  const float tanHalf = TanHalf(fieldOfView);
  const float ndcX = local.x / (z * tanHalf * aspect());
  const float ndcY = local.y / (z * tanHalf);
  return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const Transform* t = transform();
  const float tanHalf = TanHalf(fieldOfView);
  const float z = viewport.z;
  // The offset from the axis grows with z, so at z = 0 every viewport point lands on the camera
  // itself.
  Vector3 local{(viewport.x * 2 - 1) * tanHalf * aspect() * z, (viewport.y * 2 - 1) * tanHalf * z, z};
  return t->position() + t->rotation() * local;
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return {rect.x * w + v.x * pixelWidth(), rect.y * h + v.y * pixelHeight(), v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float pw = pixelWidth(), ph = pixelHeight();
  // A rect without width or height gives 0 on that axis instead of dividing by zero.
  return {pw > 0 ? (s.x - rect.x * w) / pw : 0, ph > 0 ? (s.y - rect.y * h) / ph : 0, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  // Two points on the same line of sight, 1 m apart in depth, give the direction; the z passed in
  // plays no part.
  Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  Vector3 farPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1});
  return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  // The scale is left at one so that a scaled object does not stretch camera space.
  return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

bool Camera::WithinCullDistance(Vector3 world, int layer) const {
  float limit = farClipPlane;
  // A layer outside 0 to 31 has no entry and is held to the far plane alone.
  if (layer >= 0 && layer < 32 && layerCullDistances[static_cast<size_t>(layer)] > 0)
    limit = std::min(limit, layerCullDistances[static_cast<size_t>(layer)]);
  const Transform* t = transform();
  Vector3 offset = world - t->position();
  float distance = layerCullSpherical ? offset.magnitude() : Vector3::Dot(offset, t->forward());
  return distance <= limit;
}

}  // namespace engine
