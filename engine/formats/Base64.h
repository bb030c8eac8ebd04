#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding), as the save records and the promo cache store it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/Result.h"

namespace engine {

std::string Base64Encode(std::span<const uint8_t> bytes);
/// Rejects characters outside the alphabet, bad padding and lengths that are not a multiple of 4.
Result<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace engine
