/*
 * Static setters reach the display through Instance and raise one shared opacity to 1, which
 * Update lowers and applies to both change labels.
 */
#include "game/jobs/TipUpdate.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/ui/UILabel.h"

namespace {
void SetText(const engine::Ref<engine::UILabel>& label, const std::string& text) {
  if (label) label->SetText(text);
}
}  // namespace

void TipUpdate::Awake() { Instance = this; }

void TipUpdate::setLabelValue(const std::string& text) {
  if (TipUpdate* tip = Instance.get()) SetText(tip->cashLabel, text);
}

void TipUpdate::setAdditionLabel(const std::string& text) {
  TipUpdate* tip = Instance.get();
  if (!tip) return;
  SetText(tip->additionLabel, text);
  labelAlpha = 1;
}

void TipUpdate::setAdditionValue(const std::string& text) {
  TipUpdate* tip = Instance.get();
  if (!tip) return;
  SetText(tip->additionValue, text);
  labelAlpha = 1;
}

// The texts stay in place; the next Update applies the zero opacity.
void TipUpdate::clear() {
  if (Instance) labelAlpha = 0;
}

void TipUpdate::Update() {
  // A frame of 0.026 s lowers the opacity by 0.01, and the clamp stops it at 0.
  labelAlpha = std::max(0.0f, labelAlpha - engine::Time::deltaTime() / kFadeSeconds);
  if (additionLabel) additionLabel->SetAlpha(labelAlpha);
  if (additionValue) additionValue->SetAlpha(labelAlpha);
}
