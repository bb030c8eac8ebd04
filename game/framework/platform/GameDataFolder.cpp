/*
 * Looks the folder up through the current Runtime on each call and keeps no pointer of its own.
 */
#include "game/framework/platform/GameDataFolder.h"

engine::DataFolder* GameDataFolder::Get() {
  engine::Runtime* runtime = engine::Runtime::CurrentOrNull();
  GameDataFolder* system = runtime ? runtime->GetSystem<GameDataFolder>() : nullptr;
  return system ? &system->folder() : nullptr;
}

engine::DataFolder& GameDataFolder::Attach(engine::Runtime& runtime, std::string root) {
  // The old system leaves first, so GetSystem can only find the new one.
  if (GameDataFolder* old = runtime.GetSystem<GameDataFolder>()) runtime.RemoveSystem(old);
  auto system = std::make_shared<GameDataFolder>(std::move(root));
  engine::DataFolder& folder = system->folder();
  runtime.AddSystem(system);
  return folder;
}
