// Promo widgets end to end against the local promo server: filling in when the image arrives,
// impressions and clicks pinged once, the store link opened after the pings, animated promos
// played in real time, and what a hostile catalogue cannot do.

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UITexture.h"
#include "game/promo/IAS_Handler.h"
#include "tests/game/promo/PromoFixture.h"

namespace zindle::test {
namespace {

class PromoWidgetTest : public PromoFixture {
 protected:
  std::vector<IAS_Handler*> widgets;

  // The managers and one widget per (size, offset) given, all enabled before the catalogue loads.
  void BuildWithWidgets(const std::vector<std::pair<IASAdSize, int>>& slots) {
    widgets.clear();
    BuildPromo(CrossPlatformManager::AndroidStore::GooglePlay, [&](engine::Scene& s) {
      for (auto [size, offset] : slots) {
        engine::SceneObject* o = s.CreateObject("Promo");
        o->AddComponent<engine::UITexture>();
        IAS_Handler* h = o->AddComponent<IAS_Handler>();
        h->adSize = size;
        h->adOffset = offset;
        widgets.push_back(h);
      }
    });
  }
  void StartFeed() {
    StepUntilReady();
    ASSERT_TRUE(StepUntil([this] { return manager->storeSupportsIAS; }, 60));
    Settle();
  }
  engine::Texture2D* Picture(IAS_Handler* h) { return h->GetComponent<engine::UITexture>()->mainTexture().get(); }
  uint8_t Red(IAS_Handler* h) {
    engine::Texture2D* t = Picture(h);
    return t ? t->GetPixel32(t->width() / 2, t->height() / 2).r : 0;
  }
};

TEST_F(PromoWidgetTest, WidgetsFillInWhenTheImageArrivesAndReportOneImpression) {
  Serve({Game("1a", 3, "agame"), Game("1b", 4, "bgame"), Game("2a", 5, "tallgame")});
  BuildWithWidgets({{IASAdSize::Square, 0}, {IASAdSize::Square, 0}, {IASAdSize::Tall, 0}});
  Step(1);
  for (IAS_Handler* h : widgets) EXPECT_EQ(Picture(h), nullptr);  // nothing loaded yet
  StartFeed();
  ASSERT_NE(Picture(widgets[0]), nullptr);
  EXPECT_EQ(Picture(widgets[0]), Picture(widgets[1]));
  EXPECT_NE(Picture(widgets[2]), nullptr);
  const int shown = widgets[0]->activeId;
  EXPECT_EQ(server.Count("/track/4/" + std::to_string(shown)), 1);
  EXPECT_EQ(server.Count("/track/4/5"), 1);
  EXPECT_EQ(server.Count("/track/*"), 2);

  // A forced refresh switches both square widgets to the next game at once.
  IAS_Manager::RefreshBanners(IASAdSize::Square, true);
  Settle();
  EXPECT_NE(widgets[0]->activeId, shown);
  EXPECT_EQ(widgets[0]->activeId, widgets[1]->activeId);
  EXPECT_EQ(Picture(widgets[0]), Picture(widgets[1]));
}

TEST_F(PromoWidgetTest, ATapOpensTheStorePageOnceThePingsAreDoneOrAfterTwoSeconds) {
  Serve({Game("1a", 3, "agame"), Game("1b", 4, "bgame")});
  BuildWithWidgets({{IASAdSize::Square, 0}});
  IAS_Handler* w = widgets[0];
  Step(1);
  w->OnClick();  // an empty widget does nothing
  StartFeed();
  EXPECT_EQ(server.Count("/click/*"), 0);
  EXPECT_TRUE(urls->Opened().empty());

  // Pings answered: the page opens as soon as the click ping is back.
  const std::string link = w->activeUrl;
  w->OnClick();
  Settle(3);
  EXPECT_EQ(urls->Opened(), std::vector<std::string>{link});
  EXPECT_EQ(server.Count("/click/4/" + std::to_string(w->activeId)), 1);

  // A slow server: a tap right after an impression waits for the pings at most 2 s of real
  // time, even with the game paused.
  urls->Clear();
  server.HoldPings(true);
  IAS_Manager::RefreshBanners(IASAdSize::Square, true);
  ASSERT_TRUE(StepUntil([&] { return w->activeUrl != link && !w->activeUrl.empty(); }));
  Step(2);
  EXPECT_GT(manager->activePings, 0);  // the new promo's impression has not come back
  const std::string next = w->activeUrl;
  engine::Time::SetTimeScale(0);
  w->OnControllerSelect();
  StepSeconds(1.9);
  EXPECT_TRUE(urls->Opened().empty());
  StepSeconds(0.2);
  EXPECT_EQ(urls->Opened(), std::vector<std::string>{next});
  engine::Time::SetTimeScale(1);
}

TEST_F(PromoWidgetTest, AnimatedPromosPlayTheirFramesInRealTime) {
  std::vector<ApngFrame> frames;
  const uint8_t reds[] = {200, 100, 50};
  for (uint8_t red : reds) frames.push_back({SolidImage(16, 16, red, 0, 0), 1, 10});  // 0.1 s each
  server.SetImage("anim.png", AnimatedPng(frames));
  server.SetImage("still.png", SolidPng(16, 16, 9, 9, 9));
  Serve({PromoServer::Entry("1a", 3, 100, true, StoreLink("com.tarvel.anim"), server.ImageUrl("still.png"),
                            server.ImageUrl("anim.png"))});
  BuildWithWidgets({{IASAdSize::Square, 0}});
  IAS_Handler* w = widgets[0];
  StartFeed();
  std::vector<std::string> files = Files();
  EXPECT_TRUE(std::count(files.begin(), files.end(), "IAS_1a_animated.png"));
  ASSERT_TRUE(StepUntil([&] { return w->isActiveTextureAnimated; }, 300));
  // Paused: the frames still change, each after its own time.
  engine::Time::SetTimeScale(0);
  std::string seen;
  for (int i = 0; i < 60; ++i) {
    Step(1);
    char c = Red(w) == 200 ? 'a' : Red(w) == 100 ? 'b' : Red(w) == 50 ? 'c' : '?';
    if (seen.empty() || seen.back() != c) seen += c;
  }
  engine::Time::SetTimeScale(1);
  // A second of frames of 0.1 s each: about ten changes, always in the file's order.
  EXPECT_GE(seen.size(), 8u) << seen;
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], seen[i - 1] == 'c' ? 'a' : seen[i - 1] + 1) << seen;
  files = Files();
  for (const char* f : {"IAS_1a_animated_frame_1.png", "IAS_1a_animated_frame_2.png", "IAS_1a_animated_frame_3.png"})
    EXPECT_TRUE(std::count(files.begin(), files.end(), f)) << f;
}

