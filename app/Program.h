#pragma once
// The desktop program: sets up the data folder, the log and the random seed, builds the default
// scene and runs it until the player quits (or for the frames or seconds asked for).

#include <functional>

#include "app/Options.h"

namespace engine {
class Scene;
}

namespace zindle::app {

/// The key-value store's file in the data folder.
inline constexpr const char* kStoreFileName = "prefs.db";

/// Builds the scene the program starts on.
void BuildStartScene(engine::Scene& scene);

/// Runs the program; returns the process exit code.
int RunProgram(const Options& options);

}  // namespace zindle::app
