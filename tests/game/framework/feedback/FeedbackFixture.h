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
#include "tests/support/SceneFixture.h"

namespace zindle::test {

/// Banner calls as the ad manager answers them: the first push remembers whether the banner
/// was wanted, the last pop restores it.
class RecordingBanner : public AdBannerOverlay {
 public:
  bool adManager = true;
  bool wanted = true;
  int depth = 0;
  bool previous = false;
  int hides = 0;
  int shows = 0;

  bool HasAdManager() const override { return adManager; }
  bool IsActiveBannerWanted() const override { return wanted; }
  void HideAsOverlay() override {
    ++hides;
    if (depth == 0) previous = wanted;
    ++depth;
    wanted = false;
  }
  void ShowActiveBanner() override {
    ++shows;
    if (depth <= 0) {
      wanted = true;
      depth = 0;
      return;
    }
    if (--depth == 0) wanted = previous;
  }
};

class FeedbackFixture : public SceneFixture {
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
