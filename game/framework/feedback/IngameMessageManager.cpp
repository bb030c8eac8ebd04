/*
 * Shows one banner message at a time and moves it through fade in, stay and fade out. ShowMessage
 * either displays or queues, Update feeds frame time to Advance, and Advance calls FinishMessage
 * at the end, which displays the next queued message. The banner's alpha is itself part of the
 * state: each frame steps it from its current value. Time advances only while the in-game screen
 * is topmost.
 */
#include "game/framework/feedback/IngameMessageManager.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/feedback/SoundManager.h"

void IngameMessageManager::Awake() {
  if (!Instance) Instance = this;
  SetBannerAlpha(0);
  if (MessageLabel) MessageLabel->SetText("");
}

void IngameMessageManager::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void IngameMessageManager::ShowMessage(const std::string& Message, float TimeUntilFade, float TimeOfFadeInOut,
                                       bool ForceShow, bool useCameraIcon) {
  QueuedIngameMessageStorage message{Message, TimeUntilFade, TimeOfFadeInOut, useCameraIcon};
  // A forced message drops the one on show without putting it back in the queue; messages already
  // waiting stay there.
  if (!IsMessageVisible || ForceShow) {
    Display(message);
    return;
  }
  // Only the text is compared, and only with waiting messages. A repeat of the text on show can
  // still queue, and a dropped duplicate's timings and icon are lost.
  bool queued = std::any_of(MessageQueue.begin(), MessageQueue.end(),
                            [&](const QueuedIngameMessageStorage& q) { return q.Message == Message; });
  if (!queued) MessageQueue.push_back(message);
}

void IngameMessageManager::Display(const QueuedIngameMessageStorage& message) {
  if (SoundManager* sound = SoundManager::Instance.get()) sound->PlaySound(SoundManager::SoundList::NotificationBeep);
  // Starting from 0 makes a forced replacement fade in afresh instead of continuing from the old
  // banner's alpha.
  SetBannerAlpha(0);
  if (MessageLabel) MessageLabel->SetText(message.Message);
  ActiveMessageDisplayTime = 0;
  ActiveMessageFadeTime = message.TimeUntilFade;
  FadeInOutTime = message.TimeOfFadeInOut;
  if (cameraIcon) cameraIcon->SetActive(message.useCameraIcon);
  if (regularIcon) {
    regularIcon->sceneObject()->SetActive(!message.useCameraIcon);
    // Resetting the sprite ends the effect of an earlier SetIcon, so a custom icon has to be set
    // after its message is displayed.
    if (!message.useCameraIcon) regularIcon->SetSpriteName(kDefaultIcon);
  }
  IsMessageVisible = true;
}

void IngameMessageManager::SetIcon(const std::string& inString) {
  if (regularIcon) regularIcon->SetSpriteName(inString);
}

// The shown time jumps to the end too: a message cleared while fading in would otherwise
// fade back in and be left half visible when it ends.
void IngameMessageManager::ClearMessages() {
  SetBannerAlpha(0);
  ActiveMessageFadeTime = 0;
  // With a fade of 1 s and 0.3 s shown, the time becomes 1 and the stay 0, so the next Advance
  // sees 1 >= 0 + 1 and finishes. Until then IsMessageVisible stays true and unforced messages
  // still queue.
  ActiveMessageDisplayTime = std::max(ActiveMessageDisplayTime, FadeInOutTime);
}

void IngameMessageManager::Update() {
  ScreenManager* screens = ScreenManager::self.get();
  if (!screens || !screens->IsScreenTopmost(ScreenManager::ScreenType::Ingame)) return;
  Advance(engine::Time::deltaTime());
}

// A fade time of 0 switches the banner fully on or off at once instead of dividing by it.
void IngameMessageManager::Advance(float delta) {
  const float stay = ActiveMessageFadeTime;
  const float fade = FadeInOutTime;
  // The stay includes the fade in: with a stay of 5 and a fade of 1, alpha rises until 1 s, falls
  // from 5 s and the message ends at 6 s. When idle, this branch just returns.
  if (ActiveMessageDisplayTime >= stay + fade) {
    // A cleared message, or one of no length, ends here so the queue moves on.
    if (IsMessageVisible) FinishMessage();
    return;
  }
  ActiveMessageDisplayTime += delta;
  const float shown = ActiveMessageDisplayTime;

  if (shown >= stay && BannerAlpha() > 0) {
    SetBannerAlpha(fade > 0 ? BannerAlpha() - delta / fade : 0.0f);
    HoldBugFixPanel();
  }
  bool fadingIn = fade > 0 ? shown <= fade : shown < stay;
  if (fadingIn && BannerAlpha() < 1) {
    SetBannerAlpha(fade > 0 ? BannerAlpha() + delta / fade : 1.0f);
    HoldBugFixPanel();
  }
  if (shown >= stay + fade) FinishMessage();
}

void IngameMessageManager::FinishMessage() {
  IsMessageVisible = false;
  if (MessageQueue.empty()) return;
  // Copied before the erase, which would leave a reference to the front element invalid.
  QueuedIngameMessageStorage next = MessageQueue.front();
  MessageQueue.erase(MessageQueue.begin());
  Display(next);
}

float IngameMessageManager::BannerAlpha() const { return MessageContainer ? MessageContainer->alpha() : 0.0f; }

void IngameMessageManager::SetBannerAlpha(float alpha) {
  // The clamp absorbs steps that overshoot: 0.9 plus 0.25 of a fade is stored as 1, not 1.15.
  if (MessageContainer) MessageContainer->SetAlpha(std::clamp(alpha, 0.0f, 1.0f));
}

void IngameMessageManager::HoldBugFixPanel() {
  if (bugFixPanel) bugFixPanel->SetAlpha(1);
}
