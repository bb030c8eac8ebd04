// Promo rotation: which ad each offset shows, how refreshes advance it, and the first-launch
// random start, on records set up by hand (no catalogue).

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "tests/game/promo/PromoFixture.h"

namespace zindle::test {
namespace {

class RotationTest : public PromoFixture {
 protected:
  struct Ad {
    char letter;
    const char* package;
    bool self = false;
    bool installed = false;
    bool active = true;
  };

  // A live feed whose square slot holds `ads` (the tall slot is empty); images are never loaded.
  void Feed(const std::vector<Ad>& ads, int lastSlotId = 0, int lastBackscreenId = 0) {
    if (!manager) {
      network->Set(engine::NetworkReachability::NotReachable);
      BuildPromo();
      manager->blacklistedSlots.clear();
    }
    manager->storeSupportsIAS = true;
    AdSlotData square{1, {}, lastSlotId, lastBackscreenId};
    for (const Ad& a : ads) {
      AdData d;
      d.slotChar = static_cast<char16_t>(a.letter);
      d.packageName = a.package;
      d.isSelf = a.self;
      d.isInstalled = a.installed;
      d.isActive = a.active;
      d.fileName = std::string(1, a.letter) + ".png";
      square.advert.push_back(d);
    }
    manager->advertData = {{square, AdSlotData{2, {}, 0, 0}}};
  }
  // The letter at an offset, '-' for none.
  char Letter(int offset) {
    char16_t c = manager->GetSlotChar(IASAdSize::Square, offset);
    return c ? static_cast<char>(c) : '-';
  }
  AdSlotData& Square() { return *manager->GetAdSlotData(IASAdSize::Square); }
  // The rotating ad's letter after one refresh, as the widgets read it.
  char Refresh() {
    IAS_Manager::RefreshBanners(IASAdSize::Square, false);
    return static_cast<char>(manager->GetSlotChar(IASAdSize::Square, 0));
  }
};

TEST_F(RotationTest, RefreshesSkipThisGameInactiveAndInstalledGames) {
  struct Case {
    const char* what;
    std::vector<Ad> ads;
    std::string shown;  // the rotating ad the widgets show after each of six refreshes
  };
  // The widgets show the usable ad after the one a refresh stored, so a refresh from the first
  // index shows the second usable ad.
  const Case cases[] = {
      {"a self, b, c installed, d: b and d alternate",
       {{'a', "com.t.a", true}, {'b', "com.t.b"}, {'c', "com.t.c", false, true}, {'d', "com.t.d"}},
       "dbdbdb"},
      {"only a self and b installed: b rather than nothing",
       {{'a', "com.t.a", true}, {'b', "com.t.b", false, true}},
       "bbbbbb"},
      {"an inactive ad never shows; one list never holds the same game twice",
       {{'a', "com.t.a"}, {'b', "com.t.b", false, false, false}, {'c', "com.t.a"}, {'d', "com.t.d"}},
       "dacdac"},
      {"one usable ad", {{'a', "com.t.a"}}, "aaaaaa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Feed(c.ads);
    std::string shown;
    for (int i = 0; i < 6; ++i) shown += Refresh();
    // Two refreshes in a row advance twice: the sequence never stalls on one ad.
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(RotationTest, NoUsableAdStoresMinus97AndEmptySlotsNameNothing) {
  Feed({{'a', "com.t.a", true}, {'b', "com.t.b", false, false, false}});
  IAS_Manager::RefreshBanners(IASAdSize::Square, false);
  EXPECT_EQ(Square().lastSlotId, -97);
  EXPECT_EQ(Square().lastBackscreenId, -97);
  EXPECT_EQ(manager->GetSlotChar(IASAdSize::Square, 0), 0);
  // Refreshing from -97 finds the way back once an ad becomes usable.
  Square().advert[1].isActive = true;
  EXPECT_EQ(Refresh(), 'b');

  Feed({});
  for (int offset : {0, 1, 3, 7}) EXPECT_EQ(manager->GetSlotChar(IASAdSize::Square, offset), 0) << offset;
  AdJsonFileData custom = manager->advertData;
  EXPECT_EQ(manager->GetSlotChar(IASAdSize::Square, 2, &custom), 0);
  IAS_Manager::RefreshBanners(IASAdSize::Square, false);
  manager->RandomizeAdSlots();
  EXPECT_EQ(Square().lastSlotId, 0);
  EXPECT_EQ(Square().lastBackscreenId, 0);
  EXPECT_FALSE(IAS_Manager::IsAdReady(IASAdSize::Tall, 0));
  EXPECT_EQ(IAS_Manager::GetAdTexture(IASAdSize::Tall, 2), nullptr);
}

TEST_F(RotationTest, BackScreenListsRefillWithInstalledGamesAndEndEmpty) {
  // Three usable games and one installed: offsets 1..3 need four, so the installed one joins.
  Feed({{'a', "com.t.a"}, {'b', "com.t.b"}, {'c', "com.t.c", false, true}, {'d', "com.t.d"}}, 0, 0);
  std::string list;
  for (int offset = 0; offset <= 4; ++offset) list += Letter(offset);
  EXPECT_EQ(list, "bbcd-");
  // With enough games installed ones stay out, and the window walks on with each refresh.
  Feed({{'a', "com.t.a"}, {'b', "com.t.b"}, {'c', "com.t.c", false, true}, {'d', "com.t.d"}, {'e', "com.t.e"},
        {'f', "com.t.f"}},
       0, 0);
  list.clear();
  for (int offset = 0; offset <= 4; ++offset) list += Letter(offset);
  EXPECT_EQ(list, "bbdef");
  IAS_Manager::RefreshBanners(IASAdSize::Square, false);
  EXPECT_EQ(Square().lastBackscreenId, 1);  // the list's second entry, b
}

TEST_F(RotationTest, FirstLaunchStartsAtARandomAdBeforeTheLast) {
  Feed({{'a', "com.t.a"}, {'b', "com.t.b"}, {'c', "com.t.c"}, {'d', "com.t.d"}, {'e', "com.t.e"}});
  std::set<int> seen;
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    engine::Random::InitState(seed);
    manager->RandomizeAdSlots();
    int last = Square().lastSlotId;
    ASSERT_GE(last, 0);
    ASSERT_LE(last, 3);  // never the last index
    EXPECT_EQ(Square().lastBackscreenId, last + 1);
    seen.insert(last);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
  for (std::size_t count : {1u, 2u}) {
    Feed({{'a', "com.t.a"}, {'b', "com.t.b"}});
    Square().advert.resize(count);
    manager->RandomizeAdSlots();
    EXPECT_EQ(Square().lastSlotId, 0) << count;
    EXPECT_EQ(Square().lastBackscreenId, count == 1 ? 0 : 1) << count;
  }
}

}  // namespace
}  // namespace zindle::test
