// The two save records in the key-value store: defaults, round trips, the stored buffer and what
// a bad stored text does. The scramble and the text chain are tested in tests/engine/formats.
#include <gtest/gtest.h>

#include "engine/formats/NrbfReader.h"
#include "tests/game/framework/FrameworkFixture.h"
#include "tests/game/framework/save/RecordSamples.h"

namespace zindle::test {
namespace {

using Types = SaveDataManager::SaveDataTypes;

// Drives the save manager through a full game scene and checks what ends up in the key-value store
// and in the two records in memory. Settings and analytics are each turned into one text under
// their own key, by way of a serialized, zero-padded buffer, and decoded again on load. A text
// that can't be decoded gives back a fallback and an error line, so one bad record doesn't take
// the other with it. Stored values placed in the fixture's options must be there before
// BuildScene, since the manager loads during start-up.
class SaveData : public FrameworkFixture {};

TEST_F(SaveData, FirstLaunchGivesDefaultsAndAsksForConsent) {
  BuildScene();
  const SettingsStore& s = save().PlayerSettings;
  EXPECT_EQ(s.personalisedAds, 0);
  EXPECT_TRUE(s.SoundEnabled);
  EXPECT_TRUE(s.MusicEnabled);
  EXPECT_EQ(s.ControlMethod, GameManager::ControlMethods::Joystick);
  EXPECT_TRUE(s.IsRightHanded);
  EXPECT_EQ(s.RotationSensitivity, 17.0f);
  EXPECT_EQ(save().PlayerAnalytics, AnalyticsStore{});
  EXPECT_EQ(game().RotationSensitivity, 17.0f);
  // personalisedAds is not 2: the consent flow, not the menu.
  EXPECT_TRUE(calls.Has("Consent.Show"));
  EXPECT_FALSE(screens().IsScreenTopmost(ScreenManager::ScreenType::Menu));
  // The handedness start-up writes the settings record back (without a flush).
  EXPECT_TRUE(store().HasKey("SavedData_Settings"));
  EXPECT_FALSE(store().HasKey("SavedData_Analytics"));
}

TEST_F(SaveData, BothRecordsRoundTripThroughTheStore) {
  BuildScene();
  save().PlayerSettings = SampleSettings();
  save().PlayerAnalytics = SampleAnalytics();
  save().SaveData();
  // Both records are reset between saving and loading, so the sample values compared below can
  // only have come from the store.
  save().PlayerSettings = {};
  save().PlayerAnalytics = {};
  save().LoadData();
  EXPECT_EQ(save().PlayerSettings, SampleSettings());
  EXPECT_EQ(save().PlayerAnalytics, SampleAnalytics());
  EXPECT_FALSE(log.Contains("serialization failed"));
}

TEST_F(SaveData, ManagerStartsBeforeEveryoneElseAndLoadsSavedChoices) {
  // A store written by an earlier session: the game manager's start already sees it.
  {
    SaveDataManager writer;
    SettingsStore s = SampleSettings();
    // A manager outside any scene can encode a record, which lets the test prepare the stored text
    // before the game starts.
    options.stored = {{"SavedData_Settings", writer.EncryptData(s)}};
  }
  BuildScene();
  EXPECT_EQ(save().PlayerSettings, SampleSettings());
  // 23.5 comes from the sample and differs from the default 17, so the game manager must have read
  // its settings after the load.
  EXPECT_EQ(game().RotationSensitivity, 23.5f);
  EXPECT_FALSE(game().IsRightHandedMode);
  EXPECT_EQ(game().SelectedControlMethod, GameManager::ControlMethods::Tilt);
  // The sample has personalisedAds at 2, which skips the consent flow and leads straight to the
  // menu.
  EXPECT_TRUE(screens().IsScreenTopmost(ScreenManager::ScreenType::Menu));
  EXPECT_FALSE(calls.Has("Consent.Show"));
}

TEST_F(SaveData, StoredBufferIsWholeAndPaddedWithZeros) {
  BuildScene();
  for (bool analytics : {false, true}) {
    std::string text = analytics ? save().EncryptData(SampleAnalytics()) : save().EncryptData(SampleSettings());
    auto bytes = save().DecodeBuffer(text);
    ASSERT_TRUE(bytes) << bytes.Error();
    std::size_t size = bytes.Value().size();
    // 256 bytes at the first write, doubling as needed.
    EXPECT_TRUE(size >= 256 && (size & (size - 1)) == 0) << size;
    auto doc = engine::nrbf::Deserialize(bytes.Value());
    ASSERT_TRUE(doc) << doc.Error();
    // The stream must end before the buffer does, otherwise the padding loop below would have
    // nothing to check.
    ASSERT_LT(doc.Value().bytesRead, size);
    for (std::size_t i = doc.Value().bytesRead; i < size; ++i) ASSERT_EQ(bytes.Value()[i], 0) << i;
  }
}

TEST_F(SaveData, CorruptTextLeavesThatRecordAtDefaultsAndLoadsTheOther) {
  SaveDataManager writer;
  AnalyticsStore progress = SampleAnalytics();
  std::string good = writer.EncryptData(progress);
  struct Case {
    const char* why;
    std::string text;
  };
  // Each case fails at a later stage than the one before: text decoding, then parsing of the
  // bytes, then the match between the stored class and the requested one.
  const Case cases[] = {
      {"not Base64 after the scramble", "%%garbage+text%zz"},
      {"Base64 but not a stream", writer.EncodeBuffer(std::vector<uint8_t>(256, 7))},
      {"a record of the other class", good},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    log.Clear();
    SaveDataManager reader;
    SettingsStore fallback;
    // 42 is neither the default 0 nor the sample's 2, so getting it back proves that the caller's
    // fallback was returned untouched and not a new record.
    fallback.personalisedAds = 42;
    EXPECT_EQ(reader.DecryptString(c.text, fallback), fallback);
    EXPECT_TRUE(log.Contains("Load data serialization failed! Reason: "));
  }
  // In the store: the bad settings text gives defaults, the progress record still loads.
  options.stored = {{"SavedData_Settings", "%%garbage"}, {"SavedData_Analytics", good}};
  BuildScene();
  EXPECT_EQ(save().PlayerSettings.personalisedAds, 0);
  EXPECT_EQ(save().PlayerAnalytics, progress);
}

// Whatever stands under a record's key and cannot be read as one is one error line naming the
// key; that record keeps its defaults and the other loads.
TEST_F(SaveData, EachUnreadableStoredRecordIsOneErrorLineWithItsKey) {
  BuildScene();
  AnalyticsStore progress = SampleAnalytics();
  const std::string good = save().EncryptData(progress);
  struct Case {
    const char* what;
    void (*store)(engine::KeyValueStore& store);
    const char* says;
  };
  // The first two cases hold a value of the wrong type under the key, and the last is 2 << 20, or
  // 2,097,152, characters long.
  const Case cases[] = {
      {"an integer", [](engine::KeyValueStore& s) { s.SetInt("SavedData_Settings", 5); }, "an integer"},
      {"a float", [](engine::KeyValueStore& s) { s.SetFloat("SavedData_Settings", 1.5f); }, "a float"},
      {"a bad text", [](engine::KeyValueStore& s) { s.SetString("SavedData_Settings", "%%garbage"); }, ""},
      // Refused by its size, before any decoding: a valid record text is a few kilobytes.
      {"a text above the cap",
       [](engine::KeyValueStore& s) { s.SetString("SavedData_Settings", std::string(2 << 20, 'A')); }, "cap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.store(store());
    store().SetString("SavedData_Analytics", good);
    log.Clear();
    // The record is made dirty first, so a load that merely skipped the bad entry would leave 42
    // behind and fail the comparison with defaults.
    save().PlayerSettings.personalisedAds = 42;
    save().LoadData();
    EXPECT_EQ(save().PlayerSettings, SettingsStore{});
    EXPECT_EQ(save().PlayerAnalytics, progress);
    std::vector<std::string> errors;
    for (const auto& line : log.Lines())
      if (line.level == engine::LogLevel::Error) errors.push_back(line.message);
    // The count is asserted before errors[0] is used, and it also catches one failure being
    // reported twice.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("SavedData_Settings"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
  }
}

TEST_F(SaveData, SaveSingleStoresOneRecordAndLevelsNothing) {
  BuildScene();
  // Start-up has already written the settings key, so the store is emptied to show what each
  // SaveSingle call adds.
  store().DeleteAll();
  // Levels is a valid type with no record behind it: the call must neither create its own key nor
  // store another record.
  save().SaveSingle(Types::SavedData_Levels);
  EXPECT_FALSE(store().HasKey("SavedData_Levels"));
  EXPECT_FALSE(store().HasKey("SavedData_Settings"));
  save().SaveSingle(Types::SavedData_Analytics);
  EXPECT_TRUE(store().HasKey("SavedData_Analytics"));
  EXPECT_FALSE(store().HasKey("SavedData_Settings"));
  EXPECT_TRUE(store().HasUnsavedChanges()) << "only SaveAll flushes";
  // The static call finds the running manager, stores the settings that SaveSingle left out and
  // flushes the store.
  SaveDataManager::SaveAll();
  EXPECT_FALSE(store().HasUnsavedChanges());
  EXPECT_TRUE(store().HasKey("SavedData_Settings"));
}

TEST_F(SaveData, DeleteRemovesEveryKeyAndStoresDefaults) {
  BuildScene();
  save().PlayerAnalytics.totalPlays = 5;
  save().SaveData();
  store().SetInt("playerCash", 900);
  store().SetFloat("DriveDistance", 12.5f);
  save().DeleteSaveData();
  EXPECT_TRUE(log.Contains("Clearing all saved data!"));
  // Deleting clears the whole store, including keys that belong to other parts of the game, and
  // then writes default records back.
  EXPECT_FALSE(store().HasKey("playerCash"));
  EXPECT_FALSE(store().HasKey("DriveDistance"));
  EXPECT_EQ(save().PlayerAnalytics.totalPlays, 0);
  // The non-default sample is the fallback here on purpose: a missing or unreadable text would
  // return it and fail the comparison with defaults.
  EXPECT_EQ(save().DecryptString(store().GetString("SavedData_Analytics"), SampleAnalytics()), AnalyticsStore{});
}

// A manager whose encoder fails, as a serializer error would.
class FailingSave : public SaveDataManager {
  ENGINE_COMPONENT(FailingSave)
 public:
  FailingSave() = default;
  bool fail = false;

 protected:
  // An empty string is how a failed encoding is reported; the save paths must then leave the
  // stored text alone instead of overwriting it.
  std::string Encode(const engine::nrbf::Graph& graph) const override {
    return fail ? std::string() : SaveDataManager::Encode(graph);
  }
};

TEST_F(SaveData, EncodingFailureKeepsTheStoredRecords) {
  // The scene is built by hand so that the FailingSave takes the place of the usual save manager.
  Build([](engine::Scene& s) { s.CreateObject("save")->AddComponent<FailingSave>(); });
  Step(1);
  auto* manager = scene().FindObjectOfType<FailingSave>();
  manager->PlayerAnalytics.totalPlays = 3;
  manager->SaveData();
  const std::string before = store().GetString("SavedData_Analytics");
  const std::string settingsBefore = store().GetString("SavedData_Settings");
  ASSERT_FALSE(before.empty());
  manager->fail = true;
  // The value moves from 3 to 4 so that a write slipping through would change the stored text;
  // both SaveData and SaveSingle are tried.
  manager->PlayerAnalytics.totalPlays = 4;
  manager->SaveData();
  manager->SaveSingle(Types::SavedData_Analytics);
  EXPECT_EQ(store().GetString("SavedData_Analytics"), before);
  EXPECT_EQ(store().GetString("SavedData_Settings"), settingsBefore);
}

}  // namespace
}  // namespace zindle::test
