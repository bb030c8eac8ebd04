#pragma once
// The desktop program: sets up the data folder, the log and the random seed, builds the default
// scene and runs it until the player quits (or for the frames or seconds asked for).

#include <functional>
#include <memory>

#include "app/Options.h"

namespace engine {
class DataFolder;
class GLRenderer;
class Runtime;
class Scene;
class UIFont;
struct PointerEvent;
}

namespace zindle::app {

/// The key-value store's file in the data folder.
inline constexpr const char* kStoreFileName = "prefs.db";

/// Builds the scene the program starts on.
void BuildStartScene(engine::Scene& scene);

/// The systems every run has, with or without a window: input devices, services (keeping their
/// files in `data`, may be null), labels measured with `font` (may be null) and the screen log.
void AddProgramSystems(engine::Runtime& runtime, engine::DataFolder* data, std::shared_ptr<const engine::UIFont> font);

/// Lays the program's overlays over what `renderer` draws: the test ads of the ads service.
void AddProgramOverlays(engine::GLRenderer& renderer);

/// Hands a pointer event of the window to every UI root, so presses reach the widgets.
void RoutePointer(engine::Runtime& runtime, const engine::PointerEvent& event);

/// Runs the program; returns the process exit code.
int RunProgram(const Options& options);

}  // namespace zindle::app
