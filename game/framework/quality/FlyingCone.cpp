/*
 * Animates a pooled object: doBlip restarts it with new motion and a deadline, and Update moves,
 * turns and shrinks it until PoolManager takes it back.
 */
#include "game/framework/quality/FlyingCone.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "game/framework/quality/PoolManager.h"

void FlyingCone::doBlip(const engine::Vector3& inPos, const engine::Vector3& inVelocity,
                        const engine::Vector3& inRotation) {
  // Runs before the assignments so that the reset cannot overwrite them.
  resetPoolable();
  _velocity = inVelocity;
  _rotation = inRotation;
  _endTime = engine::Time::time() + m_TimeoutTime;
  transform()->SetLocalScale(engine::Vector3::one);
  transform()->SetPosition(inPos);
}

void FlyingCone::Update() {
  const float dt = engine::Time::deltaTime();
  _velocity -= engine::Vector3(0, 1, 0) * (dt * 0.1f);
  transform()->SetPosition(transform()->position() + _velocity);
  transform()->SetLocalEulerAngles(transform()->localEulerAngles() + _rotation);
  // A frame of 0.02 s multiplies the scale by 0.99.
  transform()->SetLocalScale(transform()->localScale() * (1 - engine::Mathf::Clamp01(dt * 0.5f)));
  if (engine::Time::time() > _endTime) PoolManager::unMake(sceneObject());
}
