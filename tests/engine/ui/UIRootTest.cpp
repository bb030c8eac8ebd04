#include "engine/ui/UIRoot.h"

#include <gtest/gtest.h>

#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "tests/engine/ui/UITestFixture.h"

using engine::BoxCollider2D;
using engine::UIPanel;
using engine::UIRoot;
using engine::UISprite;
using engine::Vector2;
using zindle::test::EventRecorder;

namespace {

class UIRootTest : public zindle::test::UITestFixture {
 protected:
  std::vector<std::string> events;

  /// A 100 x 100 sprite with a collider and a recorder, centred on (x, y).
  UISprite* Button(const std::string& name, int depth, float x = 0, float y = 0, engine::Transform* parent = nullptr) {
    UISprite* s = Add<UISprite>(name, parent);
    s->SetDepth(depth);
    s->transform()->SetLocalPosition({x, y, 0});
    s->sceneObject()->AddComponent<BoxCollider2D>();
    s->sceneObject()->AddComponent<EventRecorder>()->log = &events;
    return s;
  }
};

TEST_F(UIRootTest, ClickGoesToTheTopMostWidgetWithAnEnabledCollider) {
  UISprite* low = Button("low", 1);
  UISprite* high = Button("high", 2);
  UISprite* cover = Add<UISprite>("cover");  // in front, but without a collider it lets pointers through
  cover->SetDepth(9);

  Tap(10, 10);
  EXPECT_EQ(events, (std::vector<std::string>{"high:press", "high:release", "high:click"}));

  events.clear();
  high->GetComponent<BoxCollider2D>()->SetEnabled(false);
  Tap(10, 10);
  EXPECT_EQ(events, (std::vector<std::string>{"low:press", "low:release", "low:click"}));

  // Faded out or scaled to nothing, a widget takes no pointers though its collider is on.
  events.clear();
  low->SetAlpha(0.0f);
  Tap(10, 10);
  EXPECT_TRUE(events.empty());
  low->SetAlpha(1.0f);
  low->transform()->SetLocalScale({0, 0, 0});
  Tap(10, 10);
  Tap(-500, 300);
  EXPECT_TRUE(events.empty());
  low->transform()->SetLocalScale({1, 1, 1});

  events.clear();
  low->sceneObject()->SetActive(false);
  Tap(10, 10);
  EXPECT_TRUE(events.empty());
  Tap(300, 300);  // nothing there
  EXPECT_TRUE(events.empty());
}

TEST_F(UIRootTest, PanelDepthOrdersBeforeWidgetDepth) {
  UIPanel* back = Add<UIPanel>("back");
  back->SetDepth(0);
  UIPanel* front = Add<UIPanel>("front");
  front->SetDepth(1);
  Button("deepInBack", 50, 0, 0, back->transform());
  Button("shallowInFront", 0, 0, 0, front->transform());
  Tap(0, 0);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "shallowInFront:press");

  // A clipping panel takes no pointers outside its region.
  events.clear();
  front->clipping = UIPanel::Clipping::SoftClip;
  front->baseClipRegion = {200, 0, 100, 100};
  Tap(0, 0);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "deepInBack:press");
}

TEST_F(UIRootTest, DoubleClickNeedsTwoQuickClicksOnTheSameObject) {
  Button("a", 1, -200, 0);
  Button("b", 1, 200, 0);
  auto clicks = [&] {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.find("click") != std::string::npos || e.find("double") != std::string::npos) out.push_back(e);
    events.clear();
    return out;
  };

  Tap(-200, 0);
  Step(5);  // 5/60 s apart
  Tap(-200, 0);
  Step(5);
  Tap(-200, 0);  // a third click starts a new pair
  EXPECT_EQ(clicks(), (std::vector<std::string>{"a:click", "a:click", "a:double", "a:click"}));

  AdvanceRealtime(1.0);
  Tap(-200, 0);  // too late for a pair with the last one
  Tap(200, 0);   // another object
  Tap(-200, 0);
  EXPECT_EQ(clicks(), (std::vector<std::string>{"a:click", "b:click", "a:click"}));

  // The double-click time is real time: a paused game still double-clicks.
  engine::Time::SetTimeScale(0.0f);
  Step(1);
  Tap(200, 0);
  Step(6);
  Tap(200, 0);
  EXPECT_EQ(clicks(), (std::vector<std::string>{"b:click", "b:click", "b:double"}));
}

TEST_F(UIRootTest, DragStartsPastTheThresholdAndCancelsTheClick) {
  EventRecorder* rec = Button("stick", 1)->GetComponent<EventRecorder>();
  root->PointerDown(3, Px(0, 0));
  root->PointerMove(3, Px(3, 0));  // within the threshold
  EXPECT_EQ(events, (std::vector<std::string>{"stick:press"}));
  root->PointerMove(3, Px(20, 0));
  root->PointerMove(3, Px(30, 10));
  EXPECT_EQ(rec->dragged, Vector2(30, 10));  // the first drag carries the whole movement
  ASSERT_EQ(root->touches().size(), 1u);
  EXPECT_TRUE(root->touches()[0].dragStarted);
  root->PointerUp(3, Px(30, 10));
  EXPECT_EQ(events, (std::vector<std::string>{"stick:press", "stick:dragstart", "stick:drag", "stick:drag",
                                              "stick:dragend", "stick:release"}));
  EXPECT_TRUE(root->touches().empty());
}

