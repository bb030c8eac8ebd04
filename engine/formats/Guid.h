#pragma once
// GUIDs: random (version 4) and their text forms.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Guid {
  std::array<uint8_t, 16> bytes{};

  /// A new random GUID (version 4, RFC 4122 variant) from the system's random source.
  static Guid NewRandom();
  /// "D": 36 characters, lower-case hex in groups 8-4-4-4-12; "N": the 32 hex digits alone.
  std::string ToString(char format = 'D') const;
  /// Reads either form (either letter case).
  static std::optional<Guid> Parse(std::string_view text);

  bool operator==(const Guid&) const = default;
};

}  // namespace engine
