#pragma once
// The app's persistent data folder, owned by the running Runtime as a system so the program
// hands in its folder and tests a temporary one. Without one, code that reads files there finds
// nothing.

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/storage/DataFolder.h"

class GameDataFolder : public engine::RuntimeSystem {
 public:
  explicit GameDataFolder(std::string root) : m_folder(std::move(root)) {}
  engine::DataFolder& folder() { return m_folder; }

  /// The current Runtime's folder; null when none was attached.
  static engine::DataFolder* Get();
  /// Attaches a folder at `root` to `runtime`, replacing the one it had.
  static engine::DataFolder& Attach(engine::Runtime& runtime, std::string root);

 private:
  engine::DataFolder m_folder;
};
