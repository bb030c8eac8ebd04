#pragma once
// TeamArrow: a marker that bobs up and down about where it started and spins about the vertical.

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"

class TeamArrow : public engine::Behaviour {
  ENGINE_COMPONENT(TeamArrow)

 public:
  float sinAmplitude = 1;  // m
  float sinPeriod = 1;     // rad/s of the bob
  float spinSpeed = 41;    // degrees/s

  TeamArrow() = default;

 protected:
  void Update() override;

 private:
  // Runtime state
  engine::Vector3 m_start;  // local, recorded on the first frame
  bool m_started = false;
};
