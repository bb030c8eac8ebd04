#pragma once
// Wall-clock time in Unix seconds. Besides the engine's Clock this is the only reader of the
// system clock; game code takes "now" from here for stored timestamps.

#include <cstdint>

namespace engine {

/// Whole seconds since 1970-01-01 00:00 UTC, truncated.
int64_t UnixTimeSeconds64();
/// The same truncated to 32 bits (two's complement wrap, as an unchecked cast does).
int32_t UnixTimeSeconds32();
/// Truncation of a seconds count to 32 bits, for tests of the wrap.
int32_t TruncateUnixSeconds(int64_t seconds);

}  // namespace engine
