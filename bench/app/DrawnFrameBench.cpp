// Drawn frames of the default scene at 1280 x 720 into an offscreen target on the software
// renderer: the menu over the city as started, and each map in play. Besides wall time, each case
// counts the CPU time of the whole process (the software renderer's threads included) per
// megapixel drawn, over the whole frame and over drawing alone; fix LP_NUM_THREADS to compare
// runs. ZINDLE_BENCH_SHOTS=<folder> writes the last warm-up frame of each case there as a PNG.
#include <benchmark/benchmark.h>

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
#include "engine/storage/KeyValueStore.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWarmUpFrames = 30;

// The runtime of the program without its window: its systems, a store, the default scene on its menu.
void StartDefaultScene(engine::Runtime& runtime, const std::shared_ptr<engine::TrueTypeFont>& font) {
  engine::Log::SetStderr(false);
  auto store = engine::KeyValueStore::InMemory();
  SaveDataManager codec;
  SettingsStore settings;
  settings.personalisedAds = 2;
  store->SetString(std::string(SaveDataManager::KeyOf(SaveDataManager::SaveDataTypes::SavedData_Settings)),
                   codec.EncryptData(settings));
  zindle::app::AddProgramSystems(runtime, nullptr, font);
  GameStore::Attach(runtime, std::move(store));
  runtime.Build(zindle::app::BuildStartScene);
  runtime.Frames(30, 1.0 / 60);
}

// Enters map `map` (0 the city, 1 the coast) from the menu as the player would; false with the
// bench skipped when it does not start.
bool EnterMap(engine::Runtime& runtime, int map, benchmark::State& state) {
  auto* game = runtime.scene().FindObjectOfType<GameManager>();
  auto* screens = runtime.scene().FindObjectOfType<ScreenManager>();
  if (!game || !screens) {
    state.SkipWithError("no game manager or screen manager");
    return false;
  }
  game->StartGameMap(map);
  for (int i = 0; i < 600 && !screens->IsIngame(); ++i) runtime.Frame(1.0 / 60);
  if (!screens->IsIngame()) {
    state.SkipWithError("the map did not start");
    return false;
  }
  return true;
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
