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
class SdlWindow;
class UIFont;
struct PointerEvent;
}

namespace zindle::app {

/// The key-value store's file in the data folder.
inline constexpr const char* kStoreFileName = "prefs.db";

/// Builds the scene the program starts on.
void BuildStartScene(engine::Scene& scene);
/// The same scene with its framework and bare maps only: no vehicles, and nothing living on the
/// maps (see content::MapLife). The app benchmark measures the city's own frame on it.
void BuildBareStartScene(engine::Scene& scene);

/// The systems every run has, with or without a window: input devices, services (keeping their
/// files in `data`, may be null), labels measured with `font` (may be null) and the screen log.
void AddProgramSystems(engine::Runtime& runtime, engine::DataFolder* data, std::shared_ptr<const engine::UIFont> font);

/// Lays the program's overlays over what `renderer` draws: the test ads of the ads service.
void AddProgramOverlays(engine::GLRenderer& renderer);

/// Hands a pointer event of the window to every UI root, so presses reach the widgets.
void RoutePointer(engine::Runtime& runtime, const engine::PointerEvent& event);

/// One run of the program in three steps, so a test can play between them as a player would.
/// Start takes the data folder (refused when another instance holds it), opens the log, the
/// store and the window (or none) and builds the scene; Run plays until the player quits (or the
/// frames or seconds asked for pass); Finish ends as an orderly quit does: the screenshot, the
/// quit callbacks, the store written, the scene taken down, the log's last lines, then its close.
class Program {
 public:
  explicit Program(Options options);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  /// 0 when the program can run; otherwise the exit code, with the reason on stderr.
  int Start();
  void Run();
  /// The exit code. Safe to call once after Start, whatever it returned.
  int Finish();

  /// The run's runtime (valid between Start and Finish).
  engine::Runtime& runtime();
  /// The window, or null when headless.
  engine::SdlWindow* window();

 private:
  struct State;
  Options m_options;
  std::unique_ptr<State> m_state;
};

/// Runs the program (Start, Run, Finish); returns the process exit code.
int RunProgram(const Options& options);

/// Log files of earlier sessions kept beside the current one.
inline constexpr int kKeptLogSessions = 4;

}  // namespace zindle::app
