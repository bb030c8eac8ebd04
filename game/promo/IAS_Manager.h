#pragma once
// IAS_Manager: the cross-promotion manager. Declared with the members the framework and the promo
// widgets call; its animated-image frames are decoded and cached in IAS_ManagerAnimation.cpp.

#include <deque>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/formats/Apng.h"
#include "engine/render/Texture2D.h"
#include "game/promo/IASAdSize.h"

class IAS_Manager : public engine::Behaviour {
  ENGINE_COMPONENT(IAS_Manager)

 public:
  static engine::Ref<IAS_Manager> Instance;
  IAS_Manager() = default;

  /// A downloaded promo image and, for an animated one, its decoded frames.
  struct IASTextureData {
    struct IASAnimatedFrameData {
      engine::Texture2DPtr texture;
      float timeUntilFrameChange = 0.0f;  // s
    };
    std::vector<IASAnimatedFrameData> animatedTextureFrames;
    int animationFrames = 0;  // frames decoded so far (0 until the decode ends)
  };

  struct AnimatedTextureQueueData {
    int adTextureId = 0;   // index into advertTextures
    std::string fileName;  // the promo file's name in the persistent data folder
  };
  using ImageMetaData = engine::apng::ImageMetaData;
  using FrameData = engine::apng::FrameData;

  // Scene data
  bool compressLoadedTextures = false;  // compress decoded frame textures (power-of-two sides only)
  bool advancedLogging = false;         // diagnostic log lines

  /// Promo images, by the ids the widgets hold.
  std::vector<IASTextureData> advertTextures;

  /// The frames of that image are in animatedTextureFrames.
  static engine::Event<int> OnAnimatedTexturesReady;

  /// Refreshes the promo widgets of one size. Not built yet: does nothing.
  static void RefreshBanners(IASAdSize size, bool forceChangeActive, const std::string& customData = {});

  /// The file name of the promo image at (size, offset). Not built yet: an empty name.
  std::string GetAdFilename(IASAdSize adSize, int adOffset) const;

  /// Queues the decoding of an animated promo image; OnAnimatedTexturesReady(adTextureId) comes
  /// when its frames are ready (at once when they already are).
  void LoadAnimatedTextures(int adTextureId, IASAdSize adSize, int adOffset);
  /// The same for a promo file named directly (a name in the persistent data folder).
  void LoadAnimatedTextures(int adTextureId, const std::string& fileName);
  bool IsAnimatedTextureAlreadyInLoadQueue(int adTextureId) const;
  /// Deletes the data-folder files matching a wildcard, e.g. "name_frame_*".
  void DeleteAnimationFrames(const std::string& searchPattern);
  /// True while a decoding sequence runs.
  bool IsDecodingAnimation() const { return activeAnimatedTextureLoadRoutine.IsRunning(); }

 protected:
  void Awake() override;

 private:
  engine::Routine LoadAnimatedTexture(AnimatedTextureQueueData entry);
  engine::Routine LoadCachedFrames(AnimatedTextureQueueData entry, std::string baseName,
                                   std::vector<float> frameTimes, int width, int height, bool& rebuild);
  engine::Routine BuildFrames(AnimatedTextureQueueData entry, std::string baseName, std::vector<uint8_t> bytes);
  void AppendFrame(int adTextureId, engine::Texture2DPtr texture, float frameTime);
  void FinishAnimatedTextureLoad();
  void StartAnimatedTextureLoad();

  // Runtime state
  std::deque<AnimatedTextureQueueData> animatedTextureLoadQueue;
  engine::RoutineHandle activeAnimatedTextureLoadRoutine;
  ImageMetaData imageMetaData;
  std::vector<FrameData> frameData;
};
