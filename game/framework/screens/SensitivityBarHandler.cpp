/*
 * Keeps the bar's position, the live sensitivity in GameManager and the saved setting in step.
 * Controller steering enters through UpdateProgressBar, which moves the bar and the live value
 * together, while a change of the bar itself reaches the live value through OnProgressBarChanged.
 * Neither path saves; OnProgressBarFinished does that, once a drag ends.
 */
#include "game/framework/screens/SensitivityBarHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UIScrollBar.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/SaveDataManager.h"

void SensitivityBarHandler::Awake() {
  if (!Instance) Instance = this;
  SelfProgressBar = GetComponent<engine::UIScrollBar>();
  if (!SelfProgressBar) return;
  SelfProgressBar->onChange.Add(this, &SensitivityBarHandler::OnProgressBarChanged);
  SelfProgressBar->onDragFinished.Add(this, &SensitivityBarHandler::OnProgressBarFinished);
}

float SensitivityBarHandler::ToBar(float s) {
  if (s <= kMid) return engine::Mathf::Clamp01((s - kMin) / (kMid - kMin)) * 0.5f;
  return 0.5f + engine::Mathf::Clamp01((s - kMid) / (kMax - kMid)) * 0.5f;
}

// Inverse of ToBar: 0.25 doubles to 0.5, giving 10 + 7 × 0.5 = 13.5.
float SensitivityBarHandler::FromBar(float v) {
  if (v <= 0.5f) return kMin + (kMid - kMin) * engine::Mathf::Clamp01(2 * v);
  return kMid + (kMax - kMid) * engine::Mathf::Clamp01(2 * v - 1);
}

void SensitivityBarHandler::UpdateProgressBar(float Delta) {
  GameManager* game = GameManager::Instance.get();
  if (!game || !SelfProgressBar) return;
  float s = engine::Mathf::Clamp(game->RotationSensitivity + Delta * kControllerRate, kMin, kMax);
  // The notification runs OnProgressBarChanged, which overwrites the live value, so the exact one
  // must be written afterwards.
  SelfProgressBar->Set(ToBar(s), true);
  SelfProgressBar->ForceUpdate();
  // Keep the exact value: the round trip through the bar value may lose a little.
  game->RotationSensitivity = s;
}

void SensitivityBarHandler::OnProgressBarChanged() {
  GameManager* game = GameManager::Instance.get();
  if (game && SelfProgressBar) game->RotationSensitivity = FromBar(SelfProgressBar->value());
}

void SensitivityBarHandler::OnProgressBarFinished() {
  GameManager* game = GameManager::Instance.get();
  SaveDataManager* save = SaveDataManager::Instance.get();
  if (!game || !save) return;
  save->PlayerSettings.RotationSensitivity = game->RotationSensitivity;
  save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Settings);
}
