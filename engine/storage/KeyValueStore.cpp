/*
 * Keeps typed values in a memory map and mirrors them to one SQLite table, kv. Open loads the
 * whole file into m_values, and the getters read only that map; setters and deletions also record
 * what changed in m_pending or m_clearPending. Save replays those records in one transaction and
 * forgets them only after the commit. When opening fails, the error decides whether the file is
 * left alone (locked or refused) or moved aside for a fresh one. An empty m_path means memory
 * only, while a null m_db or a filled m_unwritable makes Save refuse and keep the changes.
 */
#include "engine/storage/KeyValueStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "storage";
// A second process holding the file gets this long before a read or save gives up.
constexpr int kBusyTimeoutMs = 1000;

// Type tags of the "type" column.
constexpr int kTypeInt = 1;
// These tags are stored in the file: renumbering them would make existing rows load as another
// type or be skipped.
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

// Owns a prepared statement for the length of one operation.
class Statement {
 public:
  // If preparing fails, m_stmt stays null and finalizing it does nothing, so callers only need to
  // test Ok().
  Statement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
  ~Statement() { sqlite3_finalize(m_stmt); }
  // A copy would finalize the same statement twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return m_rc == SQLITE_OK && m_stmt; }
  sqlite3_stmt* Get() const { return m_stmt; }

 private:
  sqlite3_stmt* m_stmt = nullptr;
  int m_rc = SQLITE_OK;
};

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  // The explicit length keeps zero bytes inside the text, and SQLITE_TRANSIENT makes SQLite copy
  // it, so `text` need not outlive the call.
  return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
         SQLITE_OK;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  // The data is fetched before its size, so that the size describes the form just returned. NULL
  // and empty values both give an empty string.
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  int size = sqlite3_column_bytes(stmt, column);
  return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

bool IsBusy(int code) {
  // Extended codes carry the primary code in the low byte: SQLITE_BUSY_RECOVERY is 261, and 261 &
  // 0xff is 5, SQLITE_BUSY.
  int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A file the process may not open or create is not broken: moving it aside would not help.
bool IsAccessFailure(int code, int systemErrno) {
  int primary = code & 0xff;
  if (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_READONLY || primary == SQLITE_AUTH)
    return true;
  // An I/O error can also be a real read failure, so it counts as a refusal only when the system's
  // errno names permissions.
  return primary == SQLITE_IOERR && (systemErrno == EACCES || systemErrno == EPERM || systemErrno == EROFS);
}

std::string FolderOf(const std::string& path) {
  // "data/kv.db" gives "data"; a bare "kv.db" has no parent and gives ".", the working folder.
  std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// Why the process cannot write `path` (a file or a folder); empty when it can.
std::string WriteRefusal(const std::string& path) {
  if (::access(path.c_str(), W_OK) == 0) return "";
  return std::strerror(errno);
}

// Keys come from the file: shown shortened, with control bytes escaped.
std::string Printable(const std::string& key) {
  std::string out;
  for (char c : key.substr(0, 64)) {
    // As a signed char, a byte from 0x80 up would be negative and pass for a control byte;
    // unsigned, UTF-8 text goes through unchanged. A tab becomes \x09.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '"') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  if (key.size() > 64) out += "...";
  return out;
}

const char* ColumnTypeName(int columnType) {
  switch (columnType) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a float";
    case SQLITE_TEXT: return "a text";
    case SQLITE_BLOB: return "bytes";
    default: return "NULL";
  }
}

}  // namespace

// The constructor is private, which rules out std::make_unique.
std::unique_ptr<KeyValueStore> KeyValueStore::InMemory() { return std::unique_ptr<KeyValueStore>(new KeyValueStore()); }

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& sqlitePath) {
  std::unique_ptr<KeyValueStore> store(new KeyValueStore());
  store->m_path = sqlitePath;
  if (sqlitePath.empty()) {
    Log::Error(kTag, "key-value store opened with an empty path; keeping it in memory");
    return store;
  }
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(sqlitePath).parent_path();
  // The error is not examined here: a folder that is still missing makes the open below fail.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  // Must be asked before OpenFile, which creates a missing file.
  const bool existed = std::filesystem::exists(sqlitePath, ec);
  if (store->OpenFile() && store->LoadAll()) {
    store->CheckWritable();
    return store;
  }

  // A failed open normally still leaves a handle to read the error from. Without one, the code
  // falls back to SQLITE_CANTOPEN, which leaves the file alone.
  int code = store->m_db ? sqlite3_extended_errcode(store->m_db) : SQLITE_CANTOPEN;
  int systemErrno = store->m_db ? sqlite3_system_errno(store->m_db) : 0;
  std::string reason = !store->m_checkFailure.empty() ? store->m_checkFailure
                       : store->m_db                   ? sqlite3_errmsg(store->m_db)
                                                       : "cannot open";
  if (IsBusy(code)) {
    // Another process holds the file: it is not broken, so leave it alone.
    Log::Error(kTag, "store file " + sqlitePath + " is locked (" + reason + "); changes will not be saved");
    // Closing nulls m_db, so later saves fail and keep their changes pending. Clearing drops the
    // rows a broken-off load had already read.
    store->CloseFile();
    store->m_values.clear();
    return store;
  }
  // A filled m_checkFailure means the file could be read but its content is bad, so it goes on to
  // be moved aside.
  if (store->m_checkFailure.empty() && IsAccessFailure(code, systemErrno)) {
    store->ReportNoAccess(existed, systemErrno != 0 ? std::strerror(systemErrno) : reason);
    store->CloseFile();
    store->m_values.clear();
    return store;
  }
  Log::Error(kTag, "store file " + sqlitePath + " is unreadable or corrupt (" + reason + ")");
  store->MoveAside();
  store->m_values.clear();
  // If moving aside failed, this meets the same bad file again, and the store ends up without a
  // file.
  if (!store->OpenFile() || !store->LoadAll()) {
    Log::Error(kTag, "cannot create store file " + sqlitePath + "; changes will not be saved");
    store->CloseFile();
    store->m_values.clear();
  }
  return store;
}

