#pragma once
// Puff: a pooled smoke puff that eases from its start scale to its target scale and then wobbles
// around it with shrinking swings before it goes back to the pool. Static helpers spawn puffs,
// a flying cone and a thrown car body from their templates.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "game/framework/quality/Poolable.h"

namespace engine {
class Renderer;
class SceneObject;
class Transform;
}  // namespace engine

class Puff : public Poolable {
  ENGINE_COMPONENT(Puff)

 public:
  bool m_doesScale = true;
  bool m_rough = true;          // swing towards the start scale first
  bool m_isSpinner = false;
  float m_targetScale = 0.98f;
  float m_startScale = 1;
  float m_puffTime = 20;        // s before the puff goes back in any case
  float m_Speed = 4;            // degrees per frame
  /// The car body's renderer (template data), given the thrown car's materials.
  engine::Ref<engine::Renderer> subObjectRenderer;

  // Runtime state
  float _initialDistance = 0;
  float _sign = 1;
  float _velo = 1;
  float _counter = 0;           // degrees
  bool _finished = false;
  bool _ticked = false;         // in the wobble phase
  float _outScale = 1;
  float _endTime = 0;           // game seconds

  Puff() = default;

  void resetPoolable() override;
  /// Restarts the puff; the position is not used.
  void doPuff(const engine::Vector3& inPos);

  /// One puff from "puff_source" at a position, under the game manager's object and then, when
  /// given, under `parentAfter`.
  static engine::SceneObject* makePuff(const engine::Vector3& inPos, engine::Transform* parentAfter = nullptr);
  /// Four puffs around the position, `scaleModifier` times a random offset apart (`red` selects
  /// nothing).
  static void makeManyPuffs(const engine::Vector3& inPos, bool red, float scaleModifier);
  /// Eight puffs around the position (the rotation is not used).
  static void makePuffBus(const engine::Vector3& inPos, const engine::Vector3& inRotation);
  /// One wide spinning puff at the position facing the given direction.
  static engine::SceneObject* makePuffWide(const engine::Vector3& inPos, const engine::Vector3& inForwardVector);
  /// A flying cone from that position with that velocity (m per frame) and spin (degrees per frame).
  static engine::SceneObject* makeCone(const engine::Vector3& inPos, const engine::Vector3& inDirection,
                                       const engine::Vector3& inRotation);
  /// A thrown car body with those materials, velocity (m/s) and angular velocity (rad/s).
  static engine::SceneObject* makeCar(const engine::Vector3& inPos, const engine::Vector3& inDirection,
                                      const engine::Vector3& inRotation,
                                      const std::vector<engine::MaterialPtr>& inMaterials);

  /// (r - 0.5) x 1.24 for a uniform random r in [0, 1].
  static float rVal();
  static engine::Vector3 rVec();

 protected:
  void Update() override;

 private:
  void Animate(float dt);
};
