#pragma once
// The program's persistent data folder: whole-file access by plain file name. Names are
// checked against a safe character set and never leave the folder, so names built from
// downloaded or stored data cannot reach other paths. Writes are atomic: a temporary file in
// the same folder is written, synced and renamed over the target.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DataFolder {
 public:
  explicit DataFolder(std::string root);

  /// $XDG_DATA_HOME/<appName> when that is set to an absolute path, else ~/.local/share/<appName>.
  static std::string DefaultRoot(const std::string& appName = "zindle");

  const std::string& Root() const { return m_root; }
  /// Creates the folder (and its parents) when missing. False when it cannot.
  bool EnsureExists();

  /// A plain file name: 1 to 200 characters of [A-Za-z0-9._-], not "." or "..".
  static bool IsSafeName(std::string_view name);
  /// Full path of a file in the folder; empty for an unsafe name.
  std::string PathOf(std::string_view name) const;

  /// Names of the files matching a wildcard ('*' any run, '?' one character), sorted.
  std::vector<std::string> List(std::string_view wildcard) const;
  bool Exists(std::string_view name) const;
  /// Whole file contents; nullopt when missing, unreadable or the name is unsafe.
  std::optional<std::string> ReadText(std::string_view name) const;
  std::optional<std::vector<uint8_t>> ReadBytes(std::string_view name) const;
  /// The same, with the reason of a failure in `error` ("file not found", the system's text...).
  std::optional<std::vector<uint8_t>> ReadBytes(std::string_view name, std::string& error) const;
  /// Replaces the file atomically; false (and the old file untouched) on failure.
  bool WriteText(std::string_view name, std::string_view text);
  bool WriteBytes(std::string_view name, const std::vector<uint8_t>& bytes);
  /// The same, with the reason of a failure in `error`.
  bool WriteBytes(std::string_view name, const std::vector<uint8_t>& bytes, std::string& error);
  /// Removes the file; false when it was not there or cannot be removed.
  bool Delete(std::string_view name);

  /// Wildcard match of a whole name: '*' matches any run of characters, '?' exactly one.
  static bool MatchesWildcard(std::string_view name, std::string_view wildcard);

 private:
  bool CheckName(std::string_view name, const char* operation) const;
  bool WriteAtomically(std::string_view name, const char* data, std::size_t size, std::string* error);
  std::optional<std::string> ReadAll(std::string_view name, std::string* error) const;

  std::string m_root;
};

/// Holds a data folder for one process, so that a second program started on the same folder
/// can refuse to run rather than write into the same store and log. The lock is the kernel's
/// (flock on the folder itself): it needs no write access and goes with the process however it
/// ends, kill -9 included.
class DataFolderLock {
 public:
  enum class Outcome {
    Locked,  // the lock is held
    InUse,   // another process holds it
    Failed,  // the folder cannot be opened or locked; `error` says why
  };
  /// Tries once, without waiting. `lock` holds the lock when the outcome is Locked.
  static Outcome Acquire(const std::string& folder, std::unique_ptr<DataFolderLock>& lock, std::string& error);

  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  explicit DataFolderLock(int fd) : m_fd(fd) {}
  int m_fd = -1;
};

}  // namespace engine
