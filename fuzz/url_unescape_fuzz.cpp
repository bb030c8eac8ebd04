// libFuzzer target: URL unescape (and the text steps around it) on arbitrary bytes.
// Escaping any byte string and unescaping it must give the same bytes back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/formats/Base64.h"
#include "engine/formats/TextEncoding.h"
#include "engine/formats/UrlEscape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string bytes = engine::UrlUnescape(in);
  std::u16string text = engine::Utf8ToUtf16(bytes);
  std::string utf8 = engine::Utf16ToUtf8(text);
  (void)engine::Base64Decode(utf8);
  if (engine::UrlUnescape(engine::UrlEscape(in)) != in) std::abort();
  if (engine::Utf16ToUtf8(engine::Utf8ToUtf16(utf8)) != utf8) std::abort();
  return 0;
}
