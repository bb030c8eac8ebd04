// The catalogue: which one the store gets, how it merges into the promo record, what of it is
// refused, and how the record is kept between runs.

#include <gtest/gtest.h>

#include "engine/formats/Base64.h"
#include "game/framework/save/GameStore.h"
#include "game/promo/IASCatalogue.h"
#include "tests/game/promo/PromoFixture.h"

namespace zindle::test {
namespace {

using Store = CrossPlatformManager::AndroidStore;

// Each test sets up the store, network and installed games before BuildPromo where they matter,
// and calls Serve before StartFeed, since the catalogue is read during the pass that StartFeed
// waits for. Slot and Letters then look into the live manager's record, so what they return
// belongs to the current run and must be read or copied before NextRun.
class CatalogueTest : public PromoFixture {
 protected:
  // The feed starts 20 frames after store detection; then the catalogue pass runs.
  void StartFeed() {
    StepUntilReady();
    // The flag turns true once a catalogue is chosen for the store. Sixty frames leave room beyond
    // the twenty the feed waits, and the bound makes a feed that never starts fail instead of
    // hang. A failed ASSERT leaves only this helper: Settle is skipped, but the calling test goes
    // on.
    ASSERT_TRUE(StepUntil([this] { return manager->storeSupportsIAS; }, 60));
    Settle();
  }
  const AdSlotData* Slot(int n) { return manager->GetAdSlotData(static_cast<IASAdSize>(n)); }
  // The letters come in the record's own order, so a comparison with "abc" checks the order as
  // well as the contents. A slot that does not exist and a slot without adverts both give an empty
  // string.
  std::string Letters(int n) {
    std::string s;
    if (const AdSlotData* slot = Slot(n))
      for (const AdData& ad : slot->advert) s += static_cast<char>(ad.slotChar);
    return s;
  }
};

TEST_F(CatalogueTest, StoreTableGivesTheCatalogueAndServer) {
  struct Case {
    Store target;
    const char* udpStore;
    const char* bundle;
    bool tv;
    int number;  // 0: no catalogue
    bool maker;  // the maker's server, else the sibling label's
  };
  const Case cases[] = {
      {Store::GooglePlay, "", "com.tarvel.zindle", false, 1, true},
      {Store::GooglePlay, "", "com.tarvel.zindle", true, 6, true},
      {Store::GooglePlay, "", "com.zindle.game", false, 4, false},
      {Store::GooglePlay, "", "com.zindle.game", true, 8, false},
      {Store::AmazonAppStore, "", "com.zindle.game", false, 2, true},
      {Store::UDP, "SAMSUNGGALAXYSTORE", "com.zindle.game", false, 11, true},
      {Store::UDP, "ONESTORE", "", false, 12, true},
      {Store::UDP, "XIAOMISTORECN", "", false, 13, true},
      {Store::UDP, "HUAWEI", "", false, 14, true},
      {Store::UDP, "QOOAPP", "", false, 15, true},
      {Store::UDP, "JIO", "", false, 16, true},
      {Store::UDP, "UPTODOWN", "", false, 17, true},
      {Store::UDP, "LEGIONREALM", "", false, 18, true},
      {Store::UDP, "APPTUTTI", "", false, 19, true},
      {Store::UDP, "SHAREIT", "", false, 20, true},
      {Store::UDP, "UDPSANDBOX", "", false, 0, false},
      {Store::UDP, "HTC", "", false, 0, false},
      {Store::UDP, "", "", false, 0, false},  // portal store unknown
  };
  network->Set(engine::NetworkReachability::NotReachable);  // nothing is fetched
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.udpStore) + " " + c.bundle + (c.tv ? " tv" : ""));
    // Without this, the "not supported" line logged for UDPSANDBOX would still be there for HTC,
    // and that row would pass even if it logged nothing.
    log.Clear();
    BuildPromo(c.target);
    manager->promoServerHost = "maker.test";
    manager->siblingPromoServerHost = "sibling.test";
    manager->useSecureProtocol = true;
    manager->bundleId = c.bundle;
    manager->platform = c.tv ? IAS_Manager::Platform::TV : IAS_Manager::Platform::Standard;
    services.store->udpStoreInfo.udpStore = c.udpStore;
    // The choice is called directly instead of through StartFeed, because StartFeed asserts that
    // the store is supported and the last three rows are not. The fields it depends on must be set
    // before this call.
    manager->ChooseCatalogue();
    EXPECT_EQ(manager->storeSupportsIAS, c.number != 0);
    EXPECT_EQ(log.Contains("IAS not supported on this app store!"), c.number == 0);
    if (c.number) {
      std::string host = c.maker ? "maker.test" : "sibling.test";
      EXPECT_EQ(manager->activeJsonURL, "https://" + host + "/ad/" + std::to_string(c.number) + ".json");
      EXPECT_EQ(manager->activeSlotId, c.number);
      EXPECT_TRUE(log.Contains("IAS Init [33] " + std::string(c.bundle) + " (1.0) (" + std::to_string(c.number) + ".json)"));
    }
    runtime.scene().Clear();
  }
  EXPECT_TRUE(server.Paths().empty());
}

