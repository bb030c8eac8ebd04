/*
 * Turns graphs or raw bytes into stored text and back. The graph functions add NRBF serialization
 * around the byte functions, which run the text steps. Both directions call the same Scramble, so
 * they need the same key. A failing step ends the chain, and its error text is passed up.
 */
#include "engine/formats/StoredText.h"

#include <utility>

#include "engine/formats/Base64.h"
#include "engine/formats/NrbfWriter.h"
#include "engine/formats/TextEncoding.h"
#include "engine/formats/UrlEscape.h"

namespace engine {

namespace {

// Unscrambled text must be Base64, so ASCII; the position of the first wider unit, or npos.
std::size_t NarrowToAscii(const std::u16string& text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Tested before the cast, which would drop the high bits: 0x0141 would turn into "A" and pass
    // as Base64.
    if (text[i] > 0x7F) return i;
    out.push_back(static_cast<char>(text[i]));
  }
  return std::string::npos;
}

}  // namespace

Result<std::string> EncodeStoredText(const nrbf::Graph& graph, const ScrambleKey& key) {
  auto serialized = nrbf::Serialize(graph);
  if (!serialized) return Result<std::string>::Fail(serialized.Error());
  // The whole buffer, zero bytes behind the stream included.
  return Result<std::string>::Ok(EncodeStoredBytes(serialized.Value().buffer, key));
}

Result<nrbf::Document> DecodeStoredText(std::string_view stored, const ScrambleKey& key,
                                        const nrbf::ReadLimits& limits) {
  auto bytes = DecodeStoredBytes(stored, key);
  if (!bytes) return Result<nrbf::Document>::Fail(bytes.Error());
  return nrbf::Deserialize(bytes.Value(), limits);
}

std::string EncodeStoredBytes(std::span<const uint8_t> bytes, const ScrambleKey& key) {
  std::string base64 = Base64Encode(bytes);
  // Each Base64 character becomes one UTF-16 unit, so the key lines up with Base64 positions. The
  // default Keep mode preserves any lone surrogate the XOR produces.
  std::u16string scrambled = Scramble(std::u16string(base64.begin(), base64.end()), key);
  return UrlEscape(Utf16ToUtf8(scrambled));
}

Result<std::vector<uint8_t>> DecodeStoredBytes(std::string_view stored, const ScrambleKey& key) {
  using R = Result<std::vector<uint8_t>>;
  std::u16string plain = Scramble(Utf8ToUtf16(UrlUnescape(stored)), key);
  std::string base64;
  // The position counts UTF-16 units of the unscrambled text, not bytes of `stored`.
  if (std::size_t at = NarrowToAscii(plain, base64); at != std::string::npos)
    return R::Fail("the text is not Base64: a character above ASCII at position " + std::to_string(at));
  return Base64Decode(base64);
}

}  // namespace engine
