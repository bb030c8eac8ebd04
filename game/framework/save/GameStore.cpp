#include "game/framework/save/GameStore.h"

#include <cstdlib>

#include "engine/core/Log.h"

engine::KeyValueStore& GameStore::Get() {
  engine::Runtime& runtime = engine::Runtime::Current();
  if (GameStore* s = runtime.GetSystem<GameStore>()) return s->store();
  // A missing store is a wiring fault, not bad data: an in-memory stand-in would lose every save
  // unseen, and one that refused saves would let the player play on for nothing, so stop here.
  engine::Log::Error("framework", "no key-value store attached to this run; attach one before building the scene");
  std::abort();
}

GameStore& GameStore::Attach(engine::Runtime& runtime, std::unique_ptr<engine::KeyValueStore> store) {
  if (GameStore* old = runtime.GetSystem<GameStore>()) runtime.RemoveSystem(old);
  auto system = std::make_shared<GameStore>(std::move(store));
  GameStore& ref = *system;
  runtime.AddSystem(system);
  return ref;
}

void GameStore::ApplicationPause(engine::Runtime&, bool paused) {
  if (paused) m_store->Save();
}

void GameStore::ApplicationQuit(engine::Runtime&) { m_store->Save(); }
