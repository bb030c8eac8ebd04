// Progress bars, sliders, scroll bars and toggles.

#include <gtest/gtest.h>

#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"
#include "tests/engine/ui/UITestFixture.h"

using engine::UIProgressBar;
using engine::UIScrollBar;
using engine::UISlider;
using engine::UISprite;
using engine::UIToggle;
using engine::Vector4;

namespace {

class UIControlsTest : public zindle::test::UITestFixture {
 protected:
  /// A bar 200 wide around the origin with a foreground of the same size.
  template <class Bar>
  Bar* MakeBar() {
    UISprite* bg = Add<UISprite>("bar");
    bg->SetDimensions(200, 20);
    bg->sceneObject()->AddComponent<engine::BoxCollider2D>();
    UISprite* fg = Add<UISprite>("fill", bg->transform());
    fg->SetDimensions(200, 20);
    Bar* bar = bg->sceneObject()->AddComponent<Bar>();
    bar->foregroundWidget = fg;
    bar->backgroundWidget = bg;
    bar->onChange.Add(&changes, [this] { ++changes; });
    bar->onDragFinished.Add(&dragEnds, [this] { ++dragEnds; });
    foreground = fg;
    return bar;
  }
  UISprite* foreground = nullptr;
  int changes = 0;
  int dragEnds = 0;
};

TEST_F(UIControlsTest, ProgressBarDrawsItsValueAndReportsChanges) {
  UIProgressBar* bar = MakeBar<UIProgressBar>();
  bar->SetValue(0.25f);
  EXPECT_EQ(foreground->drawRegion(), Vector4(0, 0, 0.25f, 1));
  bar->SetValue(0.25f);  // no change, no event
  bar->SetValue(7.0f);   // limited
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  EXPECT_EQ(changes, 2);
  bar->Set(0.5f, false);
  EXPECT_EQ(changes, 2);
  bar->fillDirection = UIProgressBar::FillDirection::TopToBottom;
  bar->ForceUpdate();
  EXPECT_EQ(foreground->drawRegion(), Vector4(0, 0.5f, 1, 1));
  bar->numberOfSteps = 5;
  bar->SetValue(0.3f);
  EXPECT_FLOAT_EQ(bar->value(), 0.25f);
  // A plain bar ignores pointers.
  Tap(50, 0);
  EXPECT_FLOAT_EQ(bar->value(), 0.25f);
  EXPECT_EQ(dragEnds, 0);
}

TEST_F(UIControlsTest, SliderFollowsThePointerAndReportsTheDragEnd) {
  UISlider* slider = MakeBar<UISlider>();
  root->PointerDown(0, Px(-50, 0));  // a quarter of the way along
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  root->PointerMove(0, Px(150, 5));  // past the end
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  root->PointerMove(0, Px(-100, 5));
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);
  EXPECT_EQ(dragEnds, 0);
  root->PointerUp(0, Px(-100, 5));
  EXPECT_EQ(dragEnds, 1);
  EXPECT_EQ(changes, 3);
}

TEST_F(UIControlsTest, ScrollBarHandleTravelsTheRestOfTheBar) {
  UIScrollBar* bar = MakeBar<UIScrollBar>();
  bar->SetBarSize(0.2f);
  bar->SetValue(0.5f);
  EXPECT_EQ(foreground->drawRegion(), Vector4(0.4f, 0, 0.6f, 1));
  Tap(80, 0);  // 0.9 along: the handle's centre goes there, at its far end
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  EXPECT_EQ(foreground->drawRegion(), Vector4(0.8f, 0, 1, 1));
  EXPECT_EQ(dragEnds, 1);
}

