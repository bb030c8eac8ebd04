#pragma once
// IngameMessageManager: short banner messages over the in-game screen. A message fades in,
// stays and fades out on game time (so it stands still while paused); messages that arrive while
// one shows wait in a queue, once per text. A forced message replaces the one shown.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class UILabel;
class UIPanel;
class UISprite;
}  // namespace engine

struct QueuedIngameMessageStorage {
  std::string Message;
  float TimeUntilFade = 5;    // s shown before the fade out
  float TimeOfFadeInOut = 1;  // s of each fade
  bool useCameraIcon = false;
};

class IngameMessageManager : public engine::Behaviour {
  ENGINE_COMPONENT(IngameMessageManager)

 public:
  static constexpr const char* kDefaultIcon = "OpenMouthFace";

  /// The first instance.
  static engine::Ref<IngameMessageManager> Instance;

  // Scene widgets
  /// Its alpha fades the banner.
  engine::Ref<engine::UIPanel> MessageContainer;
  engine::Ref<engine::UILabel> MessageLabel;
  /// Held at alpha 1 while the message fades.
  engine::Ref<engine::UIPanel> bugFixPanel;
  engine::Ref<engine::SceneObject> cameraIcon;
  engine::Ref<engine::UISprite> regularIcon;

  // Runtime state
  float ActiveMessageDisplayTime = 0;  // s the message has been shown
  float ActiveMessageFadeTime = 0;     // s it stays before fading out
  float FadeInOutTime = 0;             // s of each fade
  bool IsMessageVisible = false;
  /// First in, first out.
  std::vector<QueuedIngameMessageStorage> MessageQueue;

  IngameMessageManager() = default;

  /// Shows the message now when none is visible or when forced, else queues it (unless the
  /// same text already waits). Virtual for tests.
  virtual void ShowMessage(const std::string& Message, float TimeUntilFade = 5, float TimeOfFadeInOut = 1,
                           bool ForceShow = false, bool useCameraIcon = false);
  /// The sprite of the regular icon, by name.
  void SetIcon(const std::string& inString);
  /// Hides the banner at once and ends the current message's stay; the next in-game frame
  /// ends the message and the queue moves on.
  void ClearMessages();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Display(const QueuedIngameMessageStorage& message);
  void Advance(float delta);
  /// The message is no longer visible; the first queued one shows.
  void FinishMessage();
  float BannerAlpha() const;
  void SetBannerAlpha(float alpha);
  void HoldBugFixPanel();
};

inline engine::Ref<IngameMessageManager> IngameMessageManager::Instance;
