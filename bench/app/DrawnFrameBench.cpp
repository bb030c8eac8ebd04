// Drawn frames of the default scene at 1280 x 720 into an offscreen target on the software
// renderer: the menu over the city as started, and each map in play. Besides wall time, each case
// counts the CPU time of the whole process (the software renderer's threads included) per
// megapixel drawn, over the whole frame and over drawing alone; fix LP_NUM_THREADS to compare
// runs. ZINDLE_BENCH_SHOTS=<folder> writes the last warm-up frame of each case there as a PNG.
#include <benchmark/benchmark.h>

#include "bench/app/BenchScene.h"

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Program.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/formats/Png.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/TrueTypeFont.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"

namespace {

using zindle::bench::StartDefaultScene;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWarmUpFrames = 30;

// Enters map `map` (0 the city, 1 the coast) from the menu as the player would; false with the
// bench skipped when it does not start.
bool EnterMap(engine::Runtime& runtime, int map, benchmark::State& state) {
  const std::string failed = zindle::bench::EnterMapFromMenu(runtime, map);
  if (!failed.empty()) state.SkipWithError(failed.c_str());
  return failed.empty();
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void WriteShot(const engine::RgbaImage& image, const std::string& name) {
  const char* folder = std::getenv("ZINDLE_BENCH_SHOTS");
  if (!folder || !*folder || image.pixels.empty()) return;
  auto png = engine::EncodePng(image);
  if (!png) return;
  const std::string path = std::string(folder) + "/" + name + ".png";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(png.Value().data(), 1, png.Value().size(), f);
    std::fclose(f);
  }
}

// Steps and draws frames of the default scene; map -1 stays on the menu.
void BM_DrawnScene(benchmark::State& state, int map, const char* shotName) {
  std::string error;
  auto context = engine::CreateOffscreenContext(kWidth, kHeight, error);
  if (!context) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto font = engine::TrueTypeFont::LoadDefault(error);
  engine::Runtime runtime;
  // Drawn by hand after each frame rather than as a system, so each frame draws once.
  auto renderer = std::make_shared<engine::GLRenderer>(*context, font);
  StartDefaultScene(runtime, font);
  if (map >= 0 && !EnterMap(runtime, map, state)) return;
  // Warm up past shader compiles and the renderer's first frames; the last of them is the shot,
  // the same frame in every run.
  for (int i = 0; i < kWarmUpFrames; ++i) {
    runtime.Frame(1.0 / 60);
    renderer->CaptureNextFrame();
    renderer->DrawFrame(runtime, false);
  }
  WriteShot(renderer->capturedImage(), shotName);
  double drawCpu = 0;
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    runtime.Frame(1.0 / 60);
    const double drawStart = ProcessCpuSeconds();
    // Reading the picture back waits for the software renderer to finish, as a buffer swap would.
    renderer->CaptureNextFrame();
    renderer->DrawFrame(runtime, false);
    drawCpu += ProcessCpuSeconds() - drawStart;
  }
  const double frames = static_cast<double>(state.iterations());
  const double megapixels = frames * kWidth * kHeight * 1e-6;
  if (frames > 0) {
    state.counters["cpu_ms_per_mpix"] = (ProcessCpuSeconds() - start) * 1e3 / megapixels;
    state.counters["draw_cpu_ms_per_mpix"] = drawCpu * 1e3 / megapixels;
  }
  state.counters["draw_calls"] = renderer->stats().drawCalls;
  state.counters["triangles"] = renderer->stats().triangles;
}

BENCHMARK_CAPTURE(BM_DrawnScene, menu, -1, "menu")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnScene, city, 0, "city")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnScene, coast, 1, "coast")->Unit(benchmark::kMillisecond);

}  // namespace