TEST_F(UIControlsTest, TogglesInAGroupKeepOneOn) {
  std::vector<UIToggle*> toggles;
  std::vector<std::string> changed;
  for (int i = 0; i < 3; ++i) {
    UISprite* s = Add<UISprite>("t" + std::to_string(i));
    s->transform()->SetLocalPosition({i * 200.0f, 0, 0});
    s->sceneObject()->AddComponent<engine::BoxCollider2D>();
    UISprite* check = Add<UISprite>("check", s->transform());
    UIToggle* t = s->sceneObject()->AddComponent<UIToggle>();
    t->group = 4;
    t->startsActive = i == 1;
    t->activeSprite = check;
    t->onChange.Add(&changed, [&changed](UIToggle* which) {
      changed.push_back(which->name() + (which->value() ? "+" : "-"));
    });
    toggles.push_back(t);
  }
  Step(1);
  EXPECT_EQ(root->GetActiveToggle(4), toggles[1]);
  EXPECT_TRUE(changed.empty());  // starting values are not changes
  EXPECT_FLOAT_EQ(toggles[0]->activeSprite->alpha(), 0.0f);

  Tap(400, 0);
  EXPECT_EQ(root->GetActiveToggle(4), toggles[2]);
  EXPECT_EQ(changed, (std::vector<std::string>{"t1-", "t2+"}));
  EXPECT_FLOAT_EQ(toggles[2]->activeSprite->alpha(), 1.0f);
  Tap(400, 0);  // clicking the one that is on keeps it on
  EXPECT_TRUE(toggles[2]->value());

  // Outside a group a click flips the value.
  toggles[0]->group = 0;
  Tap(0, 0);
  Tap(0, 0);
  EXPECT_FALSE(toggles[0]->value());
  EXPECT_EQ(changed.size(), 4u);
}

}  // namespace

namespace {

// What the kit draws for `widget` now: its colour as the draw list carries it.
engine::Color DrawnColor(const engine::UIRoot& root, const engine::UIWidget* widget) {
  engine::UIDrawList list;
  root.BuildDrawList(list);
  for (const engine::UIDrawItem& item : list)
    if (item.widget == widget) return item.color;
  return engine::Color::clear;
}

float Brightness(const engine::Color& c) { return c.r + c.g + c.b; }

// A button shows where the mouse is and what is held: lighter under the mouse, darker while
// pressed, as it was once the pointer has gone. Its own colour, which the game sets, stays.
TEST_F(UIControlsTest, ButtonsLightUpUnderTheMouseAndDarkenWhilePressed) {
  UISprite* sprite = Add<UISprite>("button");
  sprite->SetDimensions(200, 60);
  sprite->SetColor({0.2f, 0.4f, 0.8f, 1});
  sprite->sceneObject()->AddComponent<engine::BoxCollider2D>();
  sprite->sceneObject()->AddComponent<engine::UIButton>();
  const engine::Color own = sprite->color();
  const float idle = Brightness(DrawnColor(*root, sprite));
  const int mouse = engine::UIRoot::kMouseId;

  root->PointerMove(mouse, Px(0, 0));
  const float hovered = Brightness(DrawnColor(*root, sprite));
  EXPECT_GT(hovered, idle + 0.1f) << "under the mouse";
  root->PointerDown(mouse, Px(0, 0));
  const float held = Brightness(DrawnColor(*root, sprite));
  EXPECT_LT(held, idle - 0.1f) << "pressed";
  root->PointerUp(mouse, Px(0, 0));
  EXPECT_FLOAT_EQ(Brightness(DrawnColor(*root, sprite)), hovered) << "released, still under the mouse";
  root->PointerMove(mouse, Px(400, 300));
  EXPECT_FLOAT_EQ(Brightness(DrawnColor(*root, sprite)), idle) << "the mouse has left";

  // A finger has no hover: only the press shows.
  root->PointerDown(3, Px(10, 0));
  EXPECT_FLOAT_EQ(Brightness(DrawnColor(*root, sprite)), held);
  root->PointerUp(3, Px(10, 0));
  EXPECT_FLOAT_EQ(Brightness(DrawnColor(*root, sprite)), idle);

  // Hidden while held, it comes back idle.
  root->PointerDown(3, Px(10, 0));
  sprite->sceneObject()->SetActive(false);
  sprite->sceneObject()->SetActive(true);
  EXPECT_FLOAT_EQ(Brightness(DrawnColor(*root, sprite)), idle);
  EXPECT_EQ(sprite->color(), own);
}

}  // namespace
