#pragma once
// A small wrapper over PCRE2 (8-bit, UTF mode): compile with an error text, search, replace.
// Look-behind and negative look-ahead work as in PCRE2 (look-behind of bounded length).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/Result.h"

namespace engine {

struct RegexMatch {
  /// Byte offsets into the subject; groups[0] is the whole match, unset groups are nullopt.
  std::vector<std::optional<std::pair<size_t, size_t>>> groups;

  size_t Start() const { return groups[0]->first; }
  size_t End() const { return groups[0]->second; }
  /// The text of group i in `subject`; empty for an unset group.
  std::string_view Group(std::string_view subject, size_t i = 0) const;
};

class Regex {
 public:
  struct Options {
    bool caseless = false;
    bool multiline = false;
  };

  /// The error names the problem and its offset in the pattern.
  static Result<Regex> Compile(std::string_view pattern, Options options);
  static Result<Regex> Compile(std::string_view pattern) { return Compile(pattern, Options{}); }

  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  ~Regex();

  /// First match at or after byte offset `start`. A search that hits the backtracking limit
  /// counts as no match, so a hostile subject cannot hang the caller.
  std::optional<RegexMatch> Search(std::string_view subject, size_t start = 0) const;
  bool IsMatch(std::string_view subject) const { return Search(subject).has_value(); }
  std::vector<RegexMatch> SearchAll(std::string_view subject) const;
  /// Replaces the first or every match; "$1" or "${name}" in `replacement` insert groups.
  Result<std::string> Replace(std::string_view subject, std::string_view replacement, bool all = true) const;

 private:
  struct Impl;
  explicit Regex(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
