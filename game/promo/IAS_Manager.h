#pragma once
// IAS_Manager: the game's own cross-promotion feed. Picks the catalogue for the store the build
// targets, fetches it once per run from the promo server, merges it into the promo record kept
// in the key-value store, rotates the promos of each size, loads their images (through a file
// cache in the data folder, animated ones decoded into frames), and pings impressions and clicks.
// Promo widgets (IAS_Handler) follow through the static events.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/formats/Apng.h"
#include "game/promo/IASAdSize.h"
#include "game/promo/IASRecords.h"

class IASHttp;

namespace engine {
class DataFolder;
class Texture2D;
struct HttpResponse;
}  // namespace engine

class IAS_Manager : public engine::Behaviour {
  ENGINE_COMPONENT(IAS_Manager)

 public:
  enum class Platform { Standard = 0, TV = 1 };

  struct IASTextureData {
    struct IASAnimatedFrameData {
      std::shared_ptr<engine::Texture2D> texture;
      float timeUntilFrameChange = 0;  // s
    };
    std::shared_ptr<engine::Texture2D> staticTexture;
    std::vector<IASAnimatedFrameData> animatedTextureFrames;
    int animationFrames = 0;
  };

  struct AnimatedTextureQueueData {
    int adTextureId = 0;   // index into advertTextures
    std::string fileName;  // the promo file's name in the persistent data folder
  };
  using ImageMetaData = engine::apng::ImageMetaData;
  using FrameData = engine::apng::FrameData;

  static constexpr const char* kAdvertDataKey = "IASAdvertData";
  static constexpr const char* kGamesLoggedKey = "IASTotalGamesLogged";
  static constexpr int kSaveCountdownFrames = 200;
  /// Caps on what the promo server may send.
  static constexpr std::size_t kMaxImageBytes = 4u << 20;
  static constexpr std::uint64_t kMaxImagePixels = 2048ull * 2048;

  static engine::Ref<IAS_Manager> instance;

  // Static events (plain callbacks).
  static inline engine::Event<> OnIASDataReady;
  static inline engine::Event<IASAdSize> OnIASImageDownloaded;
  static inline engine::Event<IASAdSize> OnForceChangeWanted;
  static inline engine::Event<> OnIASForceReset;
  static engine::Event<int> OnAnimatedTexturesReady;

  // Scene data
  int internalScriptVersion = 33;
  Platform platform = Platform::Standard;
  int slotIdDecimalOffset = 97;        // character code of the first ad letter
  bool advancedLogging = false;        // diagnostic log lines
  bool enableAnimatedAdSupport = true;
  bool compressLoadedTextures = true;  // no compression on this platform: kept for the log lines
  int squareBackscreenAds = 3;         // extra square ads of the back-key screen
  int tallBackscreenAds = 0;
  std::vector<IASAdSize> blacklistedSlots;
  /// Host (and port) of the maker's promo server and of the sibling label's. Empty: this build
  /// has no promo server, and the feed runs on its cached record and images only.
  std::string promoServerHost;
  std::string siblingPromoServerHost;
  /// False only for a local promo server over plain http: links are then not made https.
  bool useSecureProtocol = true;

  // Runtime state
  std::string bundleId;
  std::string appVersion;
  std::string activeJsonURL;
  int activeSlotId = 0;
  bool storeSupportsIAS = false;
  std::vector<std::string> installedApps;
  AdJsonFileData advertData;
  int framesUntilIASSave = -1;
  bool hasQuitForceSaveBeenCalled = false;
  bool hasStartedIASDataDownloadThisSession = false;
  std::vector<IASTextureData> advertTextures;
  int adTextureInsertId = -1;
  std::vector<int> loggedImpressions;
  std::vector<int> loggedClicks;
  std::map<std::string, int> failedPingURLs;
  int activePings = 0;
  std::deque<AnimatedTextureQueueData> animatedTextureLoadQueue;

  IAS_Manager() = default;

  // --- Catalogue and record ------------------------------------------------------------------
  /// The store choice; runs 20 frames after store detection is ready.
  void ChooseCatalogue();
  bool LoadIASData();
  engine::Routine DownloadIASData(bool cachedDataLoaded);
  void ReDownloadIASData();
  void SaveIASData(bool forceSave);
  /// Base64 of the serializer's whole buffer; empty (after an error line) when it fails.
  std::string EncodeIASData() const;
  /// False (and `out` untouched) when the text does not decode to a record.
  bool DecodeIASData(const std::string& text, AdJsonFileData& out) const;
  static AdJsonFileData DeepCopyAsJsonFileData(const AdJsonFileData& data);
  void UpdateInstalledPackages();
  bool IsPackageInstalled(const std::string& name) const;

  // --- Lookups (a null custom record means the live one) ---------------------------------------
  AdSlotData* GetAdSlotData(IASAdSize size, AdJsonFileData* custom = nullptr);
  AdData* GetAdDataByChar(IASAdSize size, char16_t letter, AdJsonFileData* custom = nullptr);
  int GetAdIndex(IASAdSize size, char16_t letter, AdJsonFileData* custom = nullptr);
  int GetSlotIndex(IASAdSize size, AdJsonFileData* custom = nullptr);
  bool DoesSlotIntExist(IASAdSize size, AdJsonFileData* custom = nullptr);
  bool DoesSlotCharExist(IASAdSize size, char16_t letter, AdJsonFileData* custom = nullptr);

