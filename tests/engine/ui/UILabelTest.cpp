#include "engine/ui/UILabel.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/UITestFixture.h"

using engine::Color;
using engine::UILabel;
using engine::UIWidget;

namespace {

// The built-in metrics: at font size 20 every character is 10 wide and lines are 20 apart.
class UILabelTest : public zindle::test::UITestFixture {
 protected:
  UILabel* MakeLabel(int width, int height, UILabel::Overflow overflow, const char* text) {
    UILabel* l = Add<UILabel>("label");
    l->SetPivot(UIWidget::Pivot::TopLeft);
    l->SetDimensions(width, height);
    l->SetOverflowMethod(overflow);
    l->SetText(text);
    return l;
  }
};

TEST_F(UILabelTest, WrapsAtSpacesAndCutsLongWords) {
  struct Case {
    const char* text;
    const char* printed;
  };
  const Case cases[] = {
      {"hello world again", "hello\nworld\nagain"},
      {"abcdefghijklmnop", "abcdefghij\nklmnop"},  // no space: cut where it overflows
      {"one\ntwo", "one\ntwo"},                   // hard line break
      {"ten chars!", "ten chars!"},              // exactly the width stays on one line
      {"[FF0000]hello[-] [b]world[/b]", "hello\nworld"},  // tags take no room
  };
  for (const Case& c : cases) {
    UILabel* l = MakeLabel(100, 20, UILabel::Overflow::ResizeHeight, c.text);
    EXPECT_EQ(l->printedText(), c.printed) << c.text;
    const int lines = l->lineCount();
    EXPECT_EQ(l->height(), lines * 20) << c.text;  // ResizeHeight follows the text
  }
}

TEST_F(UILabelTest, OverflowModes) {
  UILabel* freely = MakeLabel(10, 10, UILabel::Overflow::ResizeFreely, "abc def");
  EXPECT_EQ(freely->width(), 70);
  EXPECT_EQ(freely->height(), 20);
  EXPECT_EQ(freely->lineCount(), 1);

  // Twenty characters in 100 x 20: only size 10 fits them on one line.
  UILabel* shrink = MakeLabel(100, 20, UILabel::Overflow::ShrinkContent, "aaaaaaaaaaaaaaaaaaaa");
  EXPECT_FLOAT_EQ(shrink->finalFontSize(), 10.0f);
  EXPECT_EQ(shrink->lineCount(), 1);
  EXPECT_EQ(shrink->width(), 100);  // the widget keeps its size

  UILabel* clamp = MakeLabel(100, 45, UILabel::Overflow::ClampContent, "one two three four five");
  EXPECT_EQ(clamp->printedText(), "one two\nthree four");  // the third line does not fit in 45
  clamp->SetMaxLineCount(1);
  EXPECT_EQ(clamp->printedText(), "one two");

  // A change of width lays the text out again.
  UILabel* wrap = MakeLabel(100, 100, UILabel::Overflow::ClampContent, "hello world");
  EXPECT_EQ(wrap->lineCount(), 2);
  wrap->SetWidth(200);
  EXPECT_EQ(wrap->lineCount(), 1);
}

TEST_F(UILabelTest, RunsCarryStylePositionAndIcons) {
  UILabel* l = MakeLabel(200, 40, UILabel::Overflow::ClampContent, ":coin: [FF0000]x[-] [sub]3[/sub]");
  l->transform()->SetLocalPosition({0, 0, 0});
  const auto& runs = l->runs();
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].symbol, "coin");
  EXPECT_FLOAT_EQ(runs[0].x, 0.0f);
  EXPECT_FLOAT_EQ(runs[0].width, 20.0f);  // an icon is as wide as the text is high
  EXPECT_FLOAT_EQ(runs[0].y, -16.0f);     // baseline: top minus the ascent
  EXPECT_EQ(runs[1].text, " ");
  EXPECT_EQ(runs[2].text, "x");
  EXPECT_EQ(runs[2].style.color, Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(runs[2].x, 30.0f);
  EXPECT_EQ(runs[3].style.color, Color::white);
  EXPECT_EQ(runs[4].text, "3");
  EXPECT_FLOAT_EQ(runs[4].size, 15.0f);  // subscript is smaller and lower
  EXPECT_LT(runs[4].y, runs[2].y);
  EXPECT_EQ(l->printedText(), ":coin: x 3");
}

TEST_F(UILabelTest, AlignmentFollowsThePivot) {
  UILabel* l = Add<UILabel>("centred");
  l->SetDimensions(100, 20);
  l->SetOverflowMethod(UILabel::Overflow::ClampContent);
  l->SetText("ab");
  ASSERT_EQ(l->runs().size(), 1u);
  EXPECT_FLOAT_EQ(l->runs()[0].x, -10.0f);  // 20 wide, centred in -50..50
  l->SetPivot(UIWidget::Pivot::Right);
  l->SetText("abc");
  EXPECT_FLOAT_EQ(l->runs()[0].x, -30.0f);  // right pivot: text ends at the right edge (0)
}

TEST_F(UILabelTest, EncodingOffPrintsTagsAsText) {
  UILabel* l = MakeLabel(300, 20, UILabel::Overflow::ClampContent, "[b]x[/b]");
  l->SetSupportEncoding(false);
  EXPECT_EQ(l->printedText(), "[b]x[/b]");
  EXPECT_EQ(MakeLabel(300, 20, UILabel::Overflow::ResizeFreely, "")->height(), 0);
}

TEST_F(UILabelTest, MetricsComeFromTheLabelOrItsRoot) {
  UILabel* l = MakeLabel(10, 10, UILabel::Overflow::ResizeFreely, "abcd");
  EXPECT_EQ(l->width(), 40);
  root->SetDefaultFont(std::make_shared<engine::FixedAdvanceFont>(1.0f, 1.5f));
  EXPECT_EQ(l->width(), 80);  // every label of the root lays out again
  EXPECT_EQ(l->height(), 30);
  l->SetFont(std::make_shared<engine::FixedAdvanceFont>(0.25f, 1.0f));
  EXPECT_EQ(l->width(), 20);  // the label's own font wins
}

}  // namespace