TEST_F(CatalogueTest, EntriesMergeBySlotAndLetterAndReportReady) {
  Installed({"com.tarvel.cgame", "com.tarvel.unrelated"});
  // "1c" comes after "2a" on purpose: entries are grouped by the number in their id, not by their
  // neighbours, so slot 1 still ends up as "abc". "3a" is well formed but has no slot to go to. It
  // is dropped and the pass still reports ready, unlike a malformed id, which ends the pass.
  Serve({Game("1a", 11, "agame"), Game("1b", 12, "bgame"), Game("2a", 21, "tallgame"), Game("1c", 13, "cgame"),
         Game("3a", 31, "elsewhere")});
  BuildPromo();
  StartFeed();
  EXPECT_TRUE(Heard("data ready"));
  EXPECT_EQ(server.Count("/ad/4.json"), 1);
  ASSERT_EQ(manager->advertData.slotInts.size(), 2u);
  EXPECT_EQ(Letters(1), "abc");
  EXPECT_EQ(Letters(2), "a");  // "3a" is outside the record's two slots
  const AdData* c = manager->GetAdDataByChar(IASAdSize::Square, u'c');
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->packageName, "com.tarvel.cgame");
  EXPECT_TRUE(c->isInstalled);
  // The cached file's name is built from the slot number, the letter and the image's extension,
  // not from the name on the server. This is why slot ids need strict checking.
  EXPECT_EQ(c->fileName, "1c.png");
  EXPECT_EQ(c->adUniqueId, 13);
  EXPECT_FALSE(manager->GetAdDataByChar(IASAdSize::Square, u'a')->isInstalled);
  // The installed games' count goes to analytics once per install.
  EXPECT_EQ(analytics->UserProperty("tarvel_games_installed"), "2");
  EXPECT_EQ(store().GetInt(IAS_Manager::kGamesLoggedKey), 1);

  // The next run has another count, which is not sent: the property goes once per install.
  NextRun();
  Installed({"com.tarvel.cgame"});
  BuildPromo();
  StartFeed();
  // This shows that the new run did read the shorter list, so the "2" still found below means the
  // count was held back, not that the old list was used again.
  EXPECT_EQ(manager->installedApps, std::vector<std::string>{"com.tarvel.cgame"});
  EXPECT_EQ(analytics->UserProperty("tarvel_games_installed"), "2");
}

TEST_F(CatalogueTest, AChangedImageIsFetchedAgainAloneAndTheRotationStays) {
  Serve({Game("1a", 11, "agame"), Game("1b", 12, "bgame"), Game("1c", 13, "cgame")});
  BuildPromo();
  StartFeed();
  // One frame past the countdown puts the record in the store, giving the next run something to
  // compare the catalogue with and a rotation to continue.
  Step(IAS_Manager::kSaveCountdownFrames + 1);
  const int rotation = Slot(1)->lastSlotId;
  const int firstFetches = server.Count("/uploads/*");

  // The server changes b's image; the next run fetches b alone and goes on from the same ad.
  NextRun();
  server.SetImage("bgame.png", SolidPng(16, 16, 1, 2, 3));
  Serve({Game("1a", 11, "agame"), PromoServer::Entry("1b", 12, 200, true, StoreLink("com.tarvel.bgame"), server.ImageUrl("bgame.png")),
         Game("1c", 13, "cgame")});
  BuildPromo();
  StartFeed();
  EXPECT_TRUE(log.Contains("Repeated launch, continuing from last IAS offset"));
  EXPECT_TRUE(log.Contains("Slot 1bhas changed! We will download new IAS ad data.."));
  EXPECT_EQ(server.Count("/uploads/*"), firstFetches + 1);
  // The image keeps its address when its content changes, so the same path is counted twice: once
  // for the first run and once for the refetch. The total above grows by just one, so the images
  // of a and c came from the cache.
  EXPECT_EQ(server.Count("/uploads/adverts/bgame.png"), 2);
  // The rotation went on from where it was: the one refresh at the end of the pass moved it on
  // by one of the three usable ads, as every refresh does.
  EXPECT_EQ(Slot(1)->lastSlotId, (rotation + 1) % 3);
}

