#pragma once
// ShareManager: opens the platform's share sheet with a text (and, in one variant, a PNG). A
// request is queued and carried out on the next frame. On Android the intent is built through
// the engine's Java bridge; where there is no Java VM at all (the desktop) the engine's share
// sheet service takes the same request.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/services/JavaBridge.h"

class ShareManager : public engine::Behaviour {
  ENGINE_COMPONENT(ShareManager)

 public:
  struct ScheduledShareAction {
    std::string message;
    std::string subject;
    bool forceChooseShareApp = false;
    bool doShareAppIcon = false;
  };

  static constexpr const char* kChooserTitle = "Share Via";
  static constexpr const char* kFileProviderClass = "android.support.v4.content.FileProvider";

  /// The first created.
  static engine::Ref<ShareManager> instance;

  // Runtime state
  bool androidObjectsReady = false;
  engine::JavaObjectRef currentActivity, applicationContext;
  ScheduledShareAction scheduledShareAction;

  ShareManager() = default;

  bool isShareScheduled() const { return m_isShareScheduled; }

  /// Queues a share for the next frame.
  void SharePrompt(const std::string& message, const std::string& subject, bool forceChooseShareApp,
                   bool shareAppIcon);
  /// The share itself; an empty image path shares the text only.
  void DoSharePromptAndroid(const std::string& message, const std::string& subject, bool forceChooseShareApp,
                            const std::string& imagePath);
  /// Shares the text only.
  void DoSharePromptWithAppIcon(const std::string& message, const std::string& subject, bool forceChooseShareApp);
  /// Writes `iconBytes` as `iconStoreCachePath` (a plain file name in the data folder), then
  /// shares with it when the file is there.
  engine::Routine AndroidPrepareSharePromptIconThenShare(std::string iconStoreCachePath, std::vector<std::uint8_t> iconBytes,
                                                         std::string message, std::string subject,
                                                         bool forceChooseShareApp);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PrepareAndroidObjects();
  /// Builds and starts the intent; false with `error` set at the first step that fails.
  bool ShareThroughIntent(const std::string& message, const std::string& subject, bool forceChooseShareApp,
                          const std::string& imagePath, std::string& error);

  bool m_isShareScheduled = false;
  // No Java VM at all: the engine's share sheet serves.
  bool m_usePlatformSheet = false;
};
