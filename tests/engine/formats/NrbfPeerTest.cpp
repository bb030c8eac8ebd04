// Compatibility with the .NET runtime's binary formatter, through a mono peer (peer/NrbfPeer.cs):
// it reads what we write, we read what it writes, and for the save records and the promo cache
// our stored form is the runtime's byte for byte.

#include <gtest/gtest.h>

#include "NrbfSamples.h"
#include "engine/formats/NrbfReader.h"
#include "engine/formats/NrbfWriter.h"
#include "tests/support/DotNetPeer.h"

using namespace engine::nrbf;
namespace samples = zindle::test::nrbf_samples;

namespace {

using NrbfPeer = zindle::test::DotNetPeerTest;

const char* kAll[] = {"settings-default", "settings", "analytics", "promo", "mix"};

TEST_F(NrbfPeer, RuntimeReadsWhatWeWrite) {
  for (const char* name : kAll) {
    auto ours = Serialize(samples::Make(name));
    ASSERT_TRUE(ours) << ours.Error();
    // The whole buffer goes over, zero tail included, as the stored form does.
    Save(File(name), ours.Value().buffer);
    std::string got, want;
    ASSERT_EQ(Peer({"dump", name, File(name)}, got), 0) << name << ": " << got;
    ASSERT_EQ(Peer({"expect", name}, want), 0) << name;
    EXPECT_EQ(got, want) << name;
  }
}

TEST_F(NrbfPeer, WeReadWhatTheRuntimeWrites) {
  for (const char* name : kAll) {
    std::string length;
    ASSERT_EQ(Peer({"write", name, File(name)}, length), 0) << name << ": " << length;
    auto bytes = Load(File(name));
    auto doc = Deserialize(bytes);
    ASSERT_TRUE(doc) << name << ": " << doc.Error();
    EXPECT_EQ(std::to_string(doc.Value().bytesRead), length) << name;
    Graph want = samples::Make(name);
    samples::GraphCompare cmp;
    EXPECT_TRUE(cmp.Same(want.Root(), doc.Value().graph.Root(), "root")) << name << ": " << cmp.Why();
  }
}

TEST_F(NrbfPeer, StoredFormOfSaveRecordsAndPromoCacheIsTheRuntimes) {
  for (const char* name : {"settings-default", "settings", "analytics", "promo"}) {
    std::string length;
    ASSERT_EQ(Peer({"write", name, File(name)}, length), 0) << name;
    auto theirs = Load(File(name));
    auto ours = Serialize(samples::Make(name));
    ASSERT_TRUE(ours);
    EXPECT_EQ(std::to_string(ours.Value().length), length) << name;
    EXPECT_EQ(ours.Value().buffer.size(), theirs.size()) << name << ": buffer capacity";
    EXPECT_TRUE(ours.Value().buffer == theirs) << name << ": bytes differ";
    // Reading the runtime's record and saving it again changes nothing.
    auto doc = Deserialize(theirs);
    ASSERT_TRUE(doc) << doc.Error();
    auto again = Serialize(doc.Value().graph);
    ASSERT_TRUE(again) << again.Error();
    EXPECT_TRUE(again.Value().buffer == theirs) << name << ": re-saved bytes differ";
  }
}

}  // namespace
