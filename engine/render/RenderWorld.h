#pragma once
// What the renderer of one Runtime draws from: the screen size, the graphics tier, the enabled
// cameras and particle systems. It also steps the particle systems after LateUpdate. The GL
// renderer (added later as a system of its own) reads this; nothing here touches GL.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"

namespace engine {

class Camera;
class Collider;
class ParticleSystem;
class SceneObject;

/// What a particle hit, as the world-collision query reports it.
struct ParticleWorldHit {
  Vector3 point;
  Vector3 normal;
  SceneObject* object = nullptr;
  Collider* collider = nullptr;
};

class RenderWorld : public RuntimeSystem {
 public:
  /// Answers whether the segment from `from` to `to` meets something on `layerMask`, nearest
  /// hit first. Installed at start-up by engine/worlds, which knows the physics world (render
  /// does not); without it particles collide only with their collision planes.
  using WorldQuery =
      std::function<bool(Vector3 from, Vector3 to, int layerMask, ParticleWorldHit& hit)>;

  RenderWorld();
  ~RenderWorld() override;

  /// The render world of `runtime`, added on first use.
  static RenderWorld& Of(Runtime& runtime);
  static RenderWorld* Current();

  int screenWidth = 1280;   // pixels
  int screenHeight = 720;   // pixels
  float screenDpi = 96;     // dots per inch of the display
  /// Part of the screen clear of notches and system bars, pixels from the bottom-left; unset
  /// means the whole screen.
  bool hasSafeArea = false;
  Rect safeArea;
  int graphicsTier = 2;     // 0 (lowest) to 2
  WorldQuery particleWorldQuery;
  /// Pull on particles with a gravity modifier of 1, m/s^2 (engine/worlds keeps it equal to the
  /// physics gravity).
  Vector3 gravity{0, -9.81f, 0};

  void Register(Camera* camera);
  void Unregister(Camera* camera);
  /// Enabled cameras in the order they were enabled.
  std::vector<Camera*> cameras() const;

  void Register(ParticleSystem* system);
  void Unregister(ParticleSystem* system);

  /// Steps every particle system by `dt` seconds of game time (`unscaledDt` for those on
  /// unscaled time). PostLateUpdate does this each frame.
  void StepParticles(float dt, float unscaledDt);

  // See: RuntimeSystem
  void PostLateUpdate(Runtime& runtime) override;
  void SceneUnloading(Runtime& runtime) override;

 private:
  std::vector<Ref<Camera>> m_cameras;
  std::vector<Ref<ParticleSystem>> m_particleSystems;
};

/// The size of the window or device screen in pixels; the program sets it.
class Screen {
 public:
  static int width();
  static int height();
  static void SetResolution(int width, int height);
  /// Dots per inch of the display (96 until the program reports it).
  static float dpi();
  /// Values of 0 or less, or not finite, are refused.
  static void SetDpi(float dpi);
  /// The safe area in pixels from the bottom-left; the whole screen until one is set.
  static Rect safeArea();
  static void SetSafeArea(const Rect& area);
  static void ClearSafeArea();
};

/// The graphics tier of the device: 0 is the lowest, 2 the highest.
class QualitySettings {
 public:
  static int graphicsTier();
  static void SetGraphicsTier(int tier);
};

}  // namespace engine
