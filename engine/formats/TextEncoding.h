#pragma once
// UTF-8 <-> UTF-16 for text that crosses into .NET-shaped data (16-bit string code units).

#include <string>
#include <string_view>

namespace engine {

enum class SurrogateMode {
  /// Lone surrogates travel as their own 3-byte sequence (ED A0..BF xx) and come back as the same
  /// code unit, so every 16-bit unit survives a round trip through our UTF-8 form.
  Keep,
  /// Lone surrogates become U+FFFD, as the .NET runtime's UTF-8 encoder writes them.
  Replace,
};

/// Never fails. Invalid UTF-8 decodes to U+FFFD per maximal invalid subsequence; in Keep mode a
/// 3-byte surrogate sequence decodes to that surrogate.
std::u16string Utf8ToUtf16(std::string_view utf8, SurrogateMode mode = SurrogateMode::Keep);
std::string Utf16ToUtf8(std::u16string_view utf16, SurrogateMode mode = SurrogateMode::Keep);

/// Strict UTF-8: no surrogates, no overlong forms, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view utf8);
/// Replaces every invalid sequence with U+FFFD (strict rules above).
std::string SanitizeUtf8(std::string_view utf8);

/// Appends the UTF-8 form of one code point (surrogate code points written as 3 bytes as is).
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace engine