TEST_F(UIRootTest, ReleaseElsewhereHoverAndScroll) {
  Button("a", 1, -200, 0);
  Button("b", 1, 200, 0);
  // Pressed on a, released over b: a hears the release, nobody clicks.
  root->dragThreshold = 1000;
  root->PointerDown(0, Px(-200, 0));
  root->PointerMove(0, Px(200, 0));
  root->PointerUp(0, Px(200, 0));
  EXPECT_EQ(events, (std::vector<std::string>{"a:press", "a:release"}));

  events.clear();
  root->PointerMove(UIRoot::kMouseId, Px(-200, 0));
  root->PointerMove(UIRoot::kMouseId, Px(-190, 0));
  root->PointerMove(UIRoot::kMouseId, Px(200, 0));
  root->Scroll(1.0f, Px(200, 0));
  EXPECT_EQ(events, (std::vector<std::string>{"a:hover", "a:unhover", "b:hover", "b:scroll"}));
  EXPECT_EQ(root->hoveredObject()->name(), "b");
}

TEST_F(UIRootTest, ButtonEventsAndItsColliderSwitch) {
  UISprite* s = Button("btn", 1);
  auto* button = s->sceneObject()->AddComponent<engine::UIButton>();
  int clicks = 0;
  std::vector<bool> presses;
  button->onClick.Add(&clicks, [&] { ++clicks; });
  button->onPress.Add(&presses, [&](bool down) { presses.push_back(down); });
  Tap(0, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(presses, (std::vector<bool>{true, false}));
  button->SetIsEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  Tap(0, 0);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UIRootTest, ScreenPixelsMapToTheVirtualScreen) {
  root->SetScreenSize(2560, 1440);
  EXPECT_FLOAT_EQ(root->pixelSizeAdjustment(), 0.5f);
  EXPECT_EQ(root->ScreenToVirtual({2560, 1440}), Vector2(640, 360));
  EXPECT_EQ(root->ScreenToVirtual({0, 0}), Vector2(-640, -360));
  // A wider window keeps the height: more units across.
  root->SetScreenSize(1440, 540);
  EXPECT_EQ(root->virtualSize(), Vector2(1920, 720));
  EXPECT_EQ(root->VirtualToScreen({0, 360}), Vector2(720, 540));
  // The world through a camera: an orthographic view of +-640 x +-360 maps onto the screen.
  root->SetScreenSize(1280, 720);
  const auto proj = engine::Matrix4x4::Ortho(-640, 640, -360, 360, -1, 1);
  Vector2 out;
  ASSERT_TRUE(root->WorldToVirtual(proj, {100, -50, 0}, out));
  EXPECT_EQ(out, Vector2(100, -50));
  EXPECT_EQ(Vector2(root->ViewportToVirtual({0.75f, 0.25f, 3})), Vector2(320, -180));
}

// Any window from 640 x 360 to 3840 x 2160, landscape or portrait, shows the whole 1280 x 720
// screen: the scale keeps the side that would otherwise be cut, and the other side gains room.
TEST_F(UIRootTest, TheWholeVirtualScreenFitsEveryWindow) {
  struct Case {
    int width, height;
    Vector2 virtualSize;
  };
  const Case cases[] = {
      {1280, 720, {1280, 720}},    // the design size
      {640, 360, {1280, 720}},     // the smallest, half scale
      {3840, 2160, {1280, 720}},   // the largest
      {1920, 720, {1920, 720}},    // wider: the height is kept, more room across
      {720, 1280, {1280, 2275.5557f}},   // portrait: the width is kept, more room up and down
      {360, 640, {1280, 2275.5557f}},
      {2160, 3840, {1280, 2275.5557f}},
      {1024, 768, {1280, 960}},    // 4:3
  };
  for (const Case& c : cases) {
    root->SetScreenSize(c.width, c.height);
    const Vector2 size = root->virtualSize();
    EXPECT_NEAR(size.x, c.virtualSize.x, 0.01f) << c.width << "x" << c.height;
    EXPECT_NEAR(size.y, c.virtualSize.y, 0.01f) << c.width << "x" << c.height;
    // The corners of the design screen land inside the window.
    for (Vector2 corner : {Vector2(-640, -360), Vector2(640, 360)}) {
      const Vector2 px = root->VirtualToScreen(corner);
      EXPECT_GE(px.x, -0.01f) << c.width << "x" << c.height;
      EXPECT_GE(px.y, -0.01f) << c.width << "x" << c.height;
      EXPECT_LE(px.x, c.width + 0.01f) << c.width << "x" << c.height;
      EXPECT_LE(px.y, c.height + 0.01f) << c.width << "x" << c.height;
    }
  }
}

}  // namespace