KeyValueStore::~KeyValueStore() { CloseFile(); }

// Blames the folder only when a new file was to be created in it; otherwise the file itself is
// named. Save repeats the text in m_unwritable at each refused attempt.
void KeyValueStore::ReportNoAccess(bool existed, const std::string& reason) {
  const std::string folder = FolderOf(m_path);
  std::string folderRefusal = WriteRefusal(folder);
  if (!existed && !folderRefusal.empty()) {
    m_unwritable = "the folder " + folder + " is not writable (" + folderRefusal + ")";
    Log::Error(kTag, "cannot create store file " + m_path + ": " + m_unwritable + "; changes will not be saved");
    return;
  }
  m_unwritable = std::string("the file cannot be ") + (existed ? "opened" : "created") + " (" + reason + ")";
  Log::Error(kTag, std::string("cannot ") + (existed ? "open" : "create") + " store file " + m_path + " (" + reason +
                       "); changes will not be saved");
}

void KeyValueStore::CheckWritable() {
  // SQLite opens a file it may not write read-only without a word, and a folder that takes no
  // journal fails only at the first save: say so now, naming what refuses.
  std::string refusal = WriteRefusal(m_path);
  // The permission test can pass although SQLite got only a read-only handle, so the connection is
  // asked as well; 1 means read-only.
  if (refusal.empty() && sqlite3_db_readonly(m_db, "main") == 1) refusal = "opened read-only";
  if (!refusal.empty()) {
    m_unwritable = "the file is not writable (" + refusal + ")";
  } else if (std::string folder = FolderOf(m_path), why = WriteRefusal(folder); !why.empty()) {
    m_unwritable = "its folder " + folder + " is not writable (" + why + ")";
  }
  if (!m_unwritable.empty())
    Log::Error(kTag, "store file " + m_path + " is read but cannot be saved: " + m_unwritable +
                         "; changes will not be saved");
}

