#pragma once
// A perspective camera looking along its transform's +z axis. Screen points are in pixels with
// the origin at the bottom left; viewport points run from 0 to 1 over the camera's rect; the z of
// both is the distance in metres in front of the camera.

#include <array>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"

namespace engine {

class Camera : public Behaviour {
  ENGINE_COMPONENT(Camera)

 public:
  Camera() = default;

  float fieldOfView = 60;        // vertical, degrees
  float nearClipPlane = 0.3f;    // m
  float farClipPlane = 1000;     // m
  Rect rect{0, 0, 1, 1};         // part of the screen drawn to, in viewport units
  float depth = 0;               // cameras draw in increasing depth
  int cullingMask = -1;          // layers drawn
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  /// Per layer: objects farther than this are not drawn; 0 means the far plane.
  std::array<float, 32> layerCullDistances{};
  /// Cull distances measured as straight distance (true) or along the view axis (false).
  bool layerCullSpherical = false;

  /// The first enabled camera tagged "MainCamera", or null.
  static Camera* main();
  /// Every enabled camera.
  static std::vector<Camera*> allCameras();

  /// Pixel size of the camera's part of the screen.
  float pixelWidth() const;
  float pixelHeight() const;
  float aspect() const;

  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  /// The ray from the camera through a screen point (z ignored), starting on the near plane.
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;

  /// World to camera space (camera at the origin, looking along +z).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  /// Whether something at `world` on `layer` lies within that layer's cull distance.
  bool WithinCullDistance(Vector3 world, int layer) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
