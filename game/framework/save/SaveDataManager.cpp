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

void LoadFailed(std::string_view key, const std::string& why) {
  engine::Log::Error(kTag, "Load data serialization failed! Reason: " + std::string(key) + ": " + why);
}

// One decode path for both records: a bad text, one too long to be a record, or a record of the
// wrong shape logs one line naming the record's key and gives the fallback.
template <class Record>
Record DecodeRecord(const std::string& text, std::string_view storageKey, const engine::ScrambleKey& key,
                    const Record& fallback) {
  if (text.empty()) return fallback;
  // Refused before decoding: the decoders' working copies would take several times its size.
  if (text.size() > SaveDataManager::kMaxRecordTextBytes) {
    LoadFailed(storageKey, "the stored text is " + std::to_string(text.size()) + " bytes, above the cap of " +
                               std::to_string(SaveDataManager::kMaxRecordTextBytes));
    return fallback;
  }
  auto doc = engine::DecodeStoredText(text, key);
  if (!doc) {
    LoadFailed(storageKey, doc.Error());
    return fallback;
  }
  auto record = Record::FromObject(doc.Value().graph.Root());
  if (!record) {
    LoadFailed(storageKey, record.Error());
    return fallback;
  }
  return record.TakeValue();
}

// The record text under `key`; empty when there is none. A value of another type is not a
// record: it is named in one error line and the record keeps its defaults.
std::string ReadRecordText(const engine::KeyValueStore& store, std::string_view key) {
  const std::string name(key);
  switch (store.TypeOf(name)) {
    case engine::KeyValueStore::Type::None: return {};
    case engine::KeyValueStore::Type::String: return store.GetString(name, "");
    case engine::KeyValueStore::Type::Int: LoadFailed(key, "the store holds an integer there, not a record text"); return {};
    case engine::KeyValueStore::Type::Float: LoadFailed(key, "the store holds a float there, not a record text"); return {};
  }
  return {};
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
  PlayerSettings = DecryptString(ReadRecordText(store, KeyOf(SaveDataTypes::SavedData_Settings)), SettingsStore{});
  PlayerAnalytics = DecryptString(ReadRecordText(store, KeyOf(SaveDataTypes::SavedData_Analytics)), AnalyticsStore{});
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
  return DecodeRecord(LoadedRawData, KeyOf(SaveDataTypes::SavedData_Settings), Key(), DefaultReturnVal);
}

AnalyticsStore SaveDataManager::DecryptString(const std::string& LoadedRawData,
                                              const AnalyticsStore& DefaultReturnVal) const {
  return DecodeRecord(LoadedRawData, KeyOf(SaveDataTypes::SavedData_Analytics), Key(), DefaultReturnVal);
}

std::string SaveDataManager::EncodeBuffer(std::span<const uint8_t> buffer) const {
  return engine::EncodeStoredBytes(buffer, Key());
}

engine::Result<std::vector<uint8_t>> SaveDataManager::DecodeBuffer(const std::string& stored) const {
  return engine::DecodeStoredBytes(stored, Key());
}
