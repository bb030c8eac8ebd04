// The desktop program's test ads drawn over the widgets by the GL renderer.
#include "app/TestAdOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/Program.h"
#include "engine/core/Runtime.h"
#include "engine/services/AdsService.h"
#include "engine/services/desktop/AdsStandIn.h"
#include "engine/services/desktop/DesktopServiceHub.h"
#include "engine/ui/UIRoot.h"
#include "tests/engine/render/gl/RendererFixture.h"

namespace {

using namespace zindle::test;
using engine::Color;

class TestAdOverlayTest : public RendererTest {
 protected:
  // One red full-screen widget, drawn once.
  void BuildRedScreen() {
    runtime.Build([&](engine::Scene& scene) {
      engine::SceneObject* root = scene.CreateObject("UI Root");
      root->AddComponent<engine::UIRoot>();
      Sprite(root, "white", Color(1, 0, 0, 1), 0, {0, 0, 0}, 1280, 720);
    });
    runtime.Frame(1.0 / 60);
  }
};

// The ads stand-in with an ad on screen for as long as the test says.
class ShowingAds final : public engine::AdsStandIn {
 public:
  using engine::AdsStandIn::AdsStandIn;
  std::optional<engine::ShownAdCard> card;
  std::vector<engine::BannerState> banners;
  std::optional<engine::ShownAdCard> ShowingAd() const override { return card; }
  std::vector<engine::BannerState> Banners() const override { return banners; }
};

TEST_F(TestAdOverlayTest, AdsStandInBannersAndFullScreenCardDrawOverTheWidgets) {
  auto hub = std::make_shared<engine::DesktopServiceHub>();
  auto ads = std::make_shared<ShowingAds>(hub->Dispatcher());
  hub->SetAds(ads);
  runtime.AddSystem(hub);
  zindle::app::AddProgramOverlays(*renderer);
  BuildRedScreen();
  EXPECT_TRUE(Near(At(Capture(), 0, 0), {255, 0, 0}, 4)) << "no ad: the widgets show";

  // A loaded, visible 320 x 50 banner at the bottom: a dark strip, centred, 50 px high.
  engine::BannerState banner;
  banner.adUnitId = "unit-2";
  banner.size = engine::AdSize::Banner();
  banner.position = engine::AdPosition::Bottom;
  banner.loaded = banner.visible = true;
  ads->banners = {banner};
  engine::RgbaImage withBanner = Capture();
  EXPECT_TRUE(Near(MeanAround(withBanner, 180, 340, 1), {31, 33, 43}, 6)) << "banner strip";
  EXPECT_TRUE(Near(MeanAround(withBanner, 320, 300, 1), {255, 0, 0}, 4)) << "above the banner";
  EXPECT_TRUE(Near(MeanAround(withBanner, 100, 340, 1), {255, 0, 0}, 4)) << "beside the banner";
  ads->banners[0].visible = false;
  EXPECT_TRUE(Near(MeanAround(Capture(), 180, 340, 1), {255, 0, 0}, 4)) << "hidden banner";

  ads->card = engine::ShownAdCard{engine::AdKind::Interstitial, "unit-1", 2.5};
  engine::RgbaImage image = Capture();
  Rgb border = At(image, -600, 0), band = At(image, -350, 190);
  EXPECT_TRUE(Near(border, {20, 23, 31}, 6)) << border.r << "," << border.g << "," << border.b;
  EXPECT_TRUE(Near(band, {250, 191, 26}, 8)) << band.r << "," << band.g << "," << band.b;
  int ink = 0;  // dark text on the card's white face
  for (int y = 130; y < 270; ++y)
    for (int x = 200; x < 440; ++x) {
      Rgb p = PixelAt(image, x, y);
      ink += p.r < 90 && p.g < 90 && p.b < 90;
    }
  EXPECT_GT(ink, 100);
}

// Each banner sits where the service places its view, from the top-left corner, 1 dp to 1 px,
// in the 640 x 360 target: a dark strip at `inside`, the widgets still showing at `outside`
// (where a strip flipped top to bottom or left to right would be).
TEST_F(TestAdOverlayTest, BannersSitWhereTheServicePlacesTheirViews) {
  zindle::app::AddProgramOverlays(*renderer);
  BuildRedScreen();
  EXPECT_TRUE(Near(At(Capture(), 0, 0), {255, 0, 0}, 4)) << "no service hub: nothing drawn over the widgets";

  auto hub = std::make_shared<engine::DesktopServiceHub>();
  auto ads = std::make_shared<ShowingAds>(hub->Dispatcher());
  hub->SetAds(ads);
  runtime.AddSystem(hub);
  struct Case {
    const char* what;
    engine::AdSize size;
    engine::AdPosition position;
    bool byXY;
    int x, y;  // dp, when placed by x and y
    int insideX, insideY, outsideX, outsideY;
  };
  using engine::AdPosition;
  using engine::AdSize;
  const Case cases[] = {
      {"top, centred", AdSize::Banner(), AdPosition::Top, false, 0, 0, 180, 25, 180, 335},
      {"top left", AdSize::Banner(), AdPosition::TopLeft, false, 0, 0, 20, 25, 620, 25},
      {"top right", AdSize::Banner(), AdPosition::TopRight, false, 0, 0, 620, 25, 20, 25},
      {"bottom left", AdSize::Banner(), AdPosition::BottomLeft, false, 0, 0, 20, 335, 20, 25},
      {"bottom right", AdSize::Banner(), AdPosition::BottomRight, false, 0, 0, 620, 335, 620, 25},
      {"centre", AdSize::Banner(), AdPosition::Center, false, 0, 0, 180, 180, 180, 25},
      {"at x 10, y 20", AdSize::Banner(), AdPosition::Top, true, 10, 20, 30, 45, 30, 315},
      // Full width, and 50 high where the service chooses the height.
      {"smart banner at the bottom", AdSize::SmartBanner(), AdPosition::Bottom, false, 0, 0, 620, 335, 620, 25},
  };
  for (const Case& c : cases) {
    engine::BannerState banner;
    banner.adUnitId = "unit-3";
    banner.size = c.size;
    banner.position = c.position;
    banner.placedByXY = c.byXY;
    banner.x = c.x;
    banner.y = c.y;
    banner.loaded = banner.visible = true;
    ads->banners = {banner};
    engine::RgbaImage image = Capture();
    Rgb inside = MeanAround(image, c.insideX, c.insideY, 1);
    EXPECT_TRUE(Near(inside, {31, 33, 43}, 6)) << c.what << ": strip reads " << inside.r << "," << inside.g << ","
                                               << inside.b;
    EXPECT_TRUE(Near(MeanAround(image, c.outsideX, c.outsideY, 1), {255, 0, 0}, 4)) << c.what << ": widgets";
  }
  ads->banners[0].loaded = false;
  EXPECT_TRUE(Near(MeanAround(Capture(), 620, 335, 1), {255, 0, 0}, 4)) << "a banner not loaded is not drawn";
}

}  // namespace
