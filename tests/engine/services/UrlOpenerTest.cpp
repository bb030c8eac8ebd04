/*
 * Runs one table of links through both the bare check and a recording opener, which must agree on
 * each of them. An accepted link has a web or store scheme from the table, then "//" and something
 * after it, without spaces or control characters. The opener's record must end up holding the
 * accepted links alone, and the captured log shows what a refusal writes.
 */
#include "engine/services/UrlOpener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/testing/RecordingUrlOpener.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace engine;

TEST(UrlOpener, OpensOnlyWebAndStoreLinks) {
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://play.example.com/store/apps/details?id=com.tarvel.zindle", true},
      {"http://example.com/", true},
      {"HTTPS://EXAMPLE.COM", true},  // schemes in any case
      {"market://details?id=com.tarvel.zindle", true},
      {"amzn://apps/android?p=com.tarvel.zindle", true},
      {"samsungapps://AppRating/com.tarvel.zindle", true},
      {"itms-apps://itunes.example.com/app/id123", true},
      {"itms-appss://apps.example.com/app/id123", true},
      {"macappstore://apps.example.com/app/id123", true},
      {"file:///etc/passwd", false},
      {"javascript://alert(1)", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"ftp://example.com/file", false},
      {"https://", false},                      // nothing after the scheme
      {"https:example.com", false},             // no "//"
      {"", false},
      {"://example.com", false},
      {"-https://example.com", false},          // would read as an option
      {"https://example.com/a b", false},       // spaces
      {"https://example.com/\n--help", false},  // control characters
      {"https://example.com/\x7f", false},
      {" https://example.com", false},
  };
  // Capture starts before the loop so that it covers the log output of each refusal.
  zindle::test::LogCapture log;
  RecordingUrlOpener opener;
  for (const Case& c : cases) {
    EXPECT_EQ(IsOpenableUrl(c.url), c.opens) << c.url;
    EXPECT_EQ(opener.Open(c.url), c.opens) << c.url;
  }
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    if (c.opens) expected.push_back(c.url);
  }
  EXPECT_EQ(opener.Opened(), expected);
  EXPECT_FALSE(log.Contains("passwd"));  // refused links are not echoed
}

}  // namespace
