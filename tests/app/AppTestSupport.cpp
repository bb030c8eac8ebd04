#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Program.h"
#include "engine/storage/KeyValueStore.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/save/SettingsStore.h"

namespace zindle::test {

std::string ProgramPath() {
  const char* bin = std::getenv("ZINDLE_BINARY");
  if (bin && *bin) return bin;
#ifdef ZINDLE_BINARY_PATH
  return ZINDLE_BINARY_PATH;
#else
  return "";
#endif
}

std::string FreshDir(const std::string& name) {
  std::string dir = ::testing::TempDir() + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

int RunCommand(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void SeedReturningPlayer(const std::string& dir) {
  SaveDataManager codec;
  SettingsStore settings;
  settings.personalisedAds = 2;
  auto store = engine::KeyValueStore::Open(dir + "/" + app::kStoreFileName);
  store->SetString(std::string(SaveDataManager::KeyOf(SaveDataManager::SaveDataTypes::SavedData_Settings)),
                   codec.EncryptData(settings));
  store->Save();
}

engine::RgbaImage LoadPng(const std::string& path) {
  std::string bytes = ReadFile(path);
  auto decoded = engine::DecodePng(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return decoded ? decoded.Value() : engine::RgbaImage{};
}

}  // namespace zindle::test
