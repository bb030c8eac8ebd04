#pragma once
// Scene data of the UI actions and the small interface widgets: the action each screen button
// carries, each screen's controller navigation list, the pause screen's sensitivity bar, the
// menu title, the full-screen fade, the cash sparkles, the job-target pointer and the menu's
// vehicle icons.

namespace engine {
class Scene;
}
class MessagePopupManager;

namespace content {

struct FrameworkScene;

/// Gives the framework's buttons their actions and adds the navigation and widgets.
void BuildUiActions(engine::Scene& scene, const FrameworkScene& fw);

/// Controller navigation of the popup box: yes (or the one confirm button) first, then no.
void BuildPopupNavigation(engine::Scene& scene, MessagePopupManager& popup);

}  // namespace content
