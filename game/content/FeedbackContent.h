#pragma once
// Scene data of the HUD feedback and the platform services: the message popup, the in-game
// message banner, the busy overlay, the speed and siren labels, and the analytics and
// store-detection managers. The default scene and the test fixtures build them the same way.

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/framework/feedback/ClickLockManager.h"
#include "game/framework/feedback/IngameLabelManager.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/platform/CrossPlatformManager.h"
#include "game/framework/platform/FirebaseManager.h"

namespace content {

/// The popup's box, texts and button groups under `uiParent`; hidden until a box is shown.
/// Its buttons answer through OnYesClick and OnNoClick.
MessagePopupManager* BuildMessagePopup(engine::Scene& scene, engine::Transform* uiParent);

/// The in-game banner: a fading panel with its label, the two icons and the steady panel.
IngameMessageManager* BuildIngameMessages(engine::Scene& scene, engine::Transform* uiParent);

/// The busy overlay with its centre text, background and skip button; hidden.
ClickLockManager* BuildClickLock(engine::Scene& scene, engine::Transform* uiParent);

/// The speed and siren labels of the HUD.
IngameLabelManager* BuildIngameLabels(engine::Scene& scene, engine::Transform* hudParent);

/// One object with the analytics managers (the two wrappers join it when it wakes) and one
/// with the store detector for `target`.
struct PlatformServices {
  FirebaseManager* firebase = nullptr;
  CrossPlatformManager* store = nullptr;
};
PlatformServices BuildPlatformServices(engine::Scene& scene, engine::Transform* parent,
                                       CrossPlatformManager::AndroidStore target);

}  // namespace content