// On failure m_db is left open, because Open still reads the error code and message from it.
bool KeyValueStore::OpenFile() {
  CloseFile();
  m_checkFailure.clear();
  int rc = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return false;
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  // Rollback journal with full syncs: a kill at any point leaves the last committed state,
  // restored from the journal at the next open.
  if (!Exec(m_db, "PRAGMA journal_mode=DELETE") || !Exec(m_db, "PRAGMA synchronous=FULL")) return false;

  // Reading the whole file finds garbage and truncation before any value is trusted.
  Statement check(m_db, "PRAGMA quick_check");
  if (!check.Ok()) return false;
  // A sound database gives the single row "ok", a new empty one included; otherwise the rows
  // describe problems, and the first is kept as the reason.
  int step = sqlite3_step(check.Get());
  if (step != SQLITE_ROW) return false;
  if (ColumnText(check.Get(), 0) != "ok") {
    m_checkFailure = "failed its check: " + ColumnText(check.Get(), 0);
    return false;
  }
  // `value` has no declared type, so SQLite stores each value in the class it was bound with, and
  // it may be NULL because NaN is stored that way.
  return Exec(m_db,
              "CREATE TABLE IF NOT EXISTS kv ("
              "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
}

// A row loads only if its tag and its stored class agree; others are logged and skipped without
// failing the load.
bool KeyValueStore::LoadAll() {
  m_values.clear();
  Statement select(m_db, "SELECT key, type, value FROM kv");
  if (!select.Ok()) return false;
  int rc;
  while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW) {
    sqlite3_stmt* s = select.Get();
    std::string key = ColumnText(s, 0);
    int type = sqlite3_column_int(s, 1);
    int columnType = sqlite3_column_type(s, 2);
    if (type == kTypeInt && columnType == SQLITE_INTEGER) {
      // Read at full width so that the range test can see the excess: read as 32 bits, 4294967297
      // would silently become 1.
      sqlite3_int64 v = sqlite3_column_int64(s, 2);
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        Log::Error(kTag, "store file " + m_path + ": the integer under \"" + Printable(key) +
                             "\" is outside 32 bits; skipped");
        continue;
      }
      m_values[key] = static_cast<int32_t>(v);
    } else if (type == kTypeFloat && (columnType == SQLITE_FLOAT || columnType == SQLITE_INTEGER)) {
      m_values[key] = static_cast<float>(sqlite3_column_double(s, 2));
    } else if (type == kTypeFloat && columnType == SQLITE_NULL) {
      // SQLite keeps NaN as NULL.
      m_values[key] = std::numeric_limits<float>::quiet_NaN();
    } else if (type == kTypeString && (columnType == SQLITE_TEXT || columnType == SQLITE_BLOB)) {
      m_values[key] = ColumnText(s, 2);
    } else {
      const char* expected = type == kTypeInt ? "an integer" : type == kTypeFloat ? "a float" : type == kTypeString ? "a text" : nullptr;
      Log::Error(kTag, "store file " + m_path + ": the value under \"" + Printable(key) + "\" cannot be read (" +
                           (expected ? std::string(ColumnTypeName(columnType)) + " where " + expected + " belongs"
                                     : "unknown type " + std::to_string(type)) +
                           "); skipped");
    }
  }
  // The loop also ends on an error or a lock; only SQLITE_DONE proves that every row was seen.
  return rc == SQLITE_DONE;
}

void KeyValueStore::CloseFile() {
  // Nulling the handle afterwards makes repeated calls harmless.
  if (m_db) sqlite3_close_v2(m_db);
  m_db = nullptr;
}

void KeyValueStore::MoveAside() {
  CloseFile();
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(m_path, ec)) return;
  for (int n = 1; n < 10000; ++n) {
    std::string aside = m_path + ".corrupt-" + std::to_string(n);
    // A leftover journal also makes a name taken, since this file's own journal may be renamed to
    // it. With ".corrupt-1" in use, n = 2 is tried.
    if (fs::exists(aside, ec) || fs::exists(aside + "-journal", ec)) continue;
    fs::rename(m_path, aside, ec);
    if (ec) {
      Log::Error(kTag, "cannot move store file " + m_path + " aside: " + ec.message());
      return;
    }
    // A journal left beside the old file belongs to it; a fresh file must not replay it.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      std::error_code ignored;
      if (fs::exists(m_path + suffix, ignored)) fs::rename(m_path + suffix, aside + suffix, ignored);
    }
    Log::Error(kTag, "store file " + m_path + " moved aside to " + aside + "; starting empty");
    return;
  }
  Log::Error(kTag, "cannot move store file " + m_path + " aside: no free name");
}

KeyValueStore::Type KeyValueStore::TypeOf(const std::string& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return Type::None;
  if (std::holds_alternative<int32_t>(it->second)) return Type::Int;
  if (std::holds_alternative<float>(it->second)) return Type::Float;
  return Type::String;
}