TEST_F(CatalogueTest, AFirstStartOfflineWaitsForTheFirstRefreshOnline) {
  network->Set(engine::NetworkReachability::NotReachable);
  Serve({Game("1a", 11, "agame")});
  BuildPromo();
  StartFeed();
  EXPECT_TRUE(log.Contains("IAS Done (Cached mode)"));
  EXPECT_TRUE(server.Paths().empty());
  // A pass without a network still finishes, but with an empty cache it leaves no ad to show.
  EXPECT_FALSE(IAS_Manager::IsAdReady(IASAdSize::Square, 0));
  IAS_Manager::RefreshBanners(IASAdSize::Square, false);  // still offline: nothing
  EXPECT_TRUE(server.Paths().empty());

  network->Set(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  // The first refresh with a network starts the whole feed again, where a later one would just
  // move the rotation on. Settle must follow before the catalogue request and the ready image can
  // be checked.
  IAS_Manager::RefreshBanners(IASAdSize::Square, false);
  EXPECT_TRUE(log.Contains("Internet reachable, retrying IAS data download.."));
  EXPECT_TRUE(Heard("force reset"));
  Settle();
  EXPECT_EQ(server.Count("/ad/4.json"), 1);
  EXPECT_TRUE(IAS_Manager::IsAdReady(IASAdSize::Square, 0));
}

TEST_F(CatalogueTest, ABadSlotIdEndsThePassAndKeepsThePreviousRecord) {
  // A good id is a positive number followed by one lowercase letter. The list breaks this in turn:
  // wrong order, no number, path characters, a wildcard, two letters, a number too large for 32
  // bits, a minus sign, zero and a capital.
  const char* bad[] = {"a1", "b", "1/a", "../1a", "1a/..", "1*", "1ab", "99999999999a", "-1a", "0a", "1A", "1\\a"};
  // A first run leaves a good record in the store.
  Serve({Game("1a", 11, "agame"), Game("1b", 12, "bgame")});
  BuildPromo();
  StartFeed();
  manager->SaveIASData(true);
  // Later runs hold a record that has been through the store, so the copy to compare with is put
  // through AsReadBack first.
  const AdJsonFileData good = AsReadBack(manager->advertData);
  const std::vector<std::string> files = Files();
  for (const char* slotid : bad) {
    SCOPED_TRACE(slotid);
    NextRun();
    std::string entry = PromoServer::Entry(slotid, 99, 100, true, StoreLink("com.tarvel.evil"), server.ImageUrl("agame.png"));
    // The bad entry stands between two good ones. The pass must stop there, so the image of "1c"
    // is never requested, and what came before it must not leave a half-merged record behind.
    Serve({Game("1a", 11, "agame"), entry, Game("1c", 13, "cgame")});
    BuildPromo();
    StartFeed();
    EXPECT_FALSE(Heard("data ready"));
    EXPECT_EQ(manager->advertData, good);
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(server.Count("/uploads/adverts/cgame.png"), 0);
  }
}

TEST_F(CatalogueTest, CatalogueFieldsAreCheckedBeforeUse) {
  struct Case {
    const char* what;
    std::string got;
    std::string want;
  };
  const Case cases[] = {
      {"id parameter", PackageNameOf("https://play.google.com/store/apps/details?id=com.a.b&hl=en", true), "com.a.b"},
      {"id not inside adid", PackageNameOf("https://x.test/details?adid=7&id=com.a.b", true), "com.a.b"},
      {"only adid", PackageNameOf("https://x.test/details?adid=7", true), ""},
      {"other stores: the link", PackageNameOf("amzn://apps/android?p=com.a.b", false), "amzn://apps/android?p=com.a.b"},
      {"png", ImageExtensionOf("https://x.test/uploads/adverts/a.PNG?v=2"), ".png"},
      {"jpeg", ImageExtensionOf("https://x.test/uploads/adverts/a.b.jpeg"), ".jpeg"},
      {"script", ImageExtensionOf("https://x.test/uploads/adverts/a.php"), ""},
      {"path in extension", ImageExtensionOf("https://x.test/uploads/adverts/a.png/../../x"), ""},
      {"no extension", ImageExtensionOf("https://x.test/uploads/adverts/png"), ""},
      {"https rewrite", ConvertToSecureProtocol("HTTP://a.test/?u=Http://b"), "https://a.test/?u=https://b"},
      {"https kept", ConvertToSecureProtocol("https://a.test/"), "https://a.test/"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  struct Package {
    const char* text;
    const char* package;
    bool found;
  };
  // Matching ignores case and needs a boundary on both sides of the name. The "=" before it in the
  // amzn link is one, but a dot before it or a digit after it means a different package. Links
  // from other stores are matched whole, because PackageNameOf returns them unchanged.
  const Package packages[] = {
      {"com.tarvel.bike", "com.tarvel.bike", true},
      {"COM.Tarvel.Bike", "com.tarvel.bike", true},
      {"com.tarvel.bike2", "com.tarvel.bike", false},  // a longer name is another game
      {"org.com.tarvel.bike", "com.tarvel.bike", false},
      {"amzn://apps/android?p=com.tarvel.bike", "com.tarvel.bike", true},
      {"com.tarvel.bike", "", false},  // a blank entry matches nothing
      {"com.tarvel.bike", "   ", false},
  };
  for (const Package& p : packages) EXPECT_EQ(ContainsWholePackage(p.text, p.package), p.found) << p.text << " / " << p.package;
  for (const char* url : {"http://a.test", "HTTPS://a.test"}) EXPECT_TRUE(IsHttpUrl(url)) << url;
  // The scheme must start at the first character: the address with a leading space is refused, not
  // trimmed.
  for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "market://details?id=x", " http://a.test", ""})
    EXPECT_FALSE(IsHttpUrl(url)) << url;
}

TEST_F(CatalogueTest, TheRecordIsSavedAfterTwoHundredFramesAndReadBackNextRun) {
  Serve({Game("1a", 11, "agame"), Game("1b", 12, "bgame"), Game("2a", 21, "tallgame")});
  BuildPromo();
  StartFeed();
  ASSERT_TRUE(Heard("data ready"));
  // The countdown restarts after each image pass; nothing is stored while it runs.
  EXPECT_GT(manager->framesUntilIASSave, 0);
  EXPECT_FALSE(store().HasKey(IAS_Manager::kAdvertDataKey));
  Step(IAS_Manager::kSaveCountdownFrames + 1);
  ASSERT_TRUE(store().HasKey(IAS_Manager::kAdvertDataKey));
  // The value -1 means that no save is pending, as opposed to a countdown still running.
  EXPECT_EQ(manager->framesUntilIASSave, -1);
  const AdJsonFileData saved = manager->advertData;
  EXPECT_TRUE(saved.slotInts[0].advert[0].isTextureFileCached);

  // The next run, offline: the cached record and the cached images, nothing fetched.
  NextRun();
  // The server's request list carries over from the first run, so the offline run is checked by an
  // unchanged count and not by an empty list.
  const std::size_t requests = server.Paths().size();
  network->Set(engine::NetworkReachability::NotReachable);
  BuildPromo();
  StartFeed();
  EXPECT_TRUE(log.Contains("IAS Done (Cached mode)"));
  EXPECT_TRUE(Heard("data ready"));
  ASSERT_EQ(manager->advertData.slotInts.size(), 2u);
  for (std::size_t s = 0; s < 2; ++s)
    for (std::size_t i = 0; i < saved.slotInts[s].advert.size(); ++i) {
      AdData was = saved.slotInts[s].advert[i];
      const AdData& now = manager->advertData.slotInts[s].advert[i];
      EXPECT_EQ(now.fileName, was.fileName);
      EXPECT_EQ(now.adUrl, was.adUrl);
      EXPECT_EQ(now.isTextureFileCached, was.isTextureFileCached);
    }
  EXPECT_TRUE(IAS_Manager::IsAdReady(IASAdSize::Square, 0));
  EXPECT_EQ(server.Paths().size(), requests);
}

TEST_F(CatalogueTest, PauseAndQuitSaveTheRecordOnceButNeverBeforeItIsRead) {
  // This text is not a valid record, which serves twice: a save made too early would replace it,
  // and once the feed does read it, decoding fails and the record is rebuilt.
  store().SetString(IAS_Manager::kAdvertDataKey, "kept from an earlier run");
  BuildPromo();
  Step(1);
  // The feed has not started: the stored record is left as it is.
  runtime.SetPaused(true);
  runtime.SetPaused(false);
  EXPECT_EQ(store().GetString(IAS_Manager::kAdvertDataKey), "kept from an earlier run");

  Serve({Game("1a", 11, "agame")});
  StartFeed();
  EXPECT_TRUE(log.Contains("IAS data corrupt - it will be rebuilt"));
  // With the key removed, whatever is found after the pause must have been written by the pause
  // itself.
  store().DeleteKey(IAS_Manager::kAdvertDataKey);
  runtime.SetPaused(true);
  std::string paused = store().GetString(IAS_Manager::kAdvertDataKey);
  EXPECT_FALSE(paused.empty());
  AdJsonFileData decoded;
  ASSERT_TRUE(manager->DecodeIASData(paused, decoded));
  // Both slots are stored although the catalogue filled only the first.
  EXPECT_EQ(decoded.slotInts.size(), 2u);
  // A quit right after the pause's save writes nothing more; after a resume it saves again.
  store().DeleteKey(IAS_Manager::kAdvertDataKey);
  runtime.SetPaused(false);
  runtime.Quit();
  Step(1);
  EXPECT_TRUE(store().HasKey(IAS_Manager::kAdvertDataKey));
}

}  // namespace
}  // namespace zindle::test
