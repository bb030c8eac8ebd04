/*
 * Checks how CrossPlatformManager works out the store it runs under, announces the result and
 * reports it to analytics. Direct builds know their store from the build target; portal builds
 * read it from udp.json in the game data folder and wait for the store service. The fixture points
 * that folder at a temporary directory, installs a scripted portal and records the three static
 * store events in order. Tests write the file and script the portal before BuildStore, because the
 * file is first read when the manager is created.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/services/desktop/StorePortalStandIn.h"
#include "game/content/FeedbackContent.h"
#include "game/framework/platform/CrossPlatformManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/GameDataFolder.h"
#include "tests/game/framework/platform/PlatformFixture.h"

namespace {

namespace fs = std::filesystem;
using Store = CrossPlatformManager::AndroidStore;
using engine::LogLevel;

// The malformed files further down spell out the same text, so one log search covers both them and
// UdpJson. Change them together, or the search stops proving anything.
const std::string kKey = "MIIBIjANBgkqh-PORTAL-SECRET";

class StoreDetectionTest : public zindle::test::PlatformFixture {
 protected:
  // The test name in the path keeps tests of one run out of each other's files.
  fs::path root = fs::temp_directory_path() / ("zindle-store-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Needs the hub's dispatcher, which exists by now because base class members are constructed
  // first.
  std::shared_ptr<engine::StorePortalStandIn> portal = std::make_shared<engine::StorePortalStandIn>(hub->Dispatcher());
  // Refilled by BuildStore and tied to the scene built last, so it must not be used after that
  // scene is cleared.
  content::PlatformServices services;
  std::vector<std::string> heard;

  StoreDetectionTest() {
    // Removes files left by a run that ended before its destructor, since a stale udp.json would
    // change the result.
    fs::remove_all(root);
    GameDataFolder::Attach(runtime, root.string());
    hub->SetStore(portal);
    // The events are static, so the handlers are registered under this fixture's address and
    // removed by the same key in the destructor. A handler left behind would write into a
    // destroyed fixture.
    CrossPlatformManager::OnStoreInitializeSuccessful.Add(this, [this] { heard.push_back("successful"); });
    CrossPlatformManager::OnStoreInitializeFailed.Add(this, [this](const std::string& e) { heard.push_back("failed " + e); });
    CrossPlatformManager::OnStoreInitializeFinished.Add(this, [this] { heard.push_back("finished"); });
  }
  ~StoreDetectionTest() override {
    CrossPlatformManager::OnStoreInitializeSuccessful.Remove(this);
    CrossPlatformManager::OnStoreInitializeFailed.Remove(this);
    CrossPlatformManager::OnStoreInitializeFinished.Remove(this);
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters inside a destructor.
    fs::remove_all(root, ignored);
  }

  void WriteUdp(const std::string& text) {
    fs::path dir = root / CrossPlatformManager::kServiceFolder / "zindle" / "udp";
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything reads it. Existing contents are replaced.
    std::ofstream(dir / "udp.json") << text;
  }
  static std::string UdpJson(const std::string& store) {
    // The store name is inserted without escaping, so it must not contain quotes or backslashes.
    return R"({"key":")" + kKey + R"(","udpStore":")" + store + R"(","udpClientId":"client-7","cloudProjectId":"zindle"})";
  }

  void BuildStore(Store target, bool debugMode = false) {
    Build([&](engine::Scene& s) {
      services = content::BuildPlatformServices(s, nullptr, target);
      services.firebase->debugMode = debugMode;
    });
  }

  /// The store name reported to analytics once it is ready: event value and user property.
  std::pair<std::string, std::string> Reported() {
    // Advances frames, so events still pending may be raised during this call. A failed assertion
    // inside leaves that helper but not this function.
    StepUntilReady();
    Step(2);
    std::string event;
    // The last matching event wins. With no such event the string stays empty, as does a user
    // property that was not set.
    for (const auto& e : analytics->Events())
      if (e.name == "app_store") event = std::get<std::string>(e.parameters.at(0).value);
    return {event, analytics->UserProperty("app_store").value_or("")};
  }
};

TEST_F(StoreDetectionTest, DirectBuildsFinishAtStartAndReportTheirStore) {
  struct Case {
    Store target;
    const char* cleanName;
    const char* reported;
  };
  // The reported name is the store's name in lower case, and an unspecified target counts as
  // Google Play. Neighbouring cases report different names, so a value left over from the case
  // before would not pass.
  const Case cases[] = {
      {Store::GooglePlay, "Google Play Store", "googleplay"},
      {Store::AmazonAppStore, "Amazon App Store", "amazonappstore"},
      {Store::NotSpecified, "Google Play Store", "googleplay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cleanName);
    // The subscriptions last as long as the fixture, so events from the previous build are still
    // in the list.
    heard.clear();
    BuildStore(c.target);
    Step(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"successful", "finished"}));
    EXPECT_TRUE(services.store->hasInitialized());
    EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(true), c.cleanName);
    EXPECT_EQ(Reported(), std::make_pair(std::string(c.reported), std::string(c.reported)));
    EXPECT_EQ(CrossPlatformManager::GetUniversalPackageName(), "unique_game_id");
    runtime.scene().Clear();
  }
}

TEST_F(StoreDetectionTest, PortalStoresByNameInAnyLetterCase) {
  struct Case {
    const char* udpStore;
    UDPStore store;
    const char* name;         // GetCleanStoreName(false)
    const char* genericName;  // GetCleanStoreName(true)
  };
  // The spelling varies on purpose: matching ignores case, and several names share one display
  // name. The last two rows show the fallback, where the generic form is "app store" and the other
  // is a readable enum name, such as "Shareit".
  const Case cases[] = {
      {"UDPSANDBOX", UDPStore::UDPSANDBOX, "UDP Sandbox", "UDP Sandbox"},
      {"SamsungGalaxyStore", UDPStore::SAMSUNGGALAXYSTORE, "Galaxy Store", "Galaxy Store"},
      {"qooapp", UDPStore::QOOAPP, "QooApp Game Store", "QooApp Game Store"},
      {"OneStore", UDPStore::ONESTORE, "OneStore", "OneStore"},
      {"APPTUTTI", UDPStore::APPTUTTI, "APPTUTTi Store", "APPTUTTi Store"},
      {"htc", UDPStore::HTC, "Viveport Store", "Viveport Store"},
      {"XIAOMI", UDPStore::XIAOMI, "Mi GetApps Store", "Mi GetApps Store"},
      {"xiaomistore", UDPStore::XIAOMISTORE, "Mi GetApps Store", "Mi GetApps Store"},
      {"XiaoMiStore", UDPStore::XIAOMISTORE, "Mi GetApps Store", "Mi GetApps Store"},
      {"XIAOMISTORECN", UDPStore::XIAOMISTORECN, "Mi GetApps Store", "Mi GetApps Store"},
      {"Huawei", UDPStore::HUAWEI, "Huawei AppGallery Store", "Huawei AppGallery Store"},
      {"TPAY", UDPStore::TPAY, "TPay Mobile Store", "TPay Mobile Store"},
      {"UpToDown", UDPStore::UPTODOWN, "Uptodown Store", "Uptodown Store"},
      {"LEGIONREALM", UDPStore::LEGIONREALM, "Legion Realm Store", "Legion Realm Store"},
      {"JioGamesStore", UDPStore::JIOGAMESSTORE, "Jio Games Store", "Jio Games Store"},
      {"JIO", UDPStore::JIO, "Jio Games Store", "Jio Games Store"},
      // No display name of their own.
      {"SHAREIT", UDPStore::SHAREIT, "Shareit", "app store"},
      {"NoSuchStore", UDPStore::UNKNOWN, "Unknown", "app store"},
  };
  WriteUdp(UdpJson("UDPSANDBOX"));
  BuildStore(Store::UDP);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.udpStore);
    WriteUdp(UdpJson(c.udpStore));
    // Reads the file again in place, so one build serves the whole table. No frame is stepped, so
    // the portal's answer cannot interfere.
    services.store->CheckUDPStore();
    // The text keeps the spelling from the file; the enum checked below is what ignores case.
    EXPECT_EQ(services.store->udpStoreInfo.udpStore, c.udpStore);
    EXPECT_EQ(services.store->udpStoreInfo.udpClientId, "client-7");
    EXPECT_EQ(CrossPlatformManager::GetActiveStore(), CrossPlatformManager::AppStore::UDP);
    EXPECT_EQ(CrossPlatformManager::GetActiveUDPStore(), c.store);
    EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(false), c.name);
    EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(true), c.genericName);
  }
  EXPECT_TRUE(log.Contains("udp.json loaded successfully"));
  // The log has not been cleared, so this covers the reads of the whole table.
  EXPECT_FALSE(log.Contains(kKey));
}

TEST_F(StoreDetectionTest, PortalBuildWaitsForTheStoreServiceAndReportsThePartnerStore) {
  WriteUdp(UdpJson("XiaoMiStore"));
  // No error text means success, delivered after 0.2 seconds. One frame is too early for it, while
  // the 20 frames that follow, about a third of a second, are enough.
  portal->Script(std::nullopt, 0.2);
  BuildStore(Store::UDP);
  Step(1);
  EXPECT_TRUE(heard.empty()) << "the portal answers later";
  EXPECT_FALSE(services.store->hasInitialized());
  Step(20);
  EXPECT_EQ(heard, (std::vector<std::string>{"successful", "finished"}));
  EXPECT_TRUE(services.store->hasInitialized());
  EXPECT_TRUE(log.Contains("Store Initialization Successful"));
  EXPECT_EQ(log.Count("udp.json loaded successfully"), 2) << "read when created and again on success";
  EXPECT_EQ(Reported(), std::make_pair(std::string("xiaomistore"), std::string("xiaomistore")));
  // Checked last, so the extra frames stepped by Reported are covered too.
  EXPECT_EQ(portal->InitializeCalls(), 1);
}

TEST_F(StoreDetectionTest, PortalFailureRaisesFailedThenFinishedOnce) {
  WriteUdp(UdpJson("HUAWEI"));
  portal->Script(std::string("store service down"), 0.1);
  BuildStore(Store::UDP);
  Step(30);
  // The error text travels with the failed event, and finished still follows, so a listener
  // waiting for finished is released either way.
  EXPECT_EQ(heard, (std::vector<std::string>{"failed store service down", "finished"}));
  EXPECT_FALSE(services.store->hasInitialized());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Store Initialization Failed - store service down"));
  EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(true), "Huawei AppGallery Store") << "the file is still read";
  // A late second answer changes nothing.
  services.store->OnInitialized();
  // Once finished has been raised, a success arriving later must raise neither event again.
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(StoreDetectionTest, PortalBuildWithoutTheFileReportsNothing) {
  BuildStore(Store::UDP);
  Step(30);
  // A missing file does not hold up the store service: initialization succeeds while the store
  // itself stays unknown.
  EXPECT_EQ(heard, (std::vector<std::string>{"successful", "finished"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "udp.json does not exist; the build must be rebuilt through the distribution portal"));
  EXPECT_EQ(CrossPlatformManager::GetActiveUDPStore(), UDPStore::UNKNOWN);
  EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(true), "app store");
  EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(false), "Unknown");
  // Two empty strings mean that no store name was sent, not even a placeholder such as "Unknown".
  EXPECT_EQ(Reported(), std::make_pair(std::string(), std::string()));
}

// The file holds the portal key: whatever is wrong with it, the key never reaches the log.
TEST_F(StoreDetectionTest, MalformedFileIsAnUnknownStoreAndTheKeyIsNeverLogged) {
  // In order: JSON cut off after a field name, a number where the store name belongs, an array in
  // place of an object, and text that is not JSON.
  const char* files[] = {
      R"({"key":"MIIBIjANBgkqh-PORTAL-SECRET","udpStore":)",
      R"({"key":"MIIBIjANBgkqh-PORTAL-SECRET","udpStore":7})",
      R"(["MIIBIjANBgkqh-PORTAL-SECRET"])",
      "MIIBIjANBgkqh-PORTAL-SECRET",
  };
  // A second capture that log.Clear() below does not empty. It starts before the first read, so
  // the final check covers the whole test.
  zindle::test::LogCapture everything;
  WriteUdp(UdpJson("HUAWEI"));
  BuildStore(Store::UDP, /*debugMode=*/true);
  // Starting from a known store shows that the first bad file resets the earlier answer and does
  // not merely leave it unset.
  EXPECT_EQ(CrossPlatformManager::GetActiveUDPStore(), UDPStore::HUAWEI);
  EXPECT_TRUE(log.Contains(R"("key":"<hidden>")")) << "the debug line shows the contents without the key";
  for (const char* file : files) {
    SCOPED_TRACE(file);
    WriteUdp(file);
    // Makes sure the malformed message found below comes from this file and not from the one
    // before.
    log.Clear();
    services.store->CheckUDPStore();
    EXPECT_EQ(CrossPlatformManager::GetActiveUDPStore(), UDPStore::UNKNOWN);
    EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(true), "app store");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "udp.json is malformed"));
  }
  // Lets the portal answer, which reads the last bad file once more, before the key is searched
  // for.
  Step(30);
  EXPECT_FALSE(everything.Contains(kKey));
}

}  // namespace
