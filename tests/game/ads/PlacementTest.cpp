// The banner placement widgets: the top band's room, the square placeholder's size choice and
// alignment, the banner room template's offline placeholder, and the premium and TV builds.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "game/ads/DisplayGoogleBannerSelfPos.h"
#include "game/ads/DisplayGoogleSmartBannerSelfPos.h"
#include "game/ads/DisplaySquareGoogleBannerSelfPos.h"
#include "game/ads/HideIfPremium.h"
#include "game/ads/SquareBannerTemplate.h"
#include "game/content/FrameworkContent.h"
#include "game/framework/platform/ScreenFacts.h"
#include "tests/support/GameFixture.h"
#include "tests/support/GameRecorders.h"

namespace zindle::test {
namespace {

using Square = DisplaySquareGoogleBannerSelfPos;
using Pivot = engine::UIWidget::Pivot;

// Tests put the placement widgets on a bare screen inside the real framework, while a recorder
// takes the ad calls and writes them to calls. What a widget does shows in two places: its own
// anchors and size, and the text of the recorded requests.
class Placement : public GameFixture {
 protected:
  content::FrameworkScene fw;
  engine::Ref<ScriptedAds> ads;
  engine::Ref<engine::SceneObject> screen;

  // Resolution and density are static and outlive a test, so they are put back here. The
  // destructor also runs after a failed assertion, which code at the end of a test would not.
  ~Placement() override {
    engine::Screen::SetResolution(1280, 720);
    ScreenFacts::SetDpi(96);
  }

  /// The framework with a test screen of its own; `add` puts widgets on it before any Awake.
  void BuildWith(const std::function<void(engine::Scene&, engine::SceneObject*)>& add) {
    // The framework comes first because the recorder and the screen hang under its objects. Since
    // add runs inside the build, it can also set build flags before the widgets start.
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      ads = AddRecorder<ScriptedAds>(s, "Ads", fw.managers->transform());
      screen = s.CreateObject("TestScreen", fw.uiRoot->transform());
      screen->AddComponent<engine::UIPanel>();
      add(s, screen.get());
    });
    Step(1);
  }
  engine::UISprite* Widget(engine::Scene& s, engine::SceneObject* parent, const char* name) {
    auto* w = s.CreateObject(name, parent->transform())->AddComponent<engine::UISprite>();
    // This is a default size only; tests that depend on the size set their own afterwards.
    w->SetDimensions(1280, 60);
    return w;
  }
};

TEST_F(Placement, ThePhonesBandIsFiftyDpHighAndAsksForTheTopSmartBanner) {
  // 1080 x 1920 px at 480 dpi is 360 x 640 dp: a 50 dp band, 150 px.
  engine::Screen::SetResolution(1080, 1920);
  // The density has to be in place before BuildWith, because the band works out its height as it
  // starts.
  ScreenFacts::SetDpi(480);
  engine::Ref<engine::UISprite> band;
  BuildWith([&](engine::Scene& s, engine::SceneObject* parent) {
    band = Widget(s, parent, "Band");
    band->sceneObject()->AddComponent<DisplayGoogleSmartBannerSelfPos>();
  });
  ASSERT_TRUE(band->bottomAnchor.isSet());
  // The anchor is a fraction of the height counted from the bottom: 1 - 50 / 640 = 0.921875. The
  // remaining 0.078125 of 1920 px is the 150 px checked next.
  EXPECT_FLOAT_EQ(band->bottomAnchor.relative, 1 - 50.0f / 640);
  EXPECT_NEAR((1 - band->bottomAnchor.relative) * 1920, 150, 1e-3);
  EXPECT_TRUE(calls.Has("Ads.LoadBanner SmartBanner Top slot 0"));
  EXPECT_FALSE(DisplayGoogleSmartBannerSelfPos::isActive);
}

TEST_F(Placement, TheTvBuildCollapsesTheBandAndAsksForNothing) {
  engine::Ref<engine::UISprite> band;
  BuildWith([&](engine::Scene& s, engine::SceneObject* parent) {
    // The flag is set during the build, before the band wakes, so it already sees a TV build when
    // it decides.
    fw.game->IsAndroidTVBuild = true;
    band = Widget(s, parent, "Band");
    band->sceneObject()->AddComponent<DisplayGoogleSmartBannerSelfPos>();
  });
  EXPECT_FLOAT_EQ(band->bottomAnchor.relative, 1) << "no room kept";
  EXPECT_TRUE(DisplayGoogleSmartBannerSelfPos::isActive);
  EXPECT_FALSE(calls.Has("Ads.LoadBanner"));
}

