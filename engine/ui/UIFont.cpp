#include "engine/ui/UIFont.h"

namespace engine {

float FixedAdvanceFont::Advance(char32_t c, float size, bool /*bold*/) const {
  // Control characters take no room; everything printable has the same width.
  if (c < 0x20) return 0.0f;
  return m_advance * size;
}

const FixedAdvanceFont& FixedAdvanceFont::Default() {
  static const FixedAdvanceFont kDefault;
  return kDefault;
}

}  // namespace engine
