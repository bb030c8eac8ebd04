// The stored promo record against the .NET runtime's binary formatter (the mono peer of the
// formats tests): our "IASAdvertData" text is the Base64 of the very buffer the runtime writes,
// the runtime reads ours back to the same values, and we read the runtime's.

#include <gtest/gtest.h>

#include "engine/formats/Base64.h"
#include "tests/support/DotNetPeer.h"
#include "tests/support/GameFixture.h"
#include "game/promo/IAS_Manager.h"

namespace zindle::test {
namespace {

AdData Ad(int id, char letter, std::string file, bool animated, bool cached, bool ready, bool installed, bool self,
          bool active, int64_t updated, int64_t newer, std::string image, std::string package, int texture) {
  AdData d;
  d.adUniqueId = id;
  d.slotChar = static_cast<char16_t>(letter);
  d.fileName = std::move(file);
  d.hasAnimatedImage = animated;
  d.isTextureFileCached = cached;
  d.isTextureReady = ready;
  d.isInstalled = installed;
  d.isSelf = self;
  d.isActive = active;
  d.lastUpdated = updated;
  d.newUpdateTime = newer;
  d.imgUrl = std::move(image);
  d.adUrl = "https://play.google.com/store/apps/details?id=" + package;
  d.packageName = std::move(package);
  d.adTextureId = texture;
  return d;
}

// The peer's "ias-record" sample.
AdJsonFileData SampleRecord() {
  AdSlotData square{1, {}, 1, 2};
  square.advert.push_back(Ad(11, 'a', "1a.png", false, true, true, false, true, true, 1767225600, 1767225600,
                             "https://ias.example/uploads/adverts/zindle.png", "com.tarvel.zindle", 0));
  square.advert.push_back(Ad(12, 'b', "1b_animated.png", true, true, true, false, false, true, 1767225601, 1767225601,
                             "https://ias.example/uploads/adverts/bike_anim.png", "com.tarvel.bike", 2));
  square.advert.push_back(Ad(4000000, 'c', "1c.jpg", false, false, false, true, false, false, 0, INT64_MAX,
                             "https://ias.example/uploads/adverts/cars.jpg", "com.wendlowgames.cars", -1));
  AdSlotData tall{2, {}, -97, -97};
  tall.advert.push_back(Ad(21, 'a', "2a.png", false, false, false, false, false, true, 5, 6,
                           "https://ias.example/uploads/adverts/taxi_tall.png", "com.tarvel.taxi", 1));
  return {{square, tall}};
}

class PromoRecordPeer : public DotNetPeerTest {
 protected:
  GameRuntime run;
  IAS_Manager manager;
};

TEST_F(PromoRecordPeer, StoredTextIsTheRuntimesBufferAndReadsBothWays) {
  std::string length;
  ASSERT_EQ(Peer({"write", "ias-record", File("theirs")}, length), 0) << length;
  const std::vector<uint8_t> theirs = Load(File("theirs"));

  manager.advertData = SampleRecord();
  const std::string ours = manager.EncodeIASData();
  EXPECT_EQ(ours, engine::Base64Encode(theirs)) << "the stored text differs from the runtime's buffer";

  // The runtime reads what we store to the sample's values.
  auto bytes = engine::Base64Decode(ours);
  ASSERT_TRUE(bytes) << bytes.Error();
  Save(File("ours"), bytes.Value());
  std::string got, want;
  ASSERT_EQ(Peer({"dump", "ias-record", File("ours")}, got), 0) << got;
  ASSERT_EQ(Peer({"expect", "ias-record"}, want), 0);
  EXPECT_EQ(got, want);

  // And we read the runtime's record to the same values.
  AdJsonFileData read;
  ASSERT_TRUE(manager.DecodeIASData(engine::Base64Encode(theirs), read));
  EXPECT_EQ(read, SampleRecord());
}

}  // namespace
}  // namespace zindle::test
