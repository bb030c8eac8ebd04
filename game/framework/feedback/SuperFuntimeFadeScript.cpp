/*
 * Runs a full-screen fade as a small state machine: a start call sets countyBit to 1, and Update
 * counts it down to 0, using it as the opacity for a fade out and 1 minus it for a fade in.
 */
#include "game/framework/feedback/SuperFuntimeFadeScript.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UIWidget.h"

void SuperFuntimeFadeScript::ShowSprite(float alpha) {
  if (!targetSprite) return;
  targetSprite->sceneObject()->SetActive(true);
  targetSprite->SetAlpha(alpha);
}

void SuperFuntimeFadeScript::startFadeIn(bool inFlippedMode) {
  state = STATE_FADEIN;
  countyBit = 1;
  flippedMode = inFlippedMode;
  ShowSprite(0);
}

void SuperFuntimeFadeScript::startFadeOut() {
  state = STATE_FADEOUT;
  countyBit = 1;
  ShowSprite(1);
}

void SuperFuntimeFadeScript::Update() {
  Instance = this;
  if (state != STATE_FADEIN && state != STATE_FADEOUT) return;
  countyBit -= engine::Time::deltaTime() * Rate();
  const bool done = countyBit <= 0;
  // Removes any overshoot, so the final opacity is exactly 1 or 0.
  if (done) countyBit = 0;
  if (state == STATE_FADEIN) {
    if (targetSprite) targetSprite->SetAlpha(1 - countyBit);
    if (done) state = STATE_FADED;
    return;
  }
  if (targetSprite) targetSprite->SetAlpha(countyBit);
  if (done) {
    state = STATE_NOTHING;
    if (targetSprite) targetSprite->sceneObject()->SetActive(false);
  }
}
