#include "game/framework/save/SaveDataManager.h"

#include "engine/core/Log.h"
#include "engine/formats/Base64.h"
#include "engine/formats/NrbfWriter.h"
#include "engine/formats/TextEncoding.h"
#include "engine/formats/UrlEscape.h"
#include "engine/storage/KeyValueStore.h"
#include "game/framework/save/GameStore.h"

namespace {
constexpr const char* kTag = "framework";

// Base64 text is ASCII; anything wider in it cannot decode.
bool ToAscii(const std::u16string& text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c > 0x7F) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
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
  engine::nrbf::Graph graph;
  graph.SetRoot(SessionData.ToObject(graph));
  return Encode(graph);
}

std::string SaveDataManager::EncryptData(const AnalyticsStore& SessionData) const {
  engine::nrbf::Graph graph;
  graph.SetRoot(SessionData.ToObject(graph));
  return Encode(graph);
}

std::string SaveDataManager::Encode(const engine::nrbf::Graph& graph) const {
  auto serialized = engine::nrbf::Serialize(graph);
  if (!serialized) {
    engine::Log::Error(kTag, "Save data serialization failed! Reason: " + serialized.Error());
    return {};
  }
  // The whole buffer, zero bytes behind the stream included.
  return EncodeBuffer(serialized.Value().buffer);
}

std::string SaveDataManager::EncodeBuffer(std::span<const uint8_t> buffer) const {
  std::string base64 = engine::Base64Encode(buffer);
  std::u16string scrambled = Scramble(std::u16string(base64.begin(), base64.end()));
  return engine::UrlEscape(engine::Utf16ToUtf8(scrambled));
}

engine::Result<std::vector<uint8_t>> SaveDataManager::DecodeBuffer(const std::string& stored) const {
  using R = engine::Result<std::vector<uint8_t>>;
  std::u16string scrambled = engine::Utf8ToUtf16(engine::UrlUnescape(stored));
  std::string base64;
  if (!ToAscii(Scramble(std::move(scrambled)), base64)) return R::Fail("the text is not Base64");
  return engine::Base64Decode(base64);
}

engine::Result<engine::nrbf::Document> SaveDataManager::Decode(const std::string& stored) const {
  auto bytes = DecodeBuffer(stored);
  if (!bytes) return engine::Result<engine::nrbf::Document>::Fail(bytes.Error());
  // The reader stops at the message end; the zero bytes behind it are not read.
  return engine::nrbf::Deserialize(bytes.Value());
}

SettingsStore SaveDataManager::DecryptString(const std::string& LoadedRawData,
                                             const SettingsStore& DefaultReturnVal) const {
  if (LoadedRawData.empty()) return DefaultReturnVal;
  auto doc = Decode(LoadedRawData);
  if (!doc) {
    engine::Log::Error(kTag, "Load data serialization failed! Reason: " + doc.Error());
    return DefaultReturnVal;
  }
  auto record = SettingsStore::FromObject(doc.Value().graph.Root());
  if (!record) {
    engine::Log::Error(kTag, "Load data serialization failed! Reason: " + record.Error());
    return DefaultReturnVal;
  }
  return record.Value();
}

AnalyticsStore SaveDataManager::DecryptString(const std::string& LoadedRawData,
                                              const AnalyticsStore& DefaultReturnVal) const {
  if (LoadedRawData.empty()) return DefaultReturnVal;
  auto doc = Decode(LoadedRawData);
  if (!doc) {
    engine::Log::Error(kTag, "Load data serialization failed! Reason: " + doc.Error());
    return DefaultReturnVal;
  }
  auto record = AnalyticsStore::FromObject(doc.Value().graph.Root());
  if (!record) {
    engine::Log::Error(kTag, "Load data serialization failed! Reason: " + record.Error());
    return DefaultReturnVal;
  }
  return record.Value();
}

// --- Scramble -------------------------------------------------------------------------------
int SaveDataManager::ScrambleStride(int length, int iterationLimit) {
  if (iterationLimit <= 0 || length < iterationLimit) return 1;
  return length / iterationLimit;
}

std::u16string SaveDataManager::Scramble(std::u16string text) const {
  if (EncryptionKey.empty()) return text;
  const int length = static_cast<int>(text.size());
  const int stride = ScrambleStride(length, IterationLimit);
  const int count = length / stride;
  const std::size_t keyLength = EncryptionKey.size();
  for (int i = 0; i < count; ++i) {
    std::size_t p = static_cast<std::size_t>(i) * stride;
    text[p] = static_cast<char16_t>(text[p] ^ EncryptionKey[p % keyLength]);
  }
  return text;
}
