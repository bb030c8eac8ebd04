#include "game/ads/AdjustAtMinDistance.h"

#include <gtest/gtest.h>

#include "engine/ui/UIWidget.h"
#include "tests/engine/ui/UITestFixture.h"

namespace {

// A band across the top of the screen and a button pinned 10 units under the screen's top edge,
// kept 10 units below the band every frame, as the in-play HUD keeps its top row clear of a banner.
class AdjustAtMinDistanceTest : public zindle::test::UITestFixture {
 protected:
  engine::UIWidget* band = nullptr;
  engine::UIWidget* button = nullptr;

  void SetUp() override {
    UITestFixture::SetUp();
    Build([&](engine::Scene& s) {
      band = s.CreateObject("band", root->transform())->AddComponent<engine::UIWidget>();
      band->leftAnchor.Set(root->transform(), 0, 0);
      band->rightAnchor.Set(root->transform(), 1, 0);
      band->topAnchor.Set(root->transform(), 1, 0);
      band->bottomAnchor.Set(root->transform(), 1, -20);
      button = s.CreateObject("button", root->transform())->AddComponent<engine::UIWidget>();
      button->SetDimensions(100, 40);
      button->topAnchor.Set(root->transform(), 1, -10);
      auto* keep = button->sceneObject()->AddComponent<AdjustAtMinDistance>();
      keep->TargetWidget = band;
      keep->MarginDistance = 10;
      keep->SelfSideToAdjust = AdjustAtMinDistance::Sides::Top;
      keep->SelectedRunOn = AdjustAtMinDistance::RunOn::Update;
    });
  }
  float Top(const engine::UIWidget* w) const { return w->GetSides(root->transform()).top; }
  void BandHeight(int height) {
    band->bottomAnchor.Set(1, -height);
    band->ResetAndUpdateAnchors();
  }
};

TEST_F(AdjustAtMinDistanceTest, KeepsBelowTheBandAsItGrowsAndGoesBackWhenTheWidgetGrows) {
  Step(2);
  EXPECT_FLOAT_EQ(Top(band) - Top(button), 30);  // pinned under the band's 20, not the screen's 10
  EXPECT_EQ(button->topAnchor.target.get(), band->transform());

  // Kept at the band from then on: a taller band takes the button down with it, frame by frame.
  BandHeight(60);
  Step(1);
  EXPECT_FLOAT_EQ(Top(band) - Top(button), 70);
  BandHeight(80);
  Step(1);
  EXPECT_FLOAT_EQ(Top(band) - Top(button), 90);
  EXPECT_EQ(button->height(), 40);

  // Grown past its first size, the button has been laid out anew: its first anchor stands again.
  button->SetDimensions(150, 40);
  Step(1);
  EXPECT_EQ(button->topAnchor.target.get(), root->transform());
  EXPECT_FLOAT_EQ(Top(band) - Top(button), 10);
}

}  // namespace
