#pragma once
// Writes an object graph as an MS-NRBF stream the way the .NET runtime's binary formatter does:
// header, library records before the first class that needs them, the root class record, then
// every referenced object in the order first met (breadth first), value types inline, strings
// inline, runs of null array items folded, class metadata reused by id, message end.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/formats/Nrbf.h"
#include "engine/formats/Result.h"

namespace engine::nrbf {

/// The formatter's memory stream: it starts at 256 bytes at the first write and, when a write
/// would overflow, grows to twice its capacity or to the needed size if that is more. The
/// stored form of a record is the whole buffer, zero bytes behind the stream included.
struct SerializedBuffer {
  std::vector<uint8_t> buffer;  // the whole capacity
  size_t length = 0;            // bytes of the stream itself

  std::span<const uint8_t> Used() const { return {buffer.data(), length}; }
};

/// Fails (with the reason) when the graph has no root, a value does not match its member type,
/// a Char is a lone surrogate, or value types nest too deeply.
Result<SerializedBuffer> Serialize(const Graph& graph);
Result<SerializedBuffer> Serialize(const Object* root);

}  // namespace engine::nrbf