TEST_F(Placement, TheSquarePlaceholderPicksTheLargestStandardSizeThatFitsOrFillsItsRoom) {
  // A 1280 x 720 px screen at 160 dpi: a dp is a pixel, and fractions are of 1280 and 720.
  const engine::Vector2 screenPx{1280, 720};
  // Sizes go in as dp and come out as whole dp; wantDynamic tells whether the standard sizes were
  // given up for the placeholder's own size.
  struct Case {
    const char* why;
    float widthDp, heightDp;
    Square::BannerSizeType type;
    bool fallback;
    int wantW, wantH;
    bool wantDynamic;
  };
  // Sizes are tried against both room sides. In 340 x 120 the 300 x 250 rectangle is too tall, so
  // 320 x 100 is taken; in 310 x 90 even 320 is too wide, so the room itself is used. A forced 728
  // x 90 does not fit in 400 and gives way only where the fallback is allowed.
  const Case cases[] = {
      {"a medium rectangle fits", 400, 300, Square::BannerSizeType::LargestStandardBannerWhichFits, true, 300, 250, false},
      {"too low for 250 takes the large banner", 340, 120, Square::BannerSizeType::LargestStandardBannerWhichFits, true,
       320, 100, false},
      {"320 dp is too wide for every standard size", 310, 90, Square::BannerSizeType::LargestStandardBannerWhichFits, true,
       310, 90, true},
      {"a forced leaderboard that does not fit falls back", 400, 300, Square::BannerSizeType::ForceLEADERBOARD, true, 400,
       300, true},
      {"forced without the fallback stays forced", 400, 300, Square::BannerSizeType::ForceLEADERBOARD, false, 728, 90,
       false},
  };
  for (const Case& c : cases) {
    // The four fractions are left, distance from the top, width and height. Left and width are
    // shares of 1280, the other two of 720.
    Square::AnchorStore store{100 / 1280.0f, 200 / 720.0f, c.widthDp / 1280, c.heightDp / 720};
    Square::Placement p = Square::Place(store, screenPx, 160, c.type, c.fallback, Pivot::Center);
    EXPECT_EQ(p.widthDp, c.wantW) << c.why;
    EXPECT_EQ(p.heightDp, c.wantH) << c.why;
    EXPECT_EQ(p.fellBackToDynamic, c.wantDynamic) << c.why;
  }
  // Centred inside the 400 x 300 placeholder: 50 dp in from its left and 25 dp down from its top.
  Square::AnchorStore store{100 / 1280.0f, 200 / 720.0f, 400 / 1280.0f, 300 / 720.0f};
  Square::Placement p = Square::Place(store, screenPx, 160, Square::BannerSizeType::LargestStandardBannerWhichFits,
                                      true, Pivot::Center);
  // The spare room is split evenly: 100 + (400 - 300) / 2 = 150 across, and 200 + (300 - 250) / 2
  // = 225 down.
  EXPECT_EQ(p.xDp, 150);
  EXPECT_EQ(p.yDp, 225);
  EXPECT_NEAR(p.right - p.left, 300 / 1280.0f, 1e-6);
  EXPECT_NEAR(p.top - p.bottom, 250 / 720.0f, 1e-6);
  // Top-left alignment keeps the banner in the placeholder's corner; densities scale the pixels.
  p = Square::Place(store, screenPx, 160, Square::BannerSizeType::LargestStandardBannerWhichFits, true, Pivot::TopLeft);
  EXPECT_EQ(p.xDp, 100);
  EXPECT_EQ(p.yDp, 200);
  // At 320 dpi a dp is two pixels, so 2560 x 1440 is again 1280 x 720 dp. The left edge is 200 px,
  // or 100 dp, and centring adds the same 50.
  p = Square::Place(store, {2560, 1440}, 320, Square::BannerSizeType::LargestStandardBannerWhichFits, true, Pivot::Center);
  EXPECT_EQ(p.widthDp, 300);
  EXPECT_EQ(p.xDp, 150);
}

