/*
 * Formats floats as a parenthesised list for the maths types' ToString methods.
 */
#include "engine/math/Detail.h"

#include <charconv>

namespace engine::detail {

std::string FormatTuple(std::initializer_list<float> values, int decimals) {
  std::string out = "(";
  bool first = true;
  for (float v : values) {
    if (!first) out += ", ";
    first = false;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, decimals);
    // When to_chars reports an error, nothing is appended and that value stays blank.
    out.append(buf, res.ec == std::errc() ? res.ptr : buf);
  }
  out += ")";
  return out;
}

}  // namespace engine::detail