int KeyValueStore::GetInt(const std::string& key, int def) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return def;
  // get_if gives null for another type, so nothing is converted: a stored float 2.0 read here
  // returns `def`.
  const int32_t* v = std::get_if<int32_t>(&it->second);
  return v ? *v : def;
}

float KeyValueStore::GetFloat(const std::string& key, float def) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

void KeyValueStore::SetInt(const std::string& key, int value) { Set(key, static_cast<int32_t>(value)); }
void KeyValueStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void KeyValueStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void KeyValueStore::Set(const std::string& key, Value value) {
  // The pending copy must come first, as the next line moves `value` away. It also replaces an
  // earlier pending deletion of the key.
  m_pending[key] = value;
  m_values[key] = std::move(value);
}

bool KeyValueStore::HasKey(const std::string& key) const { return m_values.count(key) > 0; }

void KeyValueStore::DeleteKey(const std::string& key) {
  // A key that was set but never saved still leaves a deletion here, which later matches no row.
  if (m_values.erase(key) > 0) m_pending[key] = std::nullopt;
}

void KeyValueStore::DeleteAll() {
  m_values.clear();
  // Earlier changes are moot once the table is emptied; those made from now on are written after
  // the clearing.
  m_pending.clear();
  m_clearPending = true;
}

bool KeyValueStore::HasUnsavedChanges() const { return m_clearPending || !m_pending.empty(); }

bool KeyValueStore::Save() {
  if (!HasUnsavedChanges()) return true;
  if (m_path.empty()) {
    m_pending.clear();
    m_clearPending = false;
    return true;
  }
  // Tested before m_db, which is also null after a refused open, so that the log names the real
  // cause.
  if (!m_unwritable.empty()) {
    Log::Error(kTag, "cannot save store file " + m_path + ": " + m_unwritable + "; changes kept");
    return false;
  }
  if (!m_db) {
    Log::Error(kTag, "cannot save store file " + m_path + ": the file is not open");
    return false;
  }
  if (!WriteChanges()) {
    // The message is read before ROLLBACK, which would replace it. The rollback ends the open
    // transaction so that a later Save can begin a new one.
    Log::Error(kTag, "saving store file " + m_path + " failed (" + sqlite3_errmsg(m_db) + "); changes kept");
    Exec(m_db, "ROLLBACK");
    return false;
  }
  m_pending.clear();
  m_clearPending = false;
  return true;
}

// Returns with the transaction still open when a step after BEGIN fails; Save rolls it back.
bool KeyValueStore::WriteChanges() {
  // IMMEDIATE takes the write lock now, so a competing writer shows up before any change is made.
  if (!Exec(m_db, "BEGIN IMMEDIATE")) return false;
  // Must run before the upserts, or it would wipe the new values.
  if (m_clearPending && !Exec(m_db, "DELETE FROM kv")) return false;

  Statement upsert(m_db, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)");
  Statement erase(m_db, "DELETE FROM kv WHERE key = ?1");
  if (!upsert.Ok() || !erase.Ok()) return false;

  for (const auto& [key, value] : m_pending) {
    sqlite3_stmt* s = value ? upsert.Get() : erase.Get();
    // A statement that has been stepped must be reset before it can be bound again, and a reset
    // alone keeps the old bindings.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (!BindText(s, 1, key)) return false;
    if (value) {
      bool bound = false;
      if (const int32_t* i = std::get_if<int32_t>(&*value)) {
        // Tag and value class must match what LoadAll accepts: SetInt("lives", 3) is stored as
        // ("lives", 1, 3).
        bound = sqlite3_bind_int(s, 2, kTypeInt) == SQLITE_OK && sqlite3_bind_int64(s, 3, *i) == SQLITE_OK;
      } else if (const float* f = std::get_if<float>(&*value)) {
        bound = sqlite3_bind_int(s, 2, kTypeFloat) == SQLITE_OK && sqlite3_bind_double(s, 3, *f) == SQLITE_OK;
      } else {
        bound = sqlite3_bind_int(s, 2, kTypeString) == SQLITE_OK &&
                BindText(s, 3, std::get<std::string>(*value));
      }
      if (!bound) return false;
    }
    if (sqlite3_step(s) != SQLITE_DONE) return false;
  }
  return Exec(m_db, "COMMIT");
}

}  // namespace engine
