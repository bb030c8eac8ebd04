#pragma once
// The stored text of a save record, as the key-value store keeps it: the NRBF stream's whole
// buffer, Base64, the scramble (over UTF-16 units), UTF-8, URL escaping. Reading runs it backwards.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/Nrbf.h"
#include "engine/formats/NrbfReader.h"
#include "engine/formats/Result.h"
#include "engine/formats/Scramble.h"

namespace engine {

/// Stored text of a graph. Fails (with the serializer's reason) when the graph does not serialize.
Result<std::string> EncodeStoredText(const nrbf::Graph& graph, const ScrambleKey& key);
/// The stream behind stored text; the zero bytes after its message end are not read.
Result<nrbf::Document> DecodeStoredText(std::string_view stored, const ScrambleKey& key,
                                        const nrbf::ReadLimits& limits = {});

/// Stored text of serialized bytes (callers pass the whole buffer).
std::string EncodeStoredBytes(std::span<const uint8_t> bytes, const ScrambleKey& key);
/// The bytes behind stored text, or which step rejected it.
Result<std::vector<uint8_t>> DecodeStoredBytes(std::string_view stored, const ScrambleKey& key);

}  // namespace engine
