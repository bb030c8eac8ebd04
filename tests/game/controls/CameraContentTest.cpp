// The camera rig in the default scene: the manager finds the main camera and its water trigger,
// plays the menu music and pauses it in play, and the walking view sits on the player's eyes.

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "game/content/CameraContent.h"
#include "game/content/FrameworkContent.h"
#include "game/content/Maps.h"
#include "game/controls/CameraManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/vehicles/PlayerHandler.h"
#include "tests/support/GameFixture.h"

namespace {

using Mode = CameraManager::CameraMode;

// The scene is built from the real content functions and the test then looks at the camera manager
// they leave behind. BuildFramework comes first because its managers object is the parent handed
// to BuildLaterManagers. The singleton is read into cam after one frame has run, and each test
// works from there.
class CameraContentTest : public zindle::test::GameFixture {
 protected:
  void SetUp() override {
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      content::BuildLaterManagers(s, fw.managers->transform());
      content::BuildMapWorlds(s);
      content::FitMainCameraWaterTrigger(s);
    });
    Step(1);
    cam = CameraManager::Instance.get();
  }
  // Gives null when there is no sound manager, so the caller's ASSERT_NE stops the test before
  // anything is dereferenced.
  engine::AudioSource* Music() {
    SoundManager* sound = SoundManager::Instance.get();
    return sound ? sound->SourceList[static_cast<int>(SoundManager::SoundList::MenuMusic)].get() : nullptr;
  }
  content::FrameworkScene fw;
  CameraManager* cam = nullptr;
};

TEST_F(CameraContentTest, ManagerTakesTheMainCameraAndItsWaterTrigger) {
  ASSERT_NE(cam, nullptr);
  engine::SceneObject* eye = scene().FindWithTag("MainCamera");
  ASSERT_NE(eye, nullptr);
  EXPECT_EQ(cam->MainCamera.get(), eye->GetComponent<engine::Camera>());
  EXPECT_EQ(cam->MainCameraWaterDetectionHandler(), eye->GetComponent<WaterDetectionHandler>());
  ASSERT_TRUE(cam->UnderwaterUIOverlay);
  EXPECT_FALSE(cam->UnderwaterUIOverlay->activeSelf());
  // The remembered menu pose still equals the camera's own position, so the first frame in the
  // menu has not moved it.
  EXPECT_EQ(cam->initialMenuPosition, eye->transform()->position());
  EXPECT_EQ(cam->CurrentCameraMode, Mode::Menu);
}

TEST_F(CameraContentTest, MenuMusicPlaysLoopedAndPausesInPlay) {
  engine::AudioSource* music = Music();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(music->loop);
  // No frame is stepped between the mode change and the check: the music has to react inside
  // SetCameraMode itself.
  cam->SetCameraMode(Mode::IngameWalking);
  EXPECT_TRUE(music->isPaused());
  cam->SetCameraMode(Mode::Menu);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(CameraContentTest, WalkingViewSitsOnThePlayersCameraPoint) {
  PlayerHandler* player = fw.game->Player.get();
  ASSERT_NE(player, nullptr);
  player->sceneObject()->SetActive(true);
  // A spot well off the origin, so a camera that stayed where it was could not pass by chance. The
  // comparison is exact, with no allowance for easing.
  player->transform()->SetPosition({12, 3, -40});
  cam->SetCameraMode(Mode::IngameWalking);
  Step(1);
  EXPECT_EQ(cam->MainCamera->transform()->position(), player->CameraTransform->position());
}

}  // namespace
