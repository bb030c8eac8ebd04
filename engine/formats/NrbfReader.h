#pragma once
// Reads an MS-NRBF stream into a Graph. Built for untrusted input: every length is checked
// against the bytes left, records, values, string bytes and nesting are capped, object and
// library ids are validated, and any fault gives an error text instead of a crash or a throw.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/formats/Nrbf.h"
#include "engine/formats/Result.h"

namespace engine::nrbf {

struct ReadLimits {
  size_t maxRecords = 1u << 20;      // records of any kind
  size_t maxValues = 1u << 18;       // member slots and array items, all objects together
  size_t maxStringBytes = 32u << 20; // string values, copies made through references included
  int maxDepth = 64;                 // records nested inline in other records
};

struct Document {
  Graph graph;           // graph.Root() is the stream's root object
  size_t bytesRead = 0;  // up to and including the message end; what follows is not read
};

Result<Document> Deserialize(std::span<const uint8_t> bytes, const ReadLimits& limits = {});

}  // namespace engine::nrbf
