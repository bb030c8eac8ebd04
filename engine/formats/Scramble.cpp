#include "engine/formats/Scramble.h"

#include <cstddef>

namespace engine {

int ScrambleStride(int length, int iterationLimit) {
  if (iterationLimit <= 0 || length < iterationLimit) return 1;
  return length / iterationLimit;
}

std::u16string Scramble(std::u16string text, const ScrambleKey& key) {
  if (key.units.empty()) return text;
  const int length = static_cast<int>(text.size());
  const int stride = ScrambleStride(length, key.iterationLimit);
  // length / stride positions, so a multiple of the stride in a last partial stride stays plain.
  const int count = length / stride;
  const std::size_t keyLength = key.units.size();
  for (int i = 0; i < count; ++i) {
    const std::size_t p = static_cast<std::size_t>(i) * stride;
    text[p] = static_cast<char16_t>(text[p] ^ key.units[p % keyLength]);
  }
  return text;
}

}  // namespace engine