TEST_F(Placement, ASquarePlaceholderThatFitsNothingKeepsItsOwnSizeAndStaysDynamic) {
  engine::Screen::SetResolution(1280, 720);
  ScreenFacts::SetDpi(160);
  engine::Ref<Square> square;
  BuildWith([&](engine::Scene& s, engine::SceneObject* parent) {
    engine::UISprite* w = Widget(s, parent, "Placeholder");
    // At 160 dpi this is 310 x 90 dp, just too narrow for a 320 dp banner, so no standard size can
    // be chosen.
    w->SetDimensions(310, 90);
    w->leftAnchor.Set(parent->transform(), 0, 100);
    w->topAnchor.Set(parent->transform(), 1, -200);
    square = w->sceneObject()->AddComponent<Square>();
    square->targetScreenPanel = parent->GetComponent<engine::UIPanel>();
  });
  // The widget overwrites its own setting when nothing fits, so the type read here differs from
  // the one it started with.
  EXPECT_EQ(square->bannerSizeType, Square::BannerSizeType::DynamicFillAvailableSpace) << "for the rest of the run";
  EXPECT_NEAR(square->selfWidget->width(), 310, 1);
  EXPECT_NEAR(square->selfWidget->height(), 90, 1);
}

TEST_F(Placement, TheFixedPlaceholderTakesTheRectanglesSizeThenShowsTheSlotItSizedItselfFor) {
  // 320 dpi on a 2560 x 1440 window: 300 x 250 dp is 600 x 500 px, 300 x 250 units of the root.
  engine::Screen::SetResolution(2560, 1440);
  ScreenFacts::SetDpi(320);
  engine::Ref<engine::UISprite> holder;
  BuildWith([&](engine::Scene& s, engine::SceneObject* parent) {
    // The root is given the window's size as well, so that its units match the resolution set
    // above when the holder sizes itself.
    fw.uiRoot->GetComponent<engine::UIRoot>()->SetScreenSize(2560, 1440);
    holder = Widget(s, parent, "Rectangle");
    holder->sceneObject()->AddComponent<DisplayGoogleBannerSelfPos>();
  });
  EXPECT_EQ(holder->width(), 300);
  EXPECT_EQ(holder->height(), 250);
  // The size is already right after the first frame, but the show request is looked for only after
  // two more.
  Step(2);
  EXPECT_TRUE(calls.Has("Ads.ShowBanner 1 forced")) << "the rectangle it is sized for, not the top band";
  EXPECT_FALSE(calls.Has("Ads.ShowBanner 0"));
}

TEST_F(Placement, TheTemplateShowsItsOfflinePlaceholderUntilTheBannerIsReady) {
  engine::Ref<SquareBannerTemplate> room;
  engine::Ref<engine::SceneObject> offline;
  BuildWith([&](engine::Scene& s, engine::SceneObject* parent) {
    engine::UISprite* w = Widget(s, parent, "Room");
    offline = s.CreateObject("Offline", w->transform());
    room = w->sceneObject()->AddComponent<SquareBannerTemplate>();
    room->offlineAd = offline;
  });
  EXPECT_TRUE(offline->activeSelf());
  EXPECT_TRUE(calls.Has("Ads.LoadBanner SmartBanner Top slot 0"));
  EXPECT_FLOAT_EQ(room->selfWidget->bottomAnchor.relative, 1 - 50.0f / 720) << "720 dp high: 50 dp of room";
  // The test raises the ad manager's event itself, so the placeholder's change can be tied to this
  // one signal.
  AdMob_Manager::OnBannerAdReady.Invoke();
  EXPECT_FALSE(offline->activeSelf());
  // Switching the room off must also drop its subscriptions to the static events; otherwise the
  // next one would still reach a hidden room.
  room->sceneObject()->SetActive(false);
  AdMob_Manager::OnBannerAdShown.Invoke();
  EXPECT_FALSE(room->isSubscribedToEvents);
}

TEST_F(Placement, HideIfPremiumHidesOnlyInThePremiumBuildAndNoticesItLate) {
  engine::Ref<engine::SceneObject> button;
  BuildWith([&](engine::Scene& s, engine::SceneObject* parent) {
    button = Widget(s, parent, "AdButton")->sceneObject();
    button->AddComponent<HideIfPremium>();
  });
  StepSeconds(5);
  EXPECT_TRUE(button->activeSelf()) << "a normal build keeps it";
  // The flag changes after the component has started, so a single check at start-up would miss it.
  // The 2.1 s that follow must be long enough for it to look again.
  fw.game->IsPremiumBuild = true;
  StepSeconds(2.1);
  EXPECT_FALSE(button->activeSelf());
}

}  // namespace
}  // namespace zindle::test
