#pragma once
// FlyingCone: a knocked traffic cone that flies off, falls, spins and shrinks, then goes back
// to the pool.

#include "engine/math/Vector3.h"
#include "game/framework/quality/Poolable.h"

class FlyingCone : public Poolable {
  ENGINE_COMPONENT(FlyingCone)

 public:
  float m_TimeoutTime = 5;         // s

  // Runtime state
  engine::Vector3 _velocity;       // m per frame
  engine::Vector3 _rotation;       // degrees per frame
  float _endTime = 0;              // game seconds

  FlyingCone() = default;

  /// Starts the flight at `inPos`.
  void doBlip(const engine::Vector3& inPos, const engine::Vector3& inVelocity, const engine::Vector3& inRotation);

 protected:
  void Update() override;
};
