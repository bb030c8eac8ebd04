#pragma once
// The save-record scramble: an XOR of every stride-th UTF-16 unit of a text with a repeating key.
// The stride grows with the text, so a long record costs about as many XORs as a short one.

#include <string>
#include <string_view>

namespace engine {

/// What a text is scrambled with. Holds a view: the key's owner outlives the call.
struct ScrambleKey {
  std::u16string_view units;  // XORed in turn by text position; empty leaves the text as it is
  int iterationLimit;         // characters per stride step; <= 0 scrambles every character
};

/// Every how many characters one is scrambled, for a text of `length` characters: 1 below
/// `iterationLimit`, then length / iterationLimit (rounded down).
int ScrambleStride(int length, int iterationLimit);

/// XOR of the characters at 0, s, 2s, ... (length / s of them) with the key unit at the same
/// position modulo the key's length; its own inverse.
std::u16string Scramble(std::u16string text, const ScrambleKey& key);

}  // namespace engine
