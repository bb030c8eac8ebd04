#pragma once
// The rewarded-ad screens and the banner room as the player sees them: the level-passed screen's
// double-tip offer, the job's extra-time offer, the free-coins buttons, the nag manager's
// wiring, and the banner placement widgets on the screens that hold banners.

namespace engine {
class Scene;
}

namespace content {

/// Builds them into a scene that has the framework, the later managers and the economy.
void BuildRewards(engine::Scene& scene);

}  // namespace content
