#include "game/framework/save/SaveDataManager.h"

#include "engine/core/Log.h"
#include "engine/formats/StoredText.h"
#include "engine/storage/KeyValueStore.h"
#include "game/framework/save/GameStore.h"

namespace {
constexpr const char* kTag = "framework";

template <class Record>
engine::nrbf::Graph GraphOf(const Record& record) {
  engine::nrbf::Graph graph;
  graph.SetRoot(record.ToObject(graph));
  return graph;
}

// One decode path for both records: a bad text or a record of the wrong shape logs and gives
// the fallback.
template <class Record>
Record DecodeRecord(const std::string& text, const engine::ScrambleKey& key, const Record& fallback) {
  if (text.empty()) return fallback;
  auto doc = engine::DecodeStoredText(text, key);
  if (!doc) {
    engine::Log::Error(kTag, "Load data serialization failed! Reason: " + doc.Error());
    return fallback;
  }
  auto record = Record::FromObject(doc.Value().graph.Root());
  if (!record) {
    engine::Log::Error(kTag, "Load data serialization failed! Reason: " + record.Error());
    return fallback;
  }
  return record.TakeValue();
}
}  // namespace

// 14 UTF-16 units, the last one Latin-1. Changing it makes every stored record unreadable.
const std::u16string SaveDataManager::kDefaultEncryptionKey = u"ZinDle-sK3y!7\u00C6";

engine::Ref<SaveDataManager> SaveDataManager::Instance;

std::string_view SaveDataManager::KeyOf(SaveDataTypes type) {
  switch (type) {
    case SaveDataTypes::SavedData_Levels: return "SavedData_Levels";
    case SaveDataTypes::SavedData_Settings: return "SavedData_Settings";
    case SaveDataTypes::SavedData_Analytics: return "SavedData_Analytics";
  }
  return "SavedData_Levels";
}

void SaveDataManager::Awake() {
  if (!Instance) Instance = this;
}

void SaveDataManager::Start() { LoadData(); }

// --- Loading and saving ---------------------------------------------------------------------
void SaveDataManager::LoadData() {
  engine::KeyValueStore& store = GameStore::Get();
  std::string settingsText = store.GetString(std::string(KeyOf(SaveDataTypes::SavedData_Settings)), "");
  PlayerSettings = DecryptString(settingsText, SettingsStore{});
  std::string analyticsText = store.GetString(std::string(KeyOf(SaveDataTypes::SavedData_Analytics)), "");
  PlayerAnalytics = DecryptString(analyticsText, AnalyticsStore{});
}

void SaveDataManager::SaveData() {
  // An encoding failure keeps the stored record rather than overwriting it with nothing.
  Store(SaveDataTypes::SavedData_Settings, EncryptData(PlayerSettings));
  Store(SaveDataTypes::SavedData_Analytics, EncryptData(PlayerAnalytics));
}

void SaveDataManager::SaveSingle(SaveDataTypes SelectedSave) {
  switch (SelectedSave) {
    case SaveDataTypes::SavedData_Settings: Store(SelectedSave, EncryptData(PlayerSettings)); break;
    case SaveDataTypes::SavedData_Analytics: Store(SelectedSave, EncryptData(PlayerAnalytics)); break;
    case SaveDataTypes::SavedData_Levels: break;
  }
}

void SaveDataManager::SaveAll() {
  if (!Instance) {
    engine::Log::Warning(kTag, "SaveAll: no save-data manager");
    return;
  }
  Instance->SaveData();
  GameStore::Get().Save();
}

void SaveDataManager::DeleteSaveData() {
  engine::Log::Info(kTag, "Clearing all saved data!");
  GameStore::Get().DeleteAll();
  LoadData();
  SaveData();
}

void SaveDataManager::Store(SaveDataTypes type, const std::string& text) {
  if (text.empty()) return;
  GameStore::Get().SetString(std::string(KeyOf(type)), text);
}

// --- Encoding -------------------------------------------------------------------------------
std::string SaveDataManager::EncryptData(const SettingsStore& SessionData) const {
  return Encode(GraphOf(SessionData));
}

std::string SaveDataManager::EncryptData(const AnalyticsStore& SessionData) const {
  return Encode(GraphOf(SessionData));
}

std::string SaveDataManager::Encode(const engine::nrbf::Graph& graph) const {
  auto stored = engine::EncodeStoredText(graph, Key());
  if (!stored) {
    engine::Log::Error(kTag, "Save data serialization failed! Reason: " + stored.Error());
    return {};
  }
  return stored.TakeValue();
}

SettingsStore SaveDataManager::DecryptString(const std::string& LoadedRawData,
                                             const SettingsStore& DefaultReturnVal) const {
  return DecodeRecord(LoadedRawData, Key(), DefaultReturnVal);
}

AnalyticsStore SaveDataManager::DecryptString(const std::string& LoadedRawData,
                                              const AnalyticsStore& DefaultReturnVal) const {
  return DecodeRecord(LoadedRawData, Key(), DefaultReturnVal);
}

std::string SaveDataManager::EncodeBuffer(std::span<const uint8_t> buffer) const {
  return engine::EncodeStoredBytes(buffer, Key());
}

engine::Result<std::vector<uint8_t>> SaveDataManager::DecodeBuffer(const std::string& stored) const {
  return engine::DecodeStoredBytes(stored, Key());
}
