#pragma once
// The default scene as the app benchmarks start it: the program's runtime without its window,
// with an in-memory store of a returning player (consent given), on its menu; and a map entered
// from there as the player enters it.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/Program.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/TrueTypeFont.h"
#include "engine/storage/KeyValueStore.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"

namespace zindle::bench {

/// `build` is the start scene's builder (zindle::app::BuildBareStartScene for the bare maps).
inline void StartDefaultScene(engine::Runtime& runtime, const std::shared_ptr<engine::TrueTypeFont>& font,
                              void (*build)(engine::Scene&) = zindle::app::BuildStartScene) {
  engine::Log::SetStderr(false);
  auto store = engine::KeyValueStore::InMemory();
  SaveDataManager codec;
  SettingsStore settings;
  settings.personalisedAds = 2;
  store->SetString(std::string(SaveDataManager::KeyOf(SaveDataManager::SaveDataTypes::SavedData_Settings)),
                   codec.EncryptData(settings));
  zindle::app::AddProgramSystems(runtime, nullptr, font);
  GameStore::Attach(runtime, std::move(store));
  runtime.Build(build);
  runtime.Frames(30, 1.0 / 60);
}

/// Enters map `map` (0 the city, 1 the coast) from the menu; empty, or why the game did not get there.
inline std::string EnterMapFromMenu(engine::Runtime& runtime, int map) {
  auto* game = runtime.scene().FindObjectOfType<GameManager>();
  auto* screens = runtime.scene().FindObjectOfType<ScreenManager>();
  if (!game || !screens) return "no game manager or screen manager";
  if (map >= static_cast<int>(game->MapObjects.size())) return "the game has no map " + std::to_string(map);
  game->StartGameMap(map);
  for (int i = 0; i < 600 && !screens->IsIngame(); ++i) runtime.Frame(1.0 / 60);
  if (!screens->IsIngame()) return "map " + std::to_string(map) + " did not start";
  return {};
}

/// Counters that say what the scene held, so that a frame can be read against its size.
inline void CountScene(benchmark::State& state, engine::Scene& scene) {
  state.counters["objects"] = static_cast<double>(scene.objectCount());
  state.counters["behaviours"] = static_cast<double>(scene.FindObjectsOfType<engine::Behaviour>().size());
  state.counters["colliders"] = static_cast<double>(scene.FindObjectsOfType<engine::Collider>().size());
  state.counters["bodies"] = static_cast<double>(scene.FindObjectsOfType<engine::Rigidbody>().size());
  state.counters["renderers"] = static_cast<double>(scene.FindObjectsOfType<engine::Renderer>().size());
}

}  // namespace zindle::bench
