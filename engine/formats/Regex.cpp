/*
 * Compiles patterns with PCRE2 and runs searches and replacements under fixed match limits.
 * Compile puts the code and a match context holding the limits into an Impl, which the Regex owns
 * and each later call uses. SearchAll repeats Search from where the last match ended, while
 * Replace leaves the matching to pcre2_substitute. Matches carry byte offsets and no text, so
 * reading a group takes the same subject again.
 */
#include "engine/formats/Regex.h"

// Has to come before the header, where it maps the generic pcre2_ names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace engine {

namespace {

// Enough for any pattern the game uses on URLs; stops catastrophic backtracking.
constexpr uint32_t kMatchLimit = 1000000;
// Bounds nested backtracking; passing either limit makes the match return a negative code.
constexpr uint32_t kDepthLimit = 10000;

std::string ErrorText(int code) {
  PCRE2_UCHAR buf[256];
  int n = pcre2_get_error_message(code, buf, sizeof buf);
  // n is the message length without the terminating zero, or negative when there is no text for
  // the code.
  return n < 0 ? "regular expression error " + std::to_string(code) : std::string(reinterpret_cast<char*>(buf), n);
}

}  // namespace

// Owns both PCRE2 objects. The free functions accept null, so a partly filled Impl can be
// destroyed.
struct Regex::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  ~Impl() {
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

// The stored pair is start and end, so {3, 7} gives 4 bytes. The view points into `subject` and
// lives no longer than its text.
std::string_view RegexMatch::Group(std::string_view subject, size_t i) const {
  if (i >= groups.size() || !groups[i]) return {};
  return subject.substr(groups[i]->first, groups[i]->second - groups[i]->first);
}

Regex::Regex(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defaulted here because unique_ptr needs the complete Impl to destroy it. A moved-from Regex has
// a null m_impl and must be assigned again before use.
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

Result<Regex> Regex::Compile(std::string_view pattern, Options options) {
  // PCRE2_MATCH_INVALID_UTF lets subjects with broken UTF-8 be searched; otherwise they would give
  // an error, which Search reports as no match.
  uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (options.caseless) flags |= PCRE2_CASELESS;
  if (options.multiline) flags |= PCRE2_MULTILINE;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error,
                                   &offset, nullptr);
  if (!code)
    return Result<Regex>::Fail("regular expression error at offset " + std::to_string(offset) + ": " +
                               ErrorText(error));
  auto impl = std::make_unique<Impl>();
  impl->code = code;
  impl->context = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(impl->context, kMatchLimit);
  pcre2_set_depth_limit(impl->context, kDepthLimit);
  return Result<Regex>::Ok(Regex(std::move(impl)));
}

std::optional<RegexMatch> Regex::Search(std::string_view subject, size_t start) const {
  // A start equal to the size is allowed, since an empty match can sit at the very end.
  if (start > subject.size()) return std::nullopt;
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(m_impl->code, nullptr);
  int rc = pcre2_match(m_impl->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0, data,
                       m_impl->context);
  std::optional<RegexMatch> result;
  // On a match rc is the highest group set plus one. Negative codes, for no match as well as
  // errors, leave the result empty.
  if (rc > 0) {
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    uint32_t pairs = pcre2_get_ovector_count(data);
    RegexMatch m;
    m.groups.resize(pairs);
    // Groups below rc can be unset too: "(a)|(b)" on "b" gives rc 3 with group 1 unset. On "a" rc
    // is 2, and group 2 stays nullopt.
    for (uint32_t i = 0; i < pairs && i < static_cast<uint32_t>(rc); ++i)
      if (ov[2 * i] != PCRE2_UNSET) m.groups[i] = std::make_pair(ov[2 * i], ov[2 * i + 1]);
    // Trailing unset groups are beyond rc; capture count decides the vector size.
    uint32_t captures = 0;
    pcre2_pattern_info(m_impl->code, PCRE2_INFO_CAPTURECOUNT, &captures);
    m.groups.resize(captures + 1);
    result = std::move(m);
  }
  pcre2_match_data_free(data);
  return result;
}

std::vector<RegexMatch> Regex::SearchAll(std::string_view subject) const {
  std::vector<RegexMatch> all;
  size_t pos = 0;
  while (pos <= subject.size()) {
    auto m = Search(subject, pos);
    if (!m) break;
    size_t end = m->End();
    // An empty match moves on by one character so the walk always ends.
    if (end == m->Start()) {
      // Continuation bytes are skipped so the next search starts on a character boundary. "x*" on
      // "ab" matches empty at 0, 1 and 2, then pos 3 ends the loop.
      end = m->Start() + 1;
      while (end < subject.size() && (static_cast<unsigned char>(subject[end]) & 0xC0) == 0x80) ++end;
    }
    all.push_back(std::move(*m));
    pos = end;
  }
  return all;
}

Result<std::string> Regex::Replace(std::string_view subject, std::string_view replacement, bool all) const {
  uint32_t flags = PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | (all ? PCRE2_SUBSTITUTE_GLOBAL : 0);
  // A first guess at the size; the second attempt uses the length PCRE2 reports.
  std::string out(subject.size() + replacement.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Goes in as the capacity and, on success, comes back as the length without the terminating
    // zero.
    PCRE2_SIZE len = out.size();
    int rc = pcre2_substitute(m_impl->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, flags,
                              nullptr, m_impl->context, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                              replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &len);
    if (rc >= 0) {
      out.resize(len);
      return Result<std::string>::Ok(std::move(out));
    }
    if (rc != PCRE2_ERROR_NOMEMORY) return Result<std::string>::Fail(ErrorText(rc));
    // With OVERFLOW_LENGTH, len now holds the size needed (terminating zero included).
    out.assign(len, '\0');
  }
  return Result<std::string>::Fail("replacement did not fit");
}

}  // namespace engine
