// Frame time of the full default scene in play: the program's own systems and start scene, then
// a map entered as the player enters it, so that whatever the game's subsystems put into the
// scene (vehicles, traffic, walkers, jobs) is in the frame without this bench knowing of it.
// Headless, and drawn at 1280 x 720 into an offscreen target on the software renderer; one case
// per map. The counters say what the scene held, so that each frame can be read against its size.
#include <benchmark/benchmark.h>

#include "bench/app/BenchScene.h"

#include <memory>
#include <string>

#include "app/Program.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/TrueTypeFont.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"

namespace {

constexpr double kFrame = 1.0 / 60;

/// The program's runtime without its window, started as a player would (consent given), then in
/// play on map `map`. Empty, with the reason, when the game cannot get there.
std::string EnterMap(engine::Runtime& runtime, const std::shared_ptr<engine::TrueTypeFont>& font, int map) {
  zindle::bench::StartDefaultScene(runtime, font);
  if (std::string failed = zindle::bench::EnterMapFromMenu(runtime, map); !failed.empty()) return failed;
  runtime.Frames(120, kFrame);  // what spawns on entry has settled
  return {};
}

void BM_FullSceneFrame(benchmark::State& state) {
  engine::Runtime runtime;
  std::string error;
  const std::string failed = EnterMap(runtime, engine::TrueTypeFont::LoadDefault(error), static_cast<int>(state.range(0)));
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  for (auto _ : state) runtime.Frame(kFrame);
  zindle::bench::CountScene(state, runtime.scene());
}
BENCHMARK(BM_FullSceneFrame)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_FullSceneDrawnFrame1280x720(benchmark::State& state) {
  std::string error;
  auto context = engine::CreateOffscreenContext(1280, 720, error);
  if (!context) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto font = engine::TrueTypeFont::LoadDefault(error);
  engine::Runtime runtime;
  // Drawn by hand after each frame rather than as a system, so each frame draws once.
  auto renderer = std::make_shared<engine::GLRenderer>(*context, font);
  zindle::app::AddProgramOverlays(*renderer);
  const std::string failed = EnterMap(runtime, font, static_cast<int>(state.range(0)));
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  for (auto _ : state) {
    runtime.Frame(kFrame);
    // Reading the picture back waits for the software renderer to finish, as a buffer swap would.
    renderer->CaptureNextFrame();
    renderer->DrawFrame(runtime, false);
  }
  zindle::bench::CountScene(state, runtime.scene());
  state.counters["draw_calls"] = renderer->stats().drawCalls;
  state.counters["triangles"] = renderer->stats().triangles;
}
BENCHMARK(BM_FullSceneDrawnFrame1280x720)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
