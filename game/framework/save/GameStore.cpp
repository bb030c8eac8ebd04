#include "game/framework/save/GameStore.h"

#include "engine/core/Log.h"

engine::KeyValueStore& GameStore::Get() {
  engine::Runtime& runtime = engine::Runtime::Current();
  if (GameStore* s = runtime.GetSystem<GameStore>()) return s->store();
  engine::Log::Warning("framework", "no key-value store attached; using one in memory");
  return Attach(runtime, engine::KeyValueStore::InMemory()).store();
}

GameStore& GameStore::Attach(engine::Runtime& runtime, std::unique_ptr<engine::KeyValueStore> store) {
  if (GameStore* old = runtime.GetSystem<GameStore>()) runtime.RemoveSystem(old);
  auto system = std::make_shared<GameStore>(std::move(store));
  GameStore& ref = *system;
  runtime.AddSystem(system);
  return ref;
}