TEST_F(PromoWidgetTest, FramesMissingOrFewerThanAnnouncedNeverIndexPastTheList) {
  Serve({Game("1a", 3, "agame")});
  BuildWithWidgets({{IASAdSize::Square, 0}});
  IAS_Handler* w = widgets[0];
  StartFeed();
  engine::Texture2D* still = Picture(w);
  ASSERT_NE(still, nullptr);
  IAS_Manager::IASTextureData& image = manager->advertTextures.at(static_cast<std::size_t>(w->activeAdTextureId));
  // Zero frames announced as three: the still image stays.
  image.animationFrames = 3;
  w->OnIASAnimationReady(w->activeAdTextureId);
  Step(10);
  EXPECT_EQ(Picture(w), still);
  // Two frames announced as five: only those two ever show.
  auto a = std::make_shared<engine::Texture2D>(2, 2), b = std::make_shared<engine::Texture2D>(2, 2);
  image.animatedTextureFrames = {{a, 0.05f}, {b, 0.05f}};
  image.animationFrames = 5;
  w->OnIASAnimationReady(w->activeAdTextureId);
  for (int i = 0; i < 40; ++i) {
    Step(1);
    EXPECT_TRUE(Picture(w) == a.get() || Picture(w) == b.get());
  }
}

TEST_F(PromoWidgetTest, AHostileCatalogueWritesNothingOutsideTheCacheAndOpensNothing) {
  const std::string good = server.ImageUrl("ok.png");
  server.SetImage("ok.png", SolidPng(8, 8, 1, 2, 3));
  server.SetImage("huge.png", std::string(10u << 20, 'x'));
  std::string truncated = AnimatedPng({{SolidImage(32, 32, 5, 5, 5), 1, 10}, {SolidImage(32, 32, 6, 6, 6), 1, 10}});
  server.SetImage("cut.png", truncated.substr(0, truncated.size() / 2));
  const std::string evil = "file:///etc/passwd";
  Serve({
      PromoServer::Entry("1a", 1, 100, true, "javascript:alert(1)", good),              // a link not to open
      PromoServer::Entry("1b", 2, 100, true, "file:///etc/passwd?id=x", good),          // nor this one
      PromoServer::Entry("1c", 3, 100, true, StoreLink("com.t.c"), evil),               // image from a file
      PromoServer::Entry("1d", 4, 100, true, StoreLink("com.t.d"), good + "/../../x"),  // no image name
      PromoServer::Entry("1e", 5, 100, true, StoreLink("com.t.e"), server.ImageUrl("huge.png")),
      PromoServer::Entry("1f", 6, 100, true, StoreLink("com.t.f"), good, server.ImageUrl("cut.png")),
      R"({"slotid":"1g","adid":99999999999999,"updatetime":1,"active":true,"adurl":"x","imgurl":"x"})",
      R"({"slotid":"1h","adid":8,"updatetime":1e300,"active":true,"adurl":"x","imgurl":"x"})",
      R"({"slotid":"2a","adid":[1],"active":"yes"})",
      R"("not an entry")",
  });
  BuildWithWidgets({{IASAdSize::Square, 0}, {IASAdSize::Square, 1}, {IASAdSize::Square, 2}, {IASAdSize::Square, 3}});
  StartFeed();
  ASSERT_TRUE(Heard("data ready"));
  // Only the entries with a usable image link are in the record; the rest were skipped.
  std::string letters;
  for (const AdData& ad : manager->GetAdSlotData(IASAdSize::Square)->advert) letters += static_cast<char>(ad.slotChar);
  EXPECT_EQ(letters, "abef");
  for (int round = 0; round < 4; ++round) {
    for (IAS_Handler* w : widgets) w->OnClick();
    IAS_Manager::RefreshBanners(IASAdSize::Square, true);
    Settle(150);
  }
  EXPECT_TRUE(urls->Opened().empty());
  for (const std::string& f : Files()) EXPECT_EQ(f.rfind("IAS_", 0), 0u) << f;
  EXPECT_FALSE(manager->GetAdDataByChar(IASAdSize::Square, u'e')->isTextureReady);  // 10 MB refused
  EXPECT_EQ(server.Count("/etc/passwd"), 0);
}

}  // namespace
}  // namespace zindle::test
