#pragma once
// The HUD feedback managers built as the default scene builds them, with the sounds, a screen
// stack whose top a test sets, and a recording banner that keeps the ad manager's overlay depth.

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "game/content/FeedbackContent.h"
#include "game/content/Sounds.h"
#include "game/framework/feedback/AdBannerOverlay.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/GameRecorders.h"

namespace zindle::test {

class FeedbackFixture : public GameFixture {
 protected:
  std::shared_ptr<RecordingBanner> banner = std::make_shared<RecordingBanner>();
  engine::Ref<SoundManager> sound;
  engine::Ref<MessagePopupManager> popup;
  engine::Ref<IngameMessageManager> messages;
  engine::Ref<ClickLockManager> lock;
  engine::Ref<IngameLabelManager> labels;
  engine::Ref<ScreenManager> screens;

  FeedbackFixture() {
    AdBannerOverlay::Attach(runtime, banner);
    Build([&](engine::Scene& s) {
      engine::SceneObject* ui = s.CreateObject("UI");
      screens = s.CreateObject("ScreenManager")->AddComponent<ScreenManager>();
      sound = s.CreateObject("SoundManager")->AddComponent<SoundManager>();
      content::BuildSounds(s, *sound, engine::AudioMixer::CreateMaster());
      popup = content::BuildMessagePopup(s, ui->transform());
      messages = content::BuildIngameMessages(s, ui->transform());
      lock = content::BuildClickLock(s, ui->transform());
      labels = content::BuildIngameLabels(s, ui->transform());
    });
    SetTop(ScreenManager::ScreenType::Ingame);
  }

  void SetTop(ScreenManager::ScreenType type) { screens->activeScreens = {type}; }

  engine::AudioSource* Source(SoundManager::SoundList s) { return sound->SourceList[static_cast<int>(s)].get(); }
};

}  // namespace zindle::test
