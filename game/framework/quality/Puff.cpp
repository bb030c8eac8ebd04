/*
 * Animates the scale of a puff frame by frame and spawns puffs, cones and car bodies through
 * PoolManager. resetPoolable prepares the runtime state, Update advances the scale, and once the
 * wobble ends or the time is up the object is queued for return. Scales are held in hundredths, so
 * each write to the transform multiplies by 0.01. The spawners get an object from
 * PoolManager::make first and set its position and motion afterwards.
 */
#include "game/framework/quality/Puff.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/framework/quality/FlyingCone.h"
#include "game/framework/GameManager.h"
#include "game/framework/quality/PoolManager.h"

namespace {
float CosDeg(float degrees) { return std::cos(degrees * engine::Mathf::Deg2Rad); }
}  // namespace

void Puff::resetPoolable() {
  _outScale = m_startScale;
  transform()->SetLocalScale(engine::Vector3::one * (_outScale * 0.01f));
  _endTime = engine::Time::time() + m_puffTime;
  transform()->SetRotation(engine::Quaternion::Euler(0, engine::Random::value() * 360.0f, 0));
  _velo = 0;
  _counter = 0;
  _initialDistance = m_targetScale - m_startScale;
  // The wobble begins just past 90 degrees, where the cosine is negative, so this sign sends the
  // first swing back towards the start scale; without m_rough it is flipped to overshoot instead.
  // With start 1 and target 0.98 the distance is -0.02 and the sign -1, so the first swing goes
  // above 0.98.
  _sign = _initialDistance < 0 ? -1.0f : 1.0f;
  if (!m_rough) _sign = -_sign;
  // Left set from the last flight, this would make Update return the object at once.
  _finished = false;
  _ticked = false;
}

void Puff::doPuff(const engine::Vector3& /*inPos*/) { resetPoolable(); }

void Puff::Update() {
  if (_finished || engine::Time::time() > _endTime) {
    PoolManager::unMake(sceneObject());
    return;
  }
  if (m_doesScale) Animate(engine::Time::deltaTime());
}

void Puff::Animate(float dt) {
  if (m_isSpinner) {
    // Each frame closes a fraction dt of the gap to twice the start scale: from 1 with dt 0.02 it
    // becomes 1.02. This branch never sets _finished, so a spinner lasts until _endTime.
    _outScale += dt * (2 * m_startScale - _outScale);
    engine::Vector3 euler = transform()->localEulerAngles();
    euler.y += dt;
    transform()->SetLocalEulerAngles(euler);
  } else if (!_ticked) {
    // Ease from the start scale to the target over a quarter turn of the counter.
    _counter += m_Speed;
    // At speed 4 the counter passes 90 on the 23rd frame, is clamped there, and the swing starts
    // at 40. The cosine is then zero, which puts the scale on the target before the wobble takes
    // over.
    if (_counter > 90) {
      _counter = 90;
      _velo = m_Speed * 10;
      _ticked = true;
    }
    _outScale = m_targetScale - _initialDistance * CosDeg(_counter);
  } else {
    // Wobble around the target with a decaying swing until the counter reaches 450.
    _velo *= 0.94f;
    // At speed 4 this adds 8 degrees a frame, so the full turn from 90 to 450 takes 45 frames. The
    // cosine is zero again at 450, so the last frame rests on the target.
    _counter += 2 * m_Speed;
    if (_counter >= 450) {
      _counter = 450;
      _finished = true;
    }
    _outScale = m_targetScale + CosDeg(_counter) * _velo * _sign;
  }
  transform()->SetLocalScale(engine::Vector3::one * (_outScale * 0.01f));
}

// The result lies between -0.62 and 0.62, so the doubled offsets of makePuffBus reach 1.24 on each
// axis.
float Puff::rVal() { return (engine::Random::value() - 0.5f) * 1.24f; }

engine::Vector3 Puff::rVec() {
  const float x = rVal();
  const float y = rVal();
  return {x, y, rVal()};
}

engine::SceneObject* Puff::makePuff(const engine::Vector3& inPos, engine::Transform* parentAfter) {
  engine::SceneObject* puff = PoolManager::make("puff_source");
  if (!puff) return nullptr;
  puff->transform()->SetPosition(inPos);
  if (GameManager::Instance) puff->transform()->SetParent(GameManager::Instance->transform());
  if (parentAfter) puff->transform()->SetParent(parentAfter);
  return puff;
}

void Puff::makeManyPuffs(const engine::Vector3& inPos, bool /*red*/, float scaleModifier) {
  for (int i = 0; i < 4; ++i) makePuff(inPos + rVec() * scaleModifier);
}

void Puff::makePuffBus(const engine::Vector3& inPos, const engine::Vector3& /*inRotation*/) {
  for (int i = 0; i < 8; ++i) makePuff(inPos + rVec() * 2.0f);
}

engine::SceneObject* Puff::makePuffWide(const engine::Vector3& inPos, const engine::Vector3& inForwardVector) {
  engine::SceneObject* wide = PoolManager::make("puff_spin_wide");
  if (!wide) return nullptr;
  wide->transform()->SetPosition(inPos);
  // The reset has to come before the rotation below, because it sets a random yaw that would
  // replace the requested facing.
  if (auto* puff = wide->GetComponent<Puff>()) puff->resetPoolable();
  wide->transform()->SetRotation(engine::Quaternion::LookRotation(inForwardVector));
  return wide;
}

engine::SceneObject* Puff::makeCone(const engine::Vector3& inPos, const engine::Vector3& inDirection,
                                    const engine::Vector3& inRotation) {
  engine::SceneObject* cone = PoolManager::make("cone_source");
  if (!cone) return nullptr;
  if (auto* flying = cone->GetComponent<FlyingCone>()) flying->doBlip(inPos, inDirection, inRotation);
  return cone;
}

engine::SceneObject* Puff::makeCar(const engine::Vector3& inPos, const engine::Vector3& inDirection,
                                   const engine::Vector3& inRotation,
                                   const std::vector<engine::MaterialPtr>& inMaterials) {
  engine::SceneObject* car = PoolManager::make("car_source");
  if (!car) return nullptr;
  if (auto* puff = car->GetComponent<Puff>()) {
    // The random yaw from this reset stays, since only position and velocities are set afterwards.
    puff->resetPoolable();
    if (puff->subObjectRenderer) puff->subObjectRenderer->SetMaterials(inMaterials);
  }
  car->transform()->SetPosition(inPos);
  if (auto* body = car->GetComponent<engine::Rigidbody>()) {
    body->SetVelocity(inDirection);
    body->SetAngularVelocity(inRotation);
  }
  return car;
}
