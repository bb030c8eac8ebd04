#pragma once
// SaveDataManager: owns the two save records and their stored text in the key-value store
// (engine/formats/StoredText.h, under this manager's scramble key). Its Start runs before every
// other Start so the records are loaded before anyone reads them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/formats/Nrbf.h"
#include "engine/formats/Result.h"
#include "engine/formats/Scramble.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/save/SettingsStore.h"

class SaveDataManager : public engine::Behaviour {
  ENGINE_COMPONENT(SaveDataManager)

 public:
  enum class SaveDataTypes { SavedData_Levels = 0, SavedData_Settings = 1, SavedData_Analytics = 2 };
  /// The storage key: the member's name.
  static std::string_view KeyOf(SaveDataTypes type);

  /// The scramble key shipped with the game (14 UTF-16 units, one outside ASCII).
  static const std::u16string kDefaultEncryptionKey;
  /// Start before every other component.
  static constexpr int kExecutionOrder = -10000;
  /// Longest stored record text read (bytes). A real record is a few kilobytes; a longer text
  /// is refused before it is decoded.
  static constexpr std::size_t kMaxRecordTextBytes = 1 << 20;

  static engine::Ref<SaveDataManager> Instance;

  // Scene data
  std::u16string EncryptionKey = kDefaultEncryptionKey;
  int IterationLimit = 500;  // characters per stride step

  // The live records, at their defaults until LoadData.
  SettingsStore PlayerSettings;
  AnalyticsStore PlayerAnalytics;

  SaveDataManager() { executionOrder = kExecutionOrder; }

  void LoadData();
  /// Stores both records without flushing.
  void SaveData();
  /// Stores one record without flushing; SavedData_Levels stores nothing.
  void SaveSingle(SaveDataTypes SelectedSave);
  /// SaveData on the instance, then flushes the store.
  static void SaveAll();
  /// Deletes every key of the store, then stores both records at their defaults.
  void DeleteSaveData();

  /// The stored text of a record; empty when encoding fails.
  std::string EncryptData(const SettingsStore& SessionData) const;
  std::string EncryptData(const AnalyticsStore& SessionData) const;
  /// The record decoded from stored text; `DefaultReturnVal` when the text is empty or bad (a
  /// bad text, or one above kMaxRecordTextBytes, is one error line naming the record's key).
  SettingsStore DecryptString(const std::string& LoadedRawData, const SettingsStore& DefaultReturnVal) const;
  AnalyticsStore DecryptString(const std::string& LoadedRawData, const AnalyticsStore& DefaultReturnVal) const;

  /// The scramble key and stride limit of the stored text, from the scene fields.
  engine::ScrambleKey Key() const { return {EncryptionKey, IterationLimit}; }
  /// Stored text of serialized bytes under this manager's key, and back (for buffers that do not
  /// come from a record, as the peer tests compare).
  std::string EncodeBuffer(std::span<const uint8_t> buffer) const;
  engine::Result<std::vector<uint8_t>> DecodeBuffer(const std::string& stored) const;

 protected:
  void Awake() override;
  void Start() override;

  /// The stored text of a record graph; empty when serialization fails.
  virtual std::string Encode(const engine::nrbf::Graph& graph) const;

 private:
  void Store(SaveDataTypes type, const std::string& text);
};