  // --- Rotation --------------------------------------------------------------------------------
  static void RefreshBanners(IASAdSize adSize, bool forceChangeActive, AdJsonFileData* customData = nullptr);
  void RefreshActiveAdSlots(AdJsonFileData* custom = nullptr);
  void IncSlotChar(IASAdSize size, AdJsonFileData* custom = nullptr);
  /// The letter of the ad at `offset`, or 0 for none.
  char16_t GetSlotChar(IASAdSize size, int offset, AdJsonFileData* custom = nullptr);
  void RandomizeAdSlots(AdJsonFileData* custom = nullptr);
  int GetUniqueUsableAdCount(IASAdSize size);
  int GetMaxAdOffset(IASAdSize size) const;

  // --- Queries for widgets (safe without a manager or with the feed off) ----------------------
  static bool IsAdReady(IASAdSize size, int offset, const AdData* adData = nullptr);
  static const AdData* GetAdData(IASAdSize size, int offset);
  static int GetAdId(IASAdSize size, int offset, const AdData* adData = nullptr);
  static int GetAdTextureId(IASAdSize size, int offset, const AdData* adData = nullptr);
  static std::string GetAdURL(IASAdSize size, int offset, const AdData* adData = nullptr);
  static std::string GetAdPackageName(IASAdSize size, int offset, const AdData* adData = nullptr);
  static std::shared_ptr<engine::Texture2D> GetAdTexture(IASAdSize size, int offset, const AdData* adData = nullptr);
  static const std::vector<IASTextureData::IASAnimatedFrameData>* GetAdTextureFrames(IASAdSize size, int offset,
                                                                                    const AdData* adData = nullptr);
  static std::string GetAdFilename(IASAdSize size, int offset, const AdData* adData = nullptr);
  static bool IsAnimatedAdTexture(IASAdSize size, int offset, const AdData* adData = nullptr);
  /// The loaded image at `adTextureId`; null when there is none.
  const IASTextureData* TextureData(int adTextureId) const;

  // --- Pings and links -------------------------------------------------------------------------
  void OnImpression(int adId);
  void OnClick(int adId);
  void PingURL(const std::string& url);
  void RetryFailedPings();
  /// Opens an http(s) store link once the pings under way are done, or after 2 s of real time.
  void OpenURL(const std::string& url);
  void CleanupOldIASTextures();

  // --- Animated images (IAS_ManagerAnimation.cpp) ---------------------------------------------
  /// Queues the decoding of an animated promo image; OnAnimatedTexturesReady(adTextureId) comes
  /// when its frames are ready (at once when they already are).
  void LoadAnimatedTextures(int adTextureId, IASAdSize adSize, int adOffset);
  /// The same for a promo file named directly (a name in the persistent data folder).
  void LoadAnimatedTextures(int adTextureId, const std::string& fileName);
  bool IsAnimatedTextureAlreadyInLoadQueue(int adTextureId) const;
  /// Deletes the data-folder files matching "<file name>_frame_*".
  void DeleteAnimationFrames(const std::string& searchPattern);
  /// True while a decoding sequence runs.
  bool IsDecodingAnimation() const { return activeAnimatedTextureLoadRoutine.IsRunning(); }

  /// The feed's HTTP (made on first use), so tests can wait for answers.
  IASHttp& Http();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  engine::Routine StartAfterStoreReady();
  engine::Routine OpenURLAfterPings(std::string url);
  engine::Routine LoadImagesForSize(IASAdSize size);
  void OnStoreReady();
  void Track(engine::RoutineHandle handle);
  bool InternetReachable() const;
  void ReportError(const std::string& line) const;
  void AddImage(AdData& ad, IASAdSize size, std::shared_ptr<engine::Texture2D> texture);
  /// The link as fetched: made https unless the server is a local plain-http one.
  std::string FetchUrl(const std::string& url) const;
  std::string ServerBase() const;
  void Diag(const std::string& line) const;
  bool IsBlacklisted(IASAdSize size) const;
  engine::DataFolder* Folder() const;

  std::shared_ptr<IASHttp> m_http;
  std::string m_server;  // the host that gave the catalogue, which the pings go to
  std::vector<engine::RoutineHandle> m_routines;

  // Animated images
  engine::Routine LoadAnimatedTexture(AnimatedTextureQueueData entry);
  engine::Routine LoadCachedFrames(AnimatedTextureQueueData entry, std::string baseName,
                                   std::vector<float> frameTimes, int width, int height, bool& rebuild);
  engine::Routine BuildFrames(AnimatedTextureQueueData entry, std::string baseName, std::vector<uint8_t> bytes);
  void AppendFrame(int adTextureId, std::shared_ptr<engine::Texture2D> texture, float frameTime);
  void FinishAnimatedTextureLoad();
  void StartAnimatedTextureLoad();
  engine::RoutineHandle activeAnimatedTextureLoadRoutine;
  ImageMetaData imageMetaData;
  std::vector<FrameData> frameData;
};

inline engine::Ref<IAS_Manager> IAS_Manager::instance;
