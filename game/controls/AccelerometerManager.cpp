#include "game/controls/AccelerometerManager.h"

#include "engine/core/Time.h"
#include "engine/input/InputDevices.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"

engine::Vector3 AccelerometerManager::GetAngle(bool DoInstant) {
  engine::Vector3 a = engine::Input::acceleration();
  float t = DoInstant ? 1.0f : engine::Mathf::Clamp01(LerpSpeed * engine::Time::unscaledDeltaTime());
  m_rawSmoothedAngle = m_rawSmoothedAngle + (a - m_rawSmoothedAngle) * t;
  // The face-down pose (z above 0) is smoothed like any other: no extra remapping feeds back
  // into the state.
  return CalibrationMatrix.MultiplyVector(m_rawSmoothedAngle);
}

void AccelerometerManager::SetCalibrationAngle() {
  GetAngle(true);
  engine::Quaternion pose = engine::Quaternion::FromToRotation({0, 0, -1}, m_rawSmoothedAngle);
  CalibrationMatrix = engine::Matrix4x4::TRS(engine::Vector3::zero, pose, engine::Vector3::one).inverse();
}

void AccelerometerManager::Update() {
  GameManager* game = gm();
  if (!game || game->SelectedControlMethod != GameManager::ControlMethods::Tilt) return;
  ScreenManager* screens = screenMan();
  if (!screens || !screens->IsScreenTopmost(ScreenManager::ScreenType::Ingame)) return;
  InputManager* input = InputManager::Instance.get();
  if (!input || input->IsControllerActive()) return;
  // The readers clamp; the raw x of the calibrated gravity is the steering value.
  input->SetAxis("Horizontal_TouchInput", GetAngle(false).x);
}
