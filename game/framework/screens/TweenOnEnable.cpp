#include "game/framework/screens/TweenOnEnable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UITweener.h"

void TweenOnEnable::Awake() { SelfTween = GetComponent<engine::UITweener>(); }

void TweenOnEnable::OnEnable() {
  if (!SelfTween) return;
  // Forward first: a reset after the reverse play of an earlier showing would start at the end.
  SelfTween->PlayForward();
  SelfTween->ResetToBeginning();
  if (alsoFadeOut) StartRoutine(FadeOut());
}

engine::Routine TweenOnEnable::FadeOut() {
  co_await engine::Wait::Seconds(kFadeOutAfter);
  // The reverse play and the switch-off fall on the same moment, so the reverse is not seen.
  if (SelfTween) SelfTween->PlayReverse();
  sceneObject()->SetActive(false);
}
