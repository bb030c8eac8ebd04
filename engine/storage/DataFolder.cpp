/*
 * Stores named files in one flat folder. Each operation that takes a name first passes it through
 * CheckName, then PathOf joins it to the root. Reads go through ReadAll and writes through
 * WriteAtomically, which replaces a file by renaming a finished temporary one. Links and folders
 * are not treated as files. DataFolderLock separately keeps a second holder out of a folder
 * through a lock on the folder itself.
 */
#include "engine/storage/DataFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "storage";
// A temporary name adds 2 bytes of prefix and 9 of suffix, so the longest is 211 bytes, below the
// usual 255 byte limit for a file name.
constexpr std::size_t kMaxNameLength = 200;
// Temporary files carry a '~', outside the safe set, so no listing or name can reach them.
constexpr const char* kTempPrefix = ".~";

// The slash is outside this set, so a safe name is a single path component and cannot lead into
// another folder.
bool IsSafeChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// Names come from outside data: show them in logs shortened and with control bytes escaped.
std::string Printable(std::string_view name) {
  std::string out;
  for (char c : name.substr(0, 64)) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and pass as
    // control characters with a wrong hex value. A newline is shown as \x0a.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f || c == '"') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  if (name.size() > 64) out += "...";
  return out;
}

// Must be called before any other call that may change errno.
std::string Errno() { return std::strerror(errno); }

bool WriteFully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // A write may take only part of the data, so the loop advances by what was accepted and
    // repeats.
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset. The user database is asked next, and the current folder is the
  // last resort.
  if (home && *home) return home;
  struct passwd pw {};
  struct passwd* result = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir) return result->pw_dir;
  return ".";
}

}  // namespace

// Trailing slashes are dropped, so "/data//" becomes "/data", while a lone "/" stays.
DataFolder::DataFolder(std::string root) : m_root(std::move(root)) {
  while (m_root.size() > 1 && m_root.back() == '/') m_root.pop_back();
}

std::string DataFolder::DefaultRoot(const std::string& appName) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid for XDG variables and are ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + appName;
  return HomeDir() + "/.local/share/" + appName;
}

bool DataFolder::EnsureExists() {
  std::error_code ec;
  if (std::filesystem::is_directory(m_root, ec)) return true;
  std::filesystem::create_directories(m_root, ec);
  if (ec || !std::filesystem::is_directory(m_root, ec)) {
    Log::Error(kTag, "cannot create data folder " + m_root + ": " + ec.message());
    return false;
  }
  return true;
}

bool DataFolder::IsSafeName(std::string_view name) {
  // The two dot names consist of allowed characters, so they need their own test.
  if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), IsSafeChar);
}

std::string DataFolder::PathOf(std::string_view name) const {
  if (!IsSafeName(name)) return {};
  return m_root + "/" + std::string(name);
}

bool DataFolder::CheckName(std::string_view name, const char* operation) const {
  if (IsSafeName(name)) return true;
  Log::Warning(kTag, std::string(operation) + ": refused unsafe file name \"" + Printable(name) + "\"");
  return false;
}

