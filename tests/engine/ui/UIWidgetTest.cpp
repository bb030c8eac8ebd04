/*
 * Checks widget layout and drawing on a real UI root: anchors, pivots, draw order, and clones of a
 * template. Widgets are added under the fixture's root, whose virtual screen spans -640..640 by
 * -360..360, and the expected numbers are edges measured from its centre. Setting an anchor only
 * stores it; the rect changes on a refresh, in a new widget's first pass, or in every pass with
 * OnUpdate, so the order of setters, refreshes and passes matters in these tests.
 */
#include "engine/ui/UIWidget.h"

#include <gtest/gtest.h>

#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "tests/engine/ui/UITestFixture.h"

using engine::UIAnchorUpdate;
using engine::UIDrawList;
using engine::UIPanel;
using engine::UISprite;
using engine::UIWidget;
using engine::Vector3;

namespace {

class UIWidgetTest : public zindle::test::UITestFixture {
 protected:
  // A null parent puts the widget directly under the root. It starts centred on its parent, so a
  // width of 400 spans -200..200.
  UIWidget* Box(const std::string& name, int w, int h, engine::Transform* parent = nullptr) {
    UIWidget* wd = Add<UIWidget>(name, parent);
    wd->SetDimensions(w, h);
    return wd;
  }
  // Edges are taken in the parent's space, so they compare directly with numbers worked out from
  // the parent's own rect.
  static engine::UISides Sides(const UIWidget* w) { return w->GetSides(w->transform()->parent()); }
};

TEST_F(UIWidgetTest, RelativeAnchorsFollowTheirTargetAfterARefresh) {
  UIWidget* bar = Box("bar", 400, 200);
  UIWidget* fill = Box("fill", 10, 10, bar->transform());
  // An edge is the target's low side plus relative times its size plus the offset. The bar spans
  // -200..200 by -100..100, so left is -190, right 0, bottom -100 and top 80: 190 x 180, centred
  // on (-95, -10).
  fill->leftAnchor.Set(bar->transform(), 0.0f, 10);
  fill->rightAnchor.Set(bar->transform(), 0.5f, 0);
  fill->bottomAnchor.Set(bar->transform(), 0.0f, 0);
  fill->topAnchor.Set(bar->transform(), 1.0f, -20);
  fill->ResetAndUpdateAnchors();
  EXPECT_EQ(fill->width(), 190);
  EXPECT_EQ(fill->height(), 180);
  EXPECT_EQ(fill->transform()->localPosition(), Vector3(-95, -10, 0));

  // The fuel-bar pattern: a new relative right anchor shows only after the refresh.
  fill->rightAnchor.relative = 0.25f;
  root->UpdatePass();
  EXPECT_EQ(fill->width(), 190);
  fill->ResetAndUpdateAnchors();
  EXPECT_EQ(fill->width(), 90);  // -190 .. -100
  EXPECT_FLOAT_EQ(Sides(fill).right, -100.0f);

  // Resizing the target moves nothing until the next refresh, or every pass with OnUpdate.
  bar->SetWidth(800);
  root->UpdatePass();
  EXPECT_EQ(fill->width(), 90);
  // The bar now spans -400..400, so the edges become -400 + 10 and -400 + 0.25 * 800. The width of
  // 190 only happens to equal the first one; the check for 90 just above shows that this pass
  // changed it.
  fill->updateAnchors = UIAnchorUpdate::OnUpdate;
  root->UpdatePass();
  EXPECT_EQ(fill->width(), 190);  // -390 .. -200
}

TEST_F(UIWidgetTest, AnchorsToTheScreenAndOneSidedAnchorsKeepTheSize) {
  UIWidget* band = Box("band", 100, 50);
  band->SetAnchor(root->transform());
  // This form keeps the target given by SetAnchor. The bottom edge is 360 - 90 = 270 and the top
  // stays at 360.
  band->bottomAnchor.Set(1.0f, -90);  // a band across the top, 90 high
  band->ResetAndUpdateAnchors();
  EXPECT_EQ(band->width(), 1280);
  EXPECT_EQ(band->height(), 90);
  EXPECT_FLOAT_EQ(Sides(band).top, 360.0f);

  UIWidget* corner = Box("corner", 40, 30);
  // Only the right side has a target, so the left edge follows at the old width: 640 - 10 = 630,
  // then 630 - 40 = 590.
  corner->rightAnchor.Set(root->transform(), 1.0f, -10);
  corner->ResetAndUpdateAnchors();
  EXPECT_EQ(corner->width(), 40);
  EXPECT_FLOAT_EQ(Sides(corner).right, 630.0f);
  EXPECT_FLOAT_EQ(Sides(corner).left, 590.0f);

  // Anchors set in a build apply in the first pass, after the targets.
  UIWidget* later = nullptr;
  Build([&](engine::Scene& s) {
    auto* o = s.CreateObject("later", root->transform());
    later = o->AddComponent<UIWidget>();
    // Offsets run left, bottom, right, top. The band covers 270..360, and lowering the bottom by
    // 40 gives 230..360, which is 130 high.
    later->SetAnchor(band->transform(), 0, -40, 0, 0);
  });
  Step(1);
  EXPECT_EQ(later->width(), 1280);
  EXPECT_EQ(later->height(), 130);
}

TEST_F(UIWidgetTest, PivotMovesTheRectNotTheWidget) {
  UIWidget* w = Box("w", 100, 40);
  w->SetPivot(UIWidget::Pivot::TopLeft);
  EXPECT_EQ(w->transform()->localPosition(), Vector3(-50, 20, 0));
  // Corner 0 is the bottom left and corner 2 the top right. They still describe the original
  // centred rect, although the transform has moved to its top left.
  const auto c = w->worldCorners();
  EXPECT_EQ(c[0], Vector3(-50, -20, 0));
  EXPECT_EQ(c[2], Vector3(50, 20, 0));
}

TEST_F(UIWidgetTest, DrawListOrdersAndMultipliesAlpha) {
  UIPanel* front = Add<UIPanel>("front");
  front->SetDepth(2);
  front->SetAlpha(0.5f);
  UIPanel* back = Add<UIPanel>("back");
  back->SetDepth(1);
  UISprite* group = Add<UISprite>("group", front->transform());
  group->SetAlpha(0.5f);
  group->SetSpriteName("Gas Station");
  UIWidget* child = Box("child", 10, 10, group->transform());
  // Depth decides the order inside a panel, not parentage: at -5 the child is drawn before its own
  // parent. Panel depth comes first, so backTop at 100 still precedes everything in the front
  // panel.
  child->SetDepth(-5);
  UIWidget* backTop = Box("backTop", 10, 10, back->transform());
  backTop->SetDepth(100);
  UIWidget* hidden = Box("hidden", 10, 10, back->transform());
  hidden->SetAlpha(0.0f);

  UIDrawList list;
  root->BuildDrawList(list);
  ASSERT_EQ(list.size(), 3u);  // the transparent one is left out
  EXPECT_EQ(list[0].widget, backTop);
  EXPECT_EQ(list[1].widget, child);
  EXPECT_EQ(list[2].widget, group);
  EXPECT_FLOAT_EQ(list[1].color.a, 0.25f);  // panel x parent widget x own
  EXPECT_EQ(list[2].kind, engine::UIDrawKind::Sprite);
  EXPECT_EQ(*list[2].spriteName, "Gas Station");
  EXPECT_EQ(list[2].sprite, nullptr);  // no atlas: the name is kept for later art
  EXPECT_FLOAT_EQ(list[0].corners[2].x, 5.0f);

  front->clipping = UIPanel::Clipping::SoftClip;
  // The region is a centre and a size: 50 wide around x = 100 starts at 75, and 60 high around y =
  // 0 ends at 30.
  front->baseClipRegion = {100, 0, 50, 60};
  root->BuildDrawList(list);
  EXPECT_TRUE(list[2].clipped);
  EXPECT_FLOAT_EQ(list[2].clipRect.xMin(), 75.0f);
  EXPECT_FLOAT_EQ(list[2].clipRect.yMax(), 30.0f);

  child->sceneObject()->SetActive(false);
  // The list is refilled rather than appended to, so the count is 2 although the same list was
  // used for the earlier builds.
  root->BuildDrawList(list);
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(UIWidgetTest, ClonesAnchorToTheirOwnPartsAndRefreshByName) {
  engine::SceneObject* tpl = scene().CreateTemplate("Popup");
  auto* frame = scene().CreateObject("frame", tpl->transform())->AddComponent<UIWidget>();
  frame->SetDimensions(200, 100);
  auto* inner = scene().CreateObject("inner", frame->transform())->AddComponent<UIWidget>();
  inner->SetAnchor(frame->transform(), 5, 5, -5, -5);

  engine::SceneObject* copy = scene().Instantiate(tpl, root->transform());
  auto* copyFrame = copy->transform()->Find("frame")->sceneObject()->GetComponent<UIWidget>();
  auto* copyInner = copy->transform()->Find("frame/inner")->sceneObject()->GetComponent<UIWidget>();
  // An anchor target inside the template is redirected to the matching object in the copy;
  // otherwise resizing copyFrame would not affect copyInner.
  EXPECT_EQ(copyInner->leftAnchor.target.get(), copyFrame->transform());
  Step(1);  // anchors of the new copy apply in its first pass
  EXPECT_EQ(copyInner->width(), 190);

  // The scene-binding form: a refresh sent by name down a tree, with no receiver required.
  copyFrame->SetWidth(400);
  copyFrame->BroadcastMessage("ResetAndUpdateAnchors", {}, engine::SendMessageOptions::DontRequireReceiver);
  EXPECT_EQ(copyInner->width(), 390);
  // The template's inner was never sized or refreshed, so it still has a widget's starting width
  // of 100.
  EXPECT_EQ(inner->width(), 100);  // the template is untouched
}

}  // namespace
