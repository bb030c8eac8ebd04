#pragma once
// Typed key-value store: 32-bit integers, 32-bit floats and strings by key, held in memory.
// Save() writes every change since the last save to an SQLite file in one transaction, so a
// process that dies loses only what it had not saved and the file always holds the state of
// the last completed save. Main thread only: the store takes no locks.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

struct sqlite3;

namespace engine {

class KeyValueStore {
 public:
  /// A store that never touches the disk (tests, and the fallback when no file can be used).
  static std::unique_ptr<KeyValueStore> InMemory();
  /// Loads the store file, creating it when missing. A corrupt file is logged, moved aside as
  /// "<path>.corrupt-<n>" and the store starts empty. A file the process may not open or
  /// create (or whose folder it may not write) is left alone and logged with what refused;
  /// the store then keeps changes in memory only. Each stored value that cannot be read is
  /// logged with its key and skipped. Never returns null.
  static std::unique_ptr<KeyValueStore> Open(const std::string& sqlitePath);

  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// A missing key, or one holding another type, gives the default.
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;

  /// Replaces the key's value and type.
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);

  enum class Type { None, Int, Float, String };
  /// The type of the value under `key`; None when there is none.
  Type TypeOf(const std::string& key) const;

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  /// Writes all pending changes (deletions included) in one transaction. On failure logs an
  /// error, keeps the changes pending and returns false. An in-memory store just clears them.
  bool Save();
  bool HasUnsavedChanges() const;

  /// The store file, empty for an in-memory store.
  const std::string& Path() const { return m_path; }

 private:
  using Value = std::variant<int32_t, float, std::string>;

  KeyValueStore() = default;
  void Set(const std::string& key, Value value);
  bool OpenFile();
  bool LoadAll();
  void CheckWritable();
  void ReportNoAccess(bool existed, const std::string& reason);
  void CloseFile();
  void MoveAside();
  bool WriteChanges();

  std::string m_path;
  sqlite3* m_db = nullptr;
  std::map<std::string, Value> m_values;
  // Keys changed since the last save; nullopt marks a deletion.
  std::map<std::string, std::optional<Value>> m_pending;
  bool m_clearPending = false;
  std::string m_checkFailure;  // why the last open's integrity check failed
  std::string m_unwritable;    // why saves cannot reach the file; empty when they can
};

}  // namespace engine
