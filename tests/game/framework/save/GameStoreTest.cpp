// The run's store: a program that gave its run none stops at the first use, rather than playing
// on over a store that is never written.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/save/SaveDataManager.h"
#include "tests/support/TempDir.h"

namespace {

TEST(GameStoreDeathTest, ARunWithoutAStoreStopsWhenTheSaveManagerFirstLoads) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        engine::Runtime runtime;
        runtime.Build([](engine::Scene& s) { s.CreateObject("SaveData")->AddComponent<SaveDataManager>(); });
        runtime.Frame(1.0 / 60);
      },
      "no key-value store attached");
}

// What the game stored reaches the file when the application is paused and when it quits,
// and not before: the game's own code still decides what is stored and when.
TEST(GameStore, WritesWhatWasStoredOnPauseAndOnQuit) {
  struct Case {
    const char* end;
    void (*act)(engine::Runtime& runtime);
  };
  const Case cases[] = {
      {"paused (minimised)", [](engine::Runtime& r) { r.SetPaused(true); }},
      {"quit", [](engine::Runtime& r) {
         r.Quit();
         r.Frame(1.0 / 60);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    zindle::test::TempDir dir;
    const std::string path = dir / "prefs.db";
    {
      engine::Runtime runtime;
      GameStore::Attach(runtime, engine::KeyValueStore::Open(path));
      SaveDataManager* save = nullptr;
      runtime.Build([&](engine::Scene& s) { save = s.CreateObject("SaveData")->AddComponent<SaveDataManager>(); });
      runtime.Frame(1.0 / 60);
      save->PlayerSettings.IsRightHanded = false;
      save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Settings);
      runtime.Frame(1.0 / 60);
      EXPECT_FALSE(engine::KeyValueStore::Open(path)->HasKey("SavedData_Settings")) << "written before the end";
      c.act(runtime);
      EXPECT_FALSE(GameStore::Get().HasUnsavedChanges());
      // Read back as the next start would, while this run still lives.
      SaveDataManager reader;
      std::string text = engine::KeyValueStore::Open(path)->GetString("SavedData_Settings");
      EXPECT_FALSE(reader.DecryptString(text, SettingsStore{}).IsRightHanded);
    }
  }
}

}  // namespace
