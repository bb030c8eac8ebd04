/*
 * Exercises the two static entry points of the markup reader: Strip, which gives plain text, and
 * Parse, which gives a list of styled spans. The inputs are literal strings and the results are
 * compared directly, so no scene or fixture is needed and the tests can run in any order.
 */
#include "engine/ui/UIMarkup.h"

#include <gtest/gtest.h>

using engine::Color;
using engine::UIMarkup;
using engine::UITextStyle;

namespace {

TEST(UIMarkupTest, StripRemovesTagsAndKeepsTextAndIcons) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"[FFFF00]Zindle[-]", "Zindle"},
      {"[b]Speed:[/b] 12 mph", "Speed: 12 mph"},
      {"[FFFF00][b]AGREE & CONTINUE[-]\n[sup]PERSONALISED[/B][/sup]", "AGREE & CONTINUE\nPERSONALISED"},
      {"[sm1]x[/sm1][33FF33]99[-]\n[b]Buy me![/b]", "x99\nBuy me!"},
      {":coin: [sub]x 600\n", ":coin: x 600\n"},
      {"[88FFFFFF]faded[-]", "faded"},           // eight digits: colour with alpha
      {"[u][s][i][c]all[/c][/i][/s][/u]", "all"},
      {"[x] and [12345] stay", "[x] and [12345] stay"},  // not tags
      {"[GGGGGG]", "[GGGGGG]"},                 // not hexadecimal
      {"unclosed [b", "unclosed [b"},
      {"Press [[c]BTN_TOP or C[/c]]", "Press [BTN_TOP or C]"},  // outer brackets are text
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed input
  // names the row that failed.
  for (const Case& c : cases) EXPECT_EQ(UIMarkup::Strip(c.in), c.out) << c.in;
}

TEST(UIMarkupTest, ColoursNestAndPopBackToThePreviousOne) {
  // The first [-] drops green and uncovers red for "d", the second uncovers white for "e". The
  // third finds no colour left to drop, so "e" and "f" share one style and come back as a single
  // span.
  const auto spans = UIMarkup::Parse("a[FF0000]b[00FF00]c[-]d[-]e[-]f");
  ASSERT_EQ(spans.size(), 5u);  // "a", "b", "c", "d", "ef" (extra [-] keeps white)
  EXPECT_EQ(spans[0].text, "a");
  EXPECT_EQ(spans[0].style.color, Color::white);
  EXPECT_EQ(spans[1].style.color, Color(1, 0, 0, 1));
  EXPECT_EQ(spans[2].style.color, Color(0, 1, 0, 1));
  EXPECT_EQ(spans[3].text, "d");
  EXPECT_EQ(spans[3].style.color, Color(1, 0, 0, 1));
  EXPECT_EQ(spans[4].text, "ef");
  EXPECT_EQ(spans[4].style.color, Color::white);
}

TEST(UIMarkupTest, StylesSwitchOnAndOff) {
  // Each pair closes before the next opens, so a span shows one style alone. The untagged "n" at
  // the end equals a default style only if every tag before it was fully undone; [/I] closing [i]
  // shows that case is ignored.
  const auto spans = UIMarkup::Parse("[b]B[/b][i]I[/I][sub]s[/sub][sup]p[/sup][sm2]m[/sm2][c]c[/c]n");
  ASSERT_EQ(spans.size(), 7u);
  EXPECT_TRUE(spans[0].style.bold);
  EXPECT_TRUE(spans[1].style.italic);
  EXPECT_FALSE(spans[1].style.bold);
  EXPECT_EQ(spans[2].style.script, UITextStyle::Script::Sub);
  EXPECT_FLOAT_EQ(spans[2].style.scale(), UIMarkup::kScriptScale);
  EXPECT_EQ(spans[3].style.script, UITextStyle::Script::Sup);
  EXPECT_EQ(spans[4].style.smaller, 2);
  EXPECT_FLOAT_EQ(spans[4].style.scale(), UIMarkup::kSmallerStep * UIMarkup::kSmallerStep);
  EXPECT_TRUE(spans[5].style.ignoreTint);
  EXPECT_EQ(spans[6].style, UITextStyle{});
}

TEST(UIMarkupTest, IconsNeedANameBetweenColons) {
  const auto spans = UIMarkup::Parse("[sub]300 x [/sub]:coin: at 10:30: ok");
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].text, "300 x ");
  EXPECT_EQ(spans[1].symbol, "coin");
  EXPECT_EQ(spans[1].style.script, UITextStyle::Script::None);
  EXPECT_EQ(spans[2].text, " at 10:30: ok");  // a number is no icon name

  // With false as the second argument the colons are ordinary text and no symbol is split off.
  const auto plain = UIMarkup::Parse(":coin:", false);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].text, ":coin:");
}

}  // namespace
