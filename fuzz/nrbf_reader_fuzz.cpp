// libFuzzer target: the NRBF reader on arbitrary bytes. It must return an error or a graph,
// never crash, hang or allocate without bound; a graph it returns must write back out.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/formats/NrbfReader.h"
#include "engine/formats/NrbfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto doc = engine::nrbf::Deserialize({data, size});
  if (doc) {
    // The writer may refuse a graph the reader accepted (a nameless class, a string slot
    // holding an object), but what it does write must read back. Inlined value types can nest
    // one level deeper than they were read.
    auto again = engine::nrbf::Serialize(doc.Value().graph);
    if (again) {
      engine::nrbf::ReadLimits roomy;
      roomy.maxDepth = 200;
      roomy.maxRecords *= 4;
      roomy.maxValues *= 4;
      roomy.maxStringBytes *= 4;
      auto back = engine::nrbf::Deserialize(again.Value().Used(), roomy);
      if (!back) {
        std::fprintf(stderr, "re-read failed: %s\n", back.Error().c_str());
        std::abort();
      }
    }
  }
  return 0;
}
