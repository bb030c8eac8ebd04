// Frame time of the default scene: headless (no drawing) and drawn at 1280 x 720 into an
// offscreen target on the software renderer. The scene is the menu over the city, as started.
#include <benchmark/benchmark.h>

#include "bench/app/BenchScene.h"

#include <memory>

#include "app/Program.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/TrueTypeFont.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"

namespace {

using zindle::bench::StartDefaultScene;

// One timed frame; kept out of line so that a profiler can collect the timed frames alone
// (valgrind --tool=callgrind --toggle-collect='*TimedFrame*').
[[gnu::noinline]] void TimedFrame(engine::Runtime& runtime) { runtime.Frame(1.0 / 60); }

void BM_HeadlessFrame(benchmark::State& state) {
  engine::Runtime runtime;
  std::string error;
  StartDefaultScene(runtime, engine::TrueTypeFont::LoadDefault(error));
  for (auto _ : state) TimedFrame(runtime);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

// Frames in play on the city of the start scene `build` builds.
void FramesInCity(benchmark::State& state, void (*build)(engine::Scene&)) {
  engine::Runtime runtime;
  std::string error;
  StartDefaultScene(runtime, engine::TrueTypeFont::LoadDefault(error), build);
  if (const std::string failed = zindle::bench::EnterMapFromMenu(runtime, 0); !failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  for (auto _ : state) TimedFrame(runtime);
  zindle::bench::CountScene(state, runtime.scene());
}

// In play on the city, with its ground, road and building colliders in the physics world.
void BM_HeadlessFrameInCity(benchmark::State& state) { FramesInCity(state, zindle::app::BuildStartScene); }
BENCHMARK(BM_HeadlessFrameInCity)->Unit(benchmark::kMicrosecond);

// The same, on the city as it stood before anything lived on it: the framework with its screens
// and managers, the ground, roads, buildings and water, and no vehicles, traffic, jobs, hazards
// or rewards. Its frame is the city's own cost, to read against earlier figures of the bare city.
void BM_HeadlessFrameInBareCity(benchmark::State& state) { FramesInCity(state, zindle::app::BuildBareStartScene); }
BENCHMARK(BM_HeadlessFrameInBareCity)->Unit(benchmark::kMicrosecond);

void BM_DrawnFrame1280x720(benchmark::State& state) {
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
  StartDefaultScene(runtime, font);
  for (auto _ : state) {
    runtime.Frame(1.0 / 60);
    // Reading the picture back waits for the software renderer to finish, as a buffer swap would.
    renderer->CaptureNextFrame();
    renderer->DrawFrame(runtime, false);
  }
  state.counters["draw_calls"] = renderer->stats().drawCalls;
  state.counters["triangles"] = renderer->stats().triangles;
}
BENCHMARK(BM_DrawnFrame1280x720)->Unit(benchmark::kMillisecond);

}  // namespace
