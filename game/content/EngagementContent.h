#pragma once
// Scene data of the rating prompt, the reminders, the share sheet and the testers' debug panel.

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

class DebugPanel;
class RatingHandler;

namespace content {

struct EngagementScene {
  engine::Ref<RatingHandler> rating;
  /// The rating screen ("RatingScreen"): activating it opens the prompt.
  engine::Ref<engine::SceneObject> ratingScreen;
  engine::Ref<DebugPanel> debugPanel;
};

/// The managers go under `parent`, the rating screen and the debug panel under `uiParent`.
EngagementScene BuildEngagement(engine::Scene& scene, engine::Transform* parent, engine::Transform* uiParent);

}  // namespace content
