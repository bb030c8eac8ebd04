// The stored records against the .NET runtime's binary formatter (the mono peer of the formats
// tests): a record it writes loads here, a record we store deserializes there to the same
// values, and our stored text is the one its bytes give.
#include <gtest/gtest.h>

#include "game/framework/save/SaveDataManager.h"
#include "tests/game/framework/save/RecordSamples.h"
#include "tests/support/DotNetPeer.h"

namespace zindle::test {
namespace {

class StoredRecordPeer : public DotNetPeerTest {
 protected:
  // Our stored text and the runtime's, for one sample.
  void Check(const std::string& sample, const std::string& ours) {
    std::string out;
    ASSERT_EQ(Peer({"write", sample, File(sample)}, out), 0) << out;
    std::string theirs = manager.EncodeBuffer(Load(File(sample)));
    EXPECT_EQ(ours, theirs) << sample << ": the stored text differs from the runtime's";

    // What we store, the runtime reads back to the sample's values.
    auto bytes = manager.DecodeBuffer(ours);
    ASSERT_TRUE(bytes) << bytes.Error();
    Save(File(sample + ".ours"), bytes.Value());
    std::string got, want;
    ASSERT_EQ(Peer({"dump", sample, File(sample + ".ours")}, got), 0) << got;
    ASSERT_EQ(Peer({"expect", sample}, want), 0);
    EXPECT_EQ(got, want) << sample;
    stored = theirs;
  }

  SaveDataManager manager;
  std::string stored;
};

TEST_F(StoredRecordPeer, SettingsMatchTheRuntime) {
  Check("settings", manager.EncryptData(SampleSettings()));
  EXPECT_EQ(manager.DecryptString(stored, SettingsStore{}), SampleSettings());
}

TEST_F(StoredRecordPeer, ProgressMatchesTheRuntime) {
  Check("analytics", manager.EncryptData(SampleAnalytics()));
  EXPECT_EQ(manager.DecryptString(stored, AnalyticsStore{}), SampleAnalytics());
}

}  // namespace
}  // namespace zindle::test
