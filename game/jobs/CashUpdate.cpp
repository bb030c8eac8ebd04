/*
 * Polls the cash each frame and rewrites the label only while the shown value differs from it.
 * Start sets both equal, so its formatted price stays until the cash changes.
 */
#include "game/jobs/CashUpdate.h"

#include <cmath>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UILabel.h"
#include "game/framework/feedback/TT.h"
#include "game/jobs/CashManager.h"

void CashUpdate::Awake() {
  if (!myLabel) myLabel = GetComponent<engine::UILabel>();
}

void CashUpdate::Start() {
  const int cash = CashManager::playerCash();
  lerpVal = static_cast<float>(cash);
  if (myLabel) myLabel->SetText(TT::price(cash));
}

void CashUpdate::Update() {
  const int cash = CashManager::playerCash();
  const float target = static_cast<float>(cash);
  if (lerpVal == target) return;
  engine::UILabel* label = myLabel.get();
  if (colorised) {
    lerpVal = target;
    if (label) label->SetText("[FFEE00][b]" + std::to_string(cash) + "[/b][-] Cash");
    return;
  }
  // Closes a share of the gap: from 0 towards 100, a 0.02 s frame adds 2.
  lerpVal += (target - lerpVal) * engine::Time::deltaTime();
  // The steps shrink with the gap, so without the snap the count would crawl at the end.
  if (std::fabs(target - lerpVal) < kSnap) lerpVal = target;
  if (label) label->SetText(std::to_string(static_cast<int>(lerpVal)));
}
