#pragma once
// URL escaping with the byte rules the save records are stored under: space as "+", control
// bytes, bytes above 0x7E and 25 reserved ASCII bytes as "%" plus two lowercase hex digits.

#include <string>
#include <string_view>

namespace engine {

/// Escapes each byte of `bytes` (callers pass UTF-8 text).
std::string UrlEscape(std::string_view bytes);
/// "+" becomes a space and "%" with two hex digits (either case) that byte; a "%" without two
/// hex digits stays as it is. Gives bytes; decode them as UTF-8 where text is wanted.
std::string UrlUnescape(std::string_view text);

/// True for the bytes that UrlEscape writes as "%xx" (not the space).
bool UrlEscapesByte(unsigned char byte);

}  // namespace engine
