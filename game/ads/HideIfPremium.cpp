/*
 * Starts a polling loop on enable, which ends once it has switched the object off; a missing game
 * manager counts as not premium.
 */
#include "game/ads/HideIfPremium.h"

#include "engine/core/SceneObject.h"
#include "game/framework/GameManager.h"

void HideIfPremium::OnEnable() { StartRoutine(Watch()); }

engine::Routine HideIfPremium::Watch() {
  for (;;) {
    GameManager* game = GameManager::Instance.get();
    if (game && game->IsPremiumBuild) {
      sceneObject()->SetActive(false);
      co_return;
    }
    co_await engine::Wait::Realtime(kCheckInterval);
  }
}
