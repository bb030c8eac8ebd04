/*
 * Reads the system clock in whole seconds and narrows the count to 32 bits.
 */
#include "engine/formats/UnixTime.h"

#include <chrono>

namespace engine {

int64_t UnixTimeSeconds64() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Keeps the low 32 bits: 2147483648 becomes -2147483648.
int32_t TruncateUnixSeconds(int64_t seconds) { return static_cast<int32_t>(static_cast<uint32_t>(seconds)); }

int32_t UnixTimeSeconds32() { return TruncateUnixSeconds(UnixTimeSeconds64()); }

}  // namespace engine
