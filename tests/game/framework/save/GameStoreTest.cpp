// The run's store: a program that gave its run none stops at the first use, rather than playing
// on over a store that is never written.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/save/SaveDataManager.h"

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

}  // namespace
