#pragma once
// The game's persistent key-value store, owned by the running Runtime as a system so the
// program opens its file and tests hand in an in-memory one. The game decides what it stores
// and when; this writes what it stored to disk whenever the application is paused (minimised)
// and when it quits, however the quit came (the quit button, the window's close, a signal), as
// a desktop player expects. A kill -9 still loses what changed since the last write.

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/storage/KeyValueStore.h"

class GameStore : public engine::RuntimeSystem {
 public:
  explicit GameStore(std::unique_ptr<engine::KeyValueStore> store) : m_store(std::move(store)) {}
  engine::KeyValueStore& store() { return *m_store; }

  /// The current Runtime's store. A run without one is a fault of the program: the error is
  /// logged and the process stops, so no save goes to a store that is never written.
  static engine::KeyValueStore& Get();
  /// Attaches `store` to `runtime`, replacing the one it had.
  static GameStore& Attach(engine::Runtime& runtime, std::unique_ptr<engine::KeyValueStore> store);

  // See: RuntimeSystem
  void ApplicationPause(engine::Runtime& runtime, bool paused) override;
  void ApplicationQuit(engine::Runtime& runtime) override;

 private:
  std::unique_ptr<engine::KeyValueStore> m_store;
};
