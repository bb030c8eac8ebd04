// Frame time of the default scene: headless (no drawing) and drawn at 1280 x 720 into an
// offscreen target on the software renderer. The scene is the menu over the city, as started.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Program.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/TrueTypeFont.h"
#include "engine/storage/KeyValueStore.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"

namespace {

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

// In play on the city, with its ground, road and building colliders in the physics world.
void BM_HeadlessFrameInCity(benchmark::State& state) {
  engine::Runtime runtime;
  std::string error;
  StartDefaultScene(runtime, engine::TrueTypeFont::LoadDefault(error));
  auto* game = runtime.scene().FindObjectOfType<GameManager>();
  auto* screens = runtime.scene().FindObjectOfType<ScreenManager>();
  if (!game || !screens) {
    state.SkipWithError("no game manager or screen manager");
    return;
  }
  game->StartGameMap(0);
  for (int i = 0; i < 600 && !screens->IsIngame(); ++i) runtime.Frame(1.0 / 60);
  if (!screens->IsIngame()) {
    state.SkipWithError("the city did not start");
    return;
  }
  for (auto _ : state) TimedFrame(runtime);
}
BENCHMARK(BM_HeadlessFrameInCity)->Unit(benchmark::kMicrosecond);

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