bool DataFolder::MatchesWildcard(std::string_view name, std::string_view wildcard) {
  // Greedy match with one backtrack point: the last '*' seen.
  std::size_t n = 0, w = 0;
  std::size_t starW = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (w < wildcard.size() && (wildcard[w] == '?' || wildcard[w] == name[n])) {
      ++n;
      ++w;
    } else if (w < wildcard.size() && wildcard[w] == '*') {
      starW = w++;
      starN = n;
    } else if (starW != std::string_view::npos) {
      // The last star takes one more character and matching resumes after it. For "a.bak.bak" and
      // "*.bak" the pattern first ends at the middle of the name; the star then grows until it
      // covers "a.bak", and the rest matches.
      w = starW + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (w < wildcard.size() && wildcard[w] == '*') ++w;
  // Only stars may be left over: "a*" matches "a", but "a?" does not.
  return w == wildcard.size();
}

std::vector<std::string> DataFolder::List(std::string_view wildcard) const {
  std::vector<std::string> names;
  DIR* dir = ::opendir(m_root.c_str());
  // A missing folder gives an empty list, not an error.
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (!IsSafeName(name) || !MatchesWildcard(name, wildcard)) continue;
    struct stat st {};
    // The entry itself is examined, so a link is left out even when it points to a regular file.
    // Exists applies the same rule.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  // The system returns entries in no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

bool DataFolder::Exists(std::string_view name) const {
  if (!CheckName(name, "exists")) return false;
  struct stat st {};
  return ::lstat(PathOf(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> DataFolder::ReadAll(std::string_view name, std::string* error) const {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (!CheckName(name, "read")) return fail("unsafe file name");
  // O_NOFOLLOW: a link planted in the folder must not lead reads elsewhere.
  int fd = ::open(PathOf(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    // Saved at once, since the calls below may change errno.
    int err = errno;
    std::string why = std::strerror(err);
    // ELOOP is what O_NOFOLLOW reports for a link. A missing file is returned as an error but not
    // logged, because it is an ordinary case.
    if (err == ELOOP) {
      why = "the file is a link";
      Log::Warning(kTag, "not reading " + PathOf(name) + ": it is a link");
    } else if (err != ENOENT) {
      Log::Warning(kTag, "cannot read " + PathOf(name) + ": " + why);
    }
    return fail(why);
  }
  struct stat st {};
  // Checks the opened descriptor, not the path, so the file tested is the one read. A folder can
  // be opened read-only and is refused here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  std::string data;
  // The size is only a hint; reading goes on until end of file, even if the file grows meanwhile.
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string why = Errno();
      Log::Warning(kTag, "cannot read " + PathOf(name) + ": " + why);
      ::close(fd);
      return fail(why);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

// An empty file gives an empty string; nullopt means the read failed.
std::optional<std::string> DataFolder::ReadText(std::string_view name) const { return ReadAll(name, nullptr); }

std::optional<std::vector<uint8_t>> DataFolder::ReadBytes(std::string_view name) const {
  std::string ignored;
  return ReadBytes(name, ignored);
}

std::optional<std::vector<uint8_t>> DataFolder::ReadBytes(std::string_view name, std::string& error) const {
  std::optional<std::string> data = ReadAll(name, &error);
  if (!data) return std::nullopt;
  return std::vector<uint8_t>(data->begin(), data->end());
}

bool DataFolder::WriteText(std::string_view name, std::string_view text) {
  if (!CheckName(name, "write")) return false;
  return WriteAtomically(name, text.data(), text.size(), nullptr);
}

bool DataFolder::WriteBytes(std::string_view name, const std::vector<uint8_t>& bytes) {
  std::string ignored;
  return WriteBytes(name, bytes, ignored);
}

bool DataFolder::WriteBytes(std::string_view name, const std::vector<uint8_t>& bytes, std::string& error) {
  if (!CheckName(name, "write")) {
    error = "unsafe file name";
    return false;
  }
  return WriteAtomically(name, reinterpret_cast<const char*>(bytes.data()), bytes.size(), &error);
}

// Writes a temporary file in the same folder, syncs it and renames it over the target. Because
// rename replaces the target in one step, a reader sees the old content or the new, never a part.
// On failure before the rename the old file is untouched.
bool DataFolder::WriteAtomically(std::string_view name, const char* data, std::size_t size, std::string* errorOut) {
  if (!EnsureExists()) {
    if (errorOut) *errorOut = "cannot create the data folder";
    return false;
  }
  std::string target = PathOf(name);
  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
    // For "save.dat" this gives a name like ".~save.dat.0012ab34". O_EXCL refuses an existing
    // file, and only that case is retried with a new suffix.
    temp = m_root + "/" + kTempPrefix + std::string(name) + suffix;
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    std::string why = Errno();
    Log::Error(kTag, "cannot write " + target + ": " + why);
    if (errorOut) *errorOut = why;
    return false;
  }
  // The data must reach the disk before the rename; otherwise a power cut could leave the target
  // name on incomplete content.
  bool ok = WriteFully(fd, data, size) && ::fsync(fd) == 0;
  std::string error = ok ? "" : Errno();
  // Close can report a delayed write error. An earlier error is kept, as it is the cause.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = Errno();
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = Errno();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    Log::Error(kTag, "cannot write " + target + ": " + error);
    if (errorOut) *errorOut = error;
    return false;
  }
  // Sync the folder so the rename itself survives a power cut.
  int dirFd = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new content is already in place, so failing to open the folder does not fail the write.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool DataFolder::Delete(std::string_view name) {
  if (!CheckName(name, "delete")) return false;
  std::string path = PathOf(name);
  struct stat st {};
  // A missing file returns false without a warning.
  if (::lstat(path.c_str(), &st) != 0) return false;
  // Only files: a folder of the same name is not ours to remove.
  if (S_ISDIR(st.st_mode)) {
    Log::Warning(kTag, "delete: " + path + " is a folder, not removed");
    return false;
  }
  // For a link this removes the link and leaves what it points to.
  if (::unlink(path.c_str()) != 0) {
    Log::Warning(kTag, "cannot delete " + path + ": " + Errno());
    return false;
  }
  return true;
}

DataFolderLock::Outcome DataFolderLock::Acquire(const std::string& folder, std::unique_ptr<DataFolderLock>& lock,
                                                std::string& error) {
  // Releases a lock the caller already holds through this pointer first; a second descriptor would
  // conflict with it even within one process.
  lock.reset();
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = Errno();
    return Outcome::Failed;
  }
  // LOCK_NB makes this return at once instead of waiting for the other holder.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    Outcome outcome = errno == EWOULDBLOCK ? Outcome::InUse : Outcome::Failed;
    error = outcome == Outcome::InUse ? "another process holds it" : Errno();
    ::close(fd);
    return outcome;
  }
  lock.reset(new DataFolderLock(fd));
  return Outcome::Locked;
}

DataFolderLock::~DataFolderLock() {
  // Closing the descriptor releases the lock. The system does the same when a process dies, so a
  // crash leaves no stale lock.
  if (m_fd >= 0) ::close(m_fd);
}

}  // namespace engine
