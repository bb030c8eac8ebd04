// The promo frame cache: animated files decoded in timed steps into frame files and textures,
// one file at a time, and loaded from the cache on later runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formats/Png.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/DataFolder.h"
#include "game/framework/platform/GameDataFolder.h"
#include "game/promo/IAS_Manager.h"
#include "tests/engine/formats/ApngSamples.h"
#include "tests/support/GameFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

namespace samples = zindle::test::apng_samples;

// Three 8 x 6 frames, each a flat colour, shown 0.1, 0.25 and 0.05 s (the last with a den of 0).
samples::Image ThreeFrames() {
  samples::Image img;
  img.width = 8;
  img.height = 6;
  img.colorType = 6;
  const uint8_t colours[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  const uint16_t nums[3] = {1, 1, 5};
  const uint16_t dens[3] = {10, 4, 0};
  for (int i = 0; i < 3; ++i) {
    samples::Frame f;
    f.w = img.width;
    f.h = img.height;
    f.delayNum = nums[i];
    f.delayDen = dens[i];
    for (int p = 0; p < f.w * f.h; ++p) f.samples.insert(f.samples.end(), colours[i], colours[i] + 4);
    img.frames.push_back(f);
  }
  return img;
}

class IASAnimationTest : public zindle::test::GameFixture {
 protected:
  zindle::test::TempDir dir{"zindle-ias-frames"};
  engine::DataFolder* folder = nullptr;
  IAS_Manager* manager = nullptr;
  std::vector<int> ready;

  IASAnimationTest() {
    folder = &GameDataFolder::Attach(runtime, dir.Path());
    IAS_Manager::OnAnimatedTexturesReady.Add(this, [this](int id) { ready.push_back(id); });
  }
  ~IASAnimationTest() override { IAS_Manager::OnAnimatedTexturesReady.Remove(this); }

  void BuildManager(int images) {
    Build([&](engine::Scene& s) { manager = s.CreateObject("IAS")->AddComponent<IAS_Manager>(); });
    manager->advertTextures.resize(size_t(images));
  }
  void Store(const std::string& name, const std::vector<uint8_t>& bytes) { ASSERT_TRUE(folder->WriteBytes(name, bytes)); }
  // Steps until the queue is empty (bounded, so a stuck queue fails rather than hangs).
  void StepUntilIdle() {
    for (int i = 0; i < 500 && manager->IsDecodingAnimation(); ++i) Step();
    EXPECT_FALSE(manager->IsDecodingAnimation());
  }
  const IAS_Manager::IASTextureData& Image(int id) { return manager->advertTextures[size_t(id)]; }
  engine::Color32 Centre(const engine::Texture2DPtr& t) { return t->GetPixel32(t->width() / 2, t->height() / 2); }
};

TEST_F(IASAnimationTest, DecodesInStepsWritesFrameFilesAndFiresOnce) {
  BuildManager(2);
  Store("ad_1a.png", samples::Write(ThreeFrames()));

  manager->LoadAnimatedTextures(1, "ad_1a.png");
  manager->LoadAnimatedTextures(1, "ad_1a.png");  // already queued: ignored
  Step();
  EXPECT_TRUE(ready.empty()) << "decoding is spread over frames";
  StepUntilIdle();

  EXPECT_EQ(ready, std::vector<int>{1});
  const auto& image = Image(1);
  ASSERT_EQ(image.animationFrames, 3);
  ASSERT_EQ(image.animatedTextureFrames.size(), 3u);
  const float times[3] = {0.1f, 0.25f, 0.05f};
  const uint8_t reds[3] = {255, 0, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(image.animatedTextureFrames[size_t(i)].timeUntilFrameChange, times[i]);
    EXPECT_EQ(Centre(image.animatedTextureFrames[size_t(i)].texture).r, reds[i]);
  }
  EXPECT_EQ(folder->List("ad_1a_frame_*"),
            (std::vector<std::string>{"ad_1a_frame_1.png", "ad_1a_frame_2.png", "ad_1a_frame_3.png"}));

  // Already decoded: the event comes at once.
  manager->LoadAnimatedTextures(1, "ad_1a.png");
  EXPECT_EQ(ready, (std::vector<int>{1, 1}));
  EXPECT_FALSE(manager->IsDecodingAnimation());
}

// A later run loads the frame files; a missing or damaged one rebuilds them all from the source.
TEST_F(IASAnimationTest, LaterRunsUseTheCacheAndRebuildItWhenIncomplete) {
  BuildManager(1);
  Store("ad_2b.png", samples::Write(ThreeFrames()));
  manager->LoadAnimatedTextures(0, "ad_2b.png");
  StepUntilIdle();
  ASSERT_EQ(Image(0).animationFrames, 3);

  // A marker image in place of frame 2 shows whether the cache was read.
  engine::RgbaImage marker{8, 6, std::vector<uint8_t>(8 * 6 * 4, 77)};
  std::vector<uint8_t> markerPng = engine::EncodePng(marker).TakeValue();

  struct Case {
    const char* name;
    const char* damage;  // what happens to frame 2 before the run
    uint8_t frame2Red;   // red of frame 2 after the run
  } cases[] = {
      {"complete cache", "marker", 77},
      {"one frame file missing", "delete", 0},
      {"one frame file damaged", "garbage", 0},
      {"one frame file of another size", "resized", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zindle::test::LogCapture log;
    Store("ad_2b_frame_2.png", markerPng);
    if (std::string(c.damage) == "delete") folder->Delete("ad_2b_frame_2.png");
    if (std::string(c.damage) == "garbage") Store("ad_2b_frame_2.png", {1, 2, 3});
    if (std::string(c.damage) == "resized")
      Store("ad_2b_frame_2.png", engine::EncodePng({4, 4, std::vector<uint8_t>(64, 77)}).TakeValue());
    manager->advertTextures.assign(1, {});
    ready.clear();

    manager->LoadAnimatedTextures(0, "ad_2b.png");
    StepUntilIdle();
    EXPECT_EQ(ready, std::vector<int>{0});
    ASSERT_EQ(Image(0).animationFrames, 3);
    ASSERT_EQ(Image(0).animatedTextureFrames.size(), 3u);
    EXPECT_EQ(Centre(Image(0).animatedTextureFrames[1].texture).r, c.frame2Red);
    EXPECT_EQ(Centre(Image(0).animatedTextureFrames[1].texture).g, c.frame2Red == 77 ? 77 : 255);
    EXPECT_FLOAT_EQ(Image(0).animatedTextureFrames[2].timeUntilFrameChange, 0.05f);
    // A rebuilt cache is whole again: frame 2 is the real frame.
    auto rebuilt = engine::DecodePng(*folder->ReadBytes("ad_2b_frame_2.png"));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt.Value().pixels[1], c.frame2Red == 77 ? 77 : 255);
    EXPECT_EQ(log.Contains(engine::LogLevel::Error, "Failed to load animation frame from cache into a Texture2D!"),
              std::string(c.damage) == "garbage" || std::string(c.damage) == "resized");
  }
}

// One file at a time: a file that cannot be read or decoded ends its own entry, and the next
// entry still runs.
TEST_F(IASAnimationTest, FaultyFilesEndTheirEntryAndTheQueueGoesOn) {
  zindle::test::LogCapture log;
  BuildManager(4);
  Store("ad_3c.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  samples::Image deep = ThreeFrames();
  deep.bitDepth = 16;
  Store("ad_4d.png", samples::Write(deep));
  Store("ad_5e.png", samples::Write(ThreeFrames()));

  manager->LoadAnimatedTextures(0, "ad_9z.png");  // no such file
  manager->LoadAnimatedTextures(1, "ad_3c.png");
  manager->LoadAnimatedTextures(2, "ad_4d.png");
  manager->LoadAnimatedTextures(3, "ad_5e.png");
  StepUntilIdle();

  EXPECT_EQ(ready, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Image(0).animationFrames, 0);
  EXPECT_EQ(Image(1).animationFrames, 0);
  EXPECT_EQ(Image(2).animationFrames, 0);
  EXPECT_EQ(Image(3).animationFrames, 3);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Failed to read animated promo image \"ad_9z.png\""));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Invalid PNG! The loaded image was not a valid PNG/APNG format."));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Only 8-bit images can be animated"));
  EXPECT_TRUE(folder->List("ad_3c_frame_*").empty());
}

TEST_F(IASAnimationTest, DeletesOnlyThatFilesFrames) {
  BuildManager(0);
  for (const char* name : {"ad_1a.png", "ad_1a_frame_1.png", "ad_1a_frame_12.png", "ad_1ab_frame_1.png", "other.dat"})
    Store(name, {1});
  manager->advancedLogging = true;
  zindle::test::LogCapture log;

  // Patterns that would reach other files are refused.
  for (const char* pattern : {"*", "*_frame_*", "ad_1a*", "a?_1a_frame_*", "../ad_1a_frame_*", ""})
    manager->DeleteAnimationFrames(pattern);
  EXPECT_EQ(folder->List("*").size(), 5u);

  manager->DeleteAnimationFrames("ad_1a_frame_*");
  EXPECT_EQ(folder->List("*"), (std::vector<std::string>{"ad_1a.png", "ad_1ab_frame_1.png", "other.dat"}));
  EXPECT_EQ(log.Count("Deleting old IAS frame to be rebuilt: " + dir.Path() + "/ad_1a_frame_"), 2);
}

}  // namespace
