/*
 * Changes case with its own ASCII range tests, so the C locale has no influence. ToTitleCase scans
 * each word to its end before writing it, because one lower-case letter anywhere decides how the
 * whole word is treated.
 */
#include "engine/formats/TextCase.h"

namespace engine {

namespace {
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
// Bytes from 0x80 up count as word bytes, so a UTF-8 letter does not split a word. The cast is
// needed where char is signed.
bool InWord(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '\'' || static_cast<unsigned char>(c) >= 0x80; }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string ToLowerInvariant(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = Lower(c);
  return out;
}

std::string ToUpperInvariant(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = Upper(c);
  return out;
}

std::string ToTitleCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (!InWord(text[i])) {
      out += text[i++];
      continue;
    }
    size_t end = i;
    // Stays true for a word without ASCII letters, such as "2024", which is copied as is.
    bool allUpper = true;
    while (end < text.size() && InWord(text[end])) {
      if (IsLower(text[end])) allUpper = false;
      ++end;
    }
    std::string_view word = text.substr(i, end - i);
    if (allUpper) {
      out += word;
    } else {
      // Cleared by the first letter, not the first character: "3rd" becomes "3Rd".
      bool first = true;
      for (char c : word) {
        if (first && IsLetter(c)) {
          out += Upper(c);
          first = false;
        } else {
          out += Lower(c);
          if (IsLetter(c)) first = false;
        }
      }
    }
    i = end;
  }
  return out;
}

}  // namespace engine
