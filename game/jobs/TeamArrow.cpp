/*
 * Each frame derives the height from the stored start and a sine of the running time, so the bob
 * cannot drift, while the spin adds to the current angles.
 */
#include "game/jobs/TeamArrow.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void TeamArrow::Update() {
  engine::Transform* t = transform();
  if (!m_started) {
    m_start = t->localPosition();
    m_started = true;
  }
  t->SetLocalPosition(m_start + engine::Vector3::up * (sinAmplitude * std::sin(engine::Time::time() * sinPeriod)));
  t->SetEulerAngles(t->eulerAngles() + engine::Vector3::up * (engine::Time::deltaTime() * spinSpeed));
}
