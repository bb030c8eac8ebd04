// The stored form of a 30-member save record: NRBF, Base64 and URL escaping, each way, and the
// whole stored-text chain (with the scramble) as the save-data manager runs it.

#include <benchmark/benchmark.h>

#include "engine/formats/Base64.h"
#include "engine/formats/NrbfReader.h"
#include "engine/formats/NrbfWriter.h"
#include "engine/formats/Scramble.h"
#include "engine/formats/StoredText.h"
#include "engine/formats/UrlEscape.h"
#include "tests/engine/formats/NrbfSamples.h"

namespace {

namespace samples = zindle::test::nrbf_samples;
using namespace engine;

// Shaped like a shipped key: 14 units, one of them Latin-1.
constexpr ScrambleKey kKey{u"qUiet-tR4ck#9\u00D8", 500};

std::vector<uint8_t> StoredBuffer() { return nrbf::Serialize(samples::Make("analytics")).Value().buffer; }

void NrbfEncode(benchmark::State& state) {
  for (auto _ : state) {
    // Building the graph from the record is part of every save.
    nrbf::Graph g = samples::Make("analytics");
    auto out = nrbf::Serialize(g);
    benchmark::DoNotOptimize(out.Value().buffer.data());
  }
}
BENCHMARK(NrbfEncode);

void NrbfSerializeBuiltGraph(benchmark::State& state) {
  nrbf::Graph g = samples::Make("analytics");
  for (auto _ : state) {
    auto out = nrbf::Serialize(g);
    benchmark::DoNotOptimize(out.Value().buffer.data());
  }
}
BENCHMARK(NrbfSerializeBuiltGraph);

void NrbfDecode(benchmark::State& state) {
  auto buffer = StoredBuffer();
  for (auto _ : state) {
    auto doc = nrbf::Deserialize(buffer);
    benchmark::DoNotOptimize(doc.Value().graph.Root()->AsClass()->GetInt32("totalPlays"));
  }
}
BENCHMARK(NrbfDecode);

void Base64EncodeRecord(benchmark::State& state) {
  auto buffer = StoredBuffer();
  for (auto _ : state) benchmark::DoNotOptimize(Base64Encode(buffer));
}
BENCHMARK(Base64EncodeRecord);

void Base64DecodeRecord(benchmark::State& state) {
  std::string text = Base64Encode(StoredBuffer());
  for (auto _ : state) benchmark::DoNotOptimize(Base64Decode(text));
}
BENCHMARK(Base64DecodeRecord);

void UrlEscapeRecord(benchmark::State& state) {
  // Scrambled text has many characters to escape; Base64 text some ("+", "/", "=").
  std::string text = Base64Encode(StoredBuffer());
  for (auto _ : state) benchmark::DoNotOptimize(UrlEscape(text));
}
BENCHMARK(UrlEscapeRecord);

void UrlUnescapeRecord(benchmark::State& state) {
  std::string escaped = UrlEscape(Base64Encode(StoredBuffer()));
  for (auto _ : state) benchmark::DoNotOptimize(UrlUnescape(escaped));
}
BENCHMARK(UrlUnescapeRecord);

void StoredFormRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    auto buf = nrbf::Serialize(samples::Make("analytics"));
    std::string stored = UrlEscape(Base64Encode(buf.Value().buffer));
    auto bytes = Base64Decode(UrlUnescape(stored));
    auto doc = nrbf::Deserialize(bytes.Value());
    benchmark::DoNotOptimize(doc.Value().bytesRead);
  }
}
BENCHMARK(StoredFormRoundTrip);

void ScrambleRecord(benchmark::State& state) {
  std::string base64 = Base64Encode(StoredBuffer());
  std::u16string text(base64.begin(), base64.end());
  for (auto _ : state) benchmark::DoNotOptimize(Scramble(text, kKey));
}
BENCHMARK(ScrambleRecord);

// One record save: the built graph to stored text (serialize, Base64, scramble, escape).
void StoredTextEncodeRecord(benchmark::State& state) {
  nrbf::Graph g = samples::Make("analytics");
  for (auto _ : state) {
    auto stored = EncodeStoredText(g, kKey);
    benchmark::DoNotOptimize(stored.Value().data());
  }
}
BENCHMARK(StoredTextEncodeRecord);

// One record load: stored text to the read graph.
void StoredTextDecodeRecord(benchmark::State& state) {
  std::string stored = EncodeStoredText(samples::Make("analytics"), kKey).Value();
  for (auto _ : state) {
    auto doc = DecodeStoredText(stored, kKey);
    benchmark::DoNotOptimize(doc.Value().graph.Root()->AsClass()->GetInt32("totalPlays"));
  }
}
BENCHMARK(StoredTextDecodeRecord);

}  // namespace
