#pragma once
// AdMob_Manager: the one scene component through which the game uses the mobile ads service.
// Four ad kinds run side by side: interstitials ("int"), banners ("banner"), rewarded ads
// ("reward") and rewarded interstitials ("rewardedInt"). Each kind has slots addressed by a
// reference id; each slot walks an ordered floor group of ad unit ids when a load fails, with
// retries that back off by whole passes through the group.
//
// Threads: the service may answer on any thread. Every answer is handed to the main-thread
// dispatcher before it touches a flag, so all state here is main-thread state and events reach
// subscribers in the order the service reported their causes. Calls into the service after
// initialisation are queued on the same dispatcher.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/services/AdsService.h"

namespace engine {
class SceneObject;
class MainThreadDispatcher;
}  // namespace engine

class AdMob_Manager : public engine::Behaviour {
  ENGINE_COMPONENT(AdMob_Manager)

 public:
  // --- Nested records -------------------------------------------------------------------------
  enum class BannerSizeType { NONE = 0, SMARTBANNER = 1, BANNER = 2, LEADERBOARD = 3, MEDIUMRECTANGLE = 4 };

  /// A banner's remembered custom position, dp from the top-left corner.
  struct IntVector2 {
    int x = 0;
    int y = 0;
    bool operator==(const IntVector2&) const = default;
  };

  /// One slot's ad unit ids in order of preference; index 0 is tried first.
  struct AdFloorIDs {
    std::vector<std::string> floorId;
  };

  /// The ad configuration of one platform (scene data).
  struct PlatformAdData {
    std::string appId = "app-xxxxxxxxxxxxxxxx~xxxxxxxxxx";
    std::vector<AdFloorIDs> interstitialFloorData;  ///< one element per slot
    std::vector<AdFloorIDs> bannerFloorData;
    std::vector<AdFloorIDs> rewardFloorData;
    std::vector<AdFloorIDs> rewardedInterstitialFloorData;
    bool tagForChildDirectedTreatment = false;
    std::vector<std::string> testDeviceIds;
  };

  struct PlatformData {
    PlatformAdData AndroidAdData;
    PlatformAdData ThirdPartyAndroidAdData;
    PlatformAdData IosAdData;

    /// The record in force for the running platform and store; null (with an error line) on
    /// a platform outside the table. The three editor platforms take the Android record.
    const PlatformAdData* GetActive() const;
  };

  /// A per-slot table. Reads outside the slots answer a default value and writes outside them
  /// land in a spare cell, so callers that index slot 0 stay safe on a kind with no slots; the
  /// manager itself refuses bad reference ids before it touches a table.
  template <class T>
  class SlotTable {
   public:
    int size() const { return static_cast<int>(m_cells.size()); }
    bool empty() const { return m_cells.empty(); }
    bool InRange(int i) const { return i >= 0 && i < size(); }
    /// Keeps the values of the slots that remain.
    void Resize(int n, T value = T{}) { m_cells.resize(n < 0 ? 0 : n, Cell{value}); }
    void Fill(T value) {
      for (Cell& c : m_cells) c.v = value;
    }
    T operator[](int i) const { return InRange(i) ? m_cells[i].v : T{}; }
    T& operator[](int i) {
      if (InRange(i)) return m_cells[i].v;
      m_spare = T{};
      return m_spare;
    }

   private:
    struct Cell {
      T v;
    };
    std::vector<Cell> m_cells;
    T m_spare{};
  };

  // --- Published instance and static events ---------------------------------------------------
  /// The first manager created; a later one leaves it unchanged.
  static engine::Ref<AdMob_Manager> instance;

  /// The service has initialised (raised where the service answers; the manager hops to the
  /// main thread itself).
  static inline engine::Event<std::shared_ptr<const engine::InitializationStatus>> OnInitializationComplete;
  /// The delayed completion has ended: isAdMobInitialized() is true.
  static inline engine::Event<> OnAdMobReady;

  static inline engine::Event<> OnInterstitialAdReady;
  static inline engine::Event<> OnBannerAdReady;
  static inline engine::Event<> OnRewardAdReady;
  static inline engine::Event<> OnRewardedInterstitialAdReady;

  static inline engine::Event<> OnInterstitialAdShown;
  static inline engine::Event<> OnBannerAdShown;
  static inline engine::Event<> OnRewardAdShown;
  static inline engine::Event<> OnRewardedInterstitialAdShown;

  static inline engine::Event<> OnInterstitialAdClosed;
  /// Declared for completeness; no banner operation raises it.
  static inline engine::Event<> OnBannerAdClosed;
  static inline engine::Event<> OnRewardAdClosed;
  static inline engine::Event<> OnRewardedInterstitialAdClosed;

  static inline engine::Event<engine::AdReward> OnRewardAdRewarded;
  static inline engine::Event<engine::AdReward> OnRewardedInterstitialAdRewarded;
  /// A rewarded ad ended without a reward record, failed to show, or cannot be loaded at all
  /// (empty unit id, no slot): a reward screen waiting on it ends its handshake here.
  static inline engine::Event<> OnRewardAdFailedToShow;
  static inline engine::Event<engine::AdError> OnRewardedInterstitialAdFailedToShow;

  static inline engine::Event<engine::AdError> OnInterstitialAdFailedToLoad;
  static inline engine::Event<engine::AdError> OnBannerAdFailedToLoad;
  static inline engine::Event<engine::AdError> OnRewardAdFailedToLoad;
  static inline engine::Event<engine::AdError> OnRewardedInterstitialAdFailedToLoad;

  // --- Stored keys ----------------------------------------------------------------------------
  static constexpr const char* kTestModeKey = "admob_test_mode";
  static constexpr const char* kPersonalisationGrantedKey = "personalisation_granted";
  static constexpr const char* kAdRemovalKey = "adremoval_purchased";
  static constexpr const char* kMatureUserKey = "mature_user";

  // --- Scene data -----------------------------------------------------------------------------
  /// Master switch: when false nothing is initialised and every operation returns at once.
  bool enableAdMob = true;
  /// Writes the "AdMob Debug - " lines.
  bool debugLogging = false;
  /// Test devices, the mediation networks' test mode and the ad inspector.
  bool enableTestMode = false;
  PlatformData platformAdData;
  /// What banner slot 0 preloads at initialisation, whether it shows at once, and where.
  BannerSizeType mainPreloadBannerType = BannerSizeType::SMARTBANNER;
  bool mainDisplayPreloadBannerImmediately = false;
  engine::AdPosition mainPreloadBannerPosition = engine::AdPosition::Top;
  /// Interstitials may be preceded by the wait screen.
  bool useInterstitialWaitScreen = true;
  /// Full-screen cover shown before an interstitial.
  engine::Ref<engine::SceneObject> interstitialWaitScreen;
  float interstitialWaitTime = 1.0f;     ///< s the wait screen shows before the interstitial
  float timeBetweenAdLoadRetry = 10.0f;  ///< s, the retry back-off unit (real time)
  int maxAutomaticAdLoadRetries = 5;     ///< most passes through a floor group
  /// Smart banners become full-width adaptive banners.
  bool useCustomSmartBannerSize = false;

  // --- Stored flags (read when created) -------------------------------------------------------
  bool hasPurchasedAdRemoval = false;
  /// The player agreed to personalised ads; ads are requested non-personalised until then.
  bool isGrantedPersonalisation = false;
  bool isMatureUser = false;

  // --- Counts (filled at start from the platform data) ----------------------------------------
  int totalIntSlots = 0;
  int totalBannerSlots = 0;
  int totalRewardSlots = 0;
  int totalRewardedIntSlots = 0;
  SlotTable<int> totalIntFloors;
  SlotTable<int> totalBannerFloors;
  SlotTable<int> totalRewardFloors;
  SlotTable<int> totalRewardedIntFloors;

  // --- Per-slot state -------------------------------------------------------------------------
  SlotTable<bool> intIsReady, intIsLoading, intIsVisible, intWantedVisible;
  SlotTable<int> intFloorGroupAttemptedRetries;
  SlotTable<bool> bannerIsReady, bannerIsLoading, bannerIsVisible, bannerWantedVisible;
  SlotTable<int> bannerFloorGroupAttemptedRetries;
  SlotTable<bool> rewardIsReady, rewardIsLoading, rewardIsVisible, rewardWantedVisible;
  SlotTable<int> rewardFloorGroupAttemptedRetries;
  SlotTable<bool> rewardedIntIsReady, rewardedIntIsLoading, rewardedIntIsVisible, rewardedIntWantedVisible;
  SlotTable<int> rewardedIntFloorGroupAttemptedRetries;

  /// The wanted floor index of each kind as the other slots see it: the floor of the slot that
  /// last moved (a failing slot keeps its own position, so it never skips another's floors).
  int intWantedFloorId = 0;
  int bannerWantedFloorId = 0;
  int rewardWantedFloorId = 0;
  int rewardedIntWantedFloorId = 0;
  /// Each slot's own floor position (what its next request uses).
  SlotTable<int> intSlotFloorId, bannerSlotFloorId, rewardSlotFloorId, rewardedIntSlotFloorId;

  bool hasLoadedAnyInt = false;
  bool hasLoadedAnyBanner = false;
  bool hasLoadedAnyReward = false;
  bool hasLoadedAnyRewardedInt = false;

  // --- Banner state ---------------------------------------------------------------------------
  SlotTable<BannerSizeType> preloadBannerType;
  SlotTable<bool> displayPreloadBannerImmediately;
  SlotTable<engine::AdPosition> preloadBannerPosition;
  SlotTable<engine::AdSize> bannerInMemorySize;
  SlotTable<bool> bannerInMemorySizeSet;
  SlotTable<engine::AdPosition> bannerInMemoryPosition;
  SlotTable<bool> bannerInMemoryPositionSet;
  SlotTable<IntVector2> bannerInMemoryPositionXY;
  SlotTable<bool> bannerInMemoryUseXYPosition;
  int activeBannerRefId = 0;
  int bannerOverlayDepth = 0;
  bool bannerPrevState = false;

  /// Screen density in dots per inch (160 when the bridge reports none).
  float scrDPI = 160.0f;

  AdMob_Manager() = default;

  // --- Start-up and state ---------------------------------------------------------------------
  bool isAdMobInitialized() const { return m_isAdMobInitialized; }
  /// The interstitial wait screen is up and its interstitial has not yet closed.
  bool isIntLoadingScreenActive() const { return m_isIntLoadingScreenActive; }
  /// The record in force; evaluated on every call until store detection settles, then cached.
  const PlatformAdData* GetPlatformAdData();
  /// Starts the service (once; later calls do nothing).
  void InitializeAdMob();
  /// Density-independent points from screen pixels.
  float PxToDp(float px) const;
  float PxToPt(float px);
  float GetPixelToPointFactor();

  // --- Stored flags ---------------------------------------------------------------------------
  /// Stores the consent (1 or 0, not flushed) and keeps it for the next requests.
  virtual void SetPersonalisationGranted(bool granted);
  bool IsPersonalisationGranted() const { return isGrantedPersonalisation; }
  /// Stores the ads-off state and flushes the store.
  virtual void SetAdRemovalPurchased(bool purchased);
  bool IsAdRemovalPurchased() const { return hasPurchasedAdRemoval; }
  void SetMatureUser(bool mature);
  bool IsMatureUser() const { return isMatureUser; }

  // --- Requests and test mode -----------------------------------------------------------------
  /// A new request with "npa" and, outside the editor, the consent handed to the networks.
  engine::AdRequest GenerateAdRequest();
  /// First use stores the test-mode key and says so; after a restart it opens the inspector.
  void OpenAdInspector();

  // --- Interstitials --------------------------------------------------------------------------
  /// true loads and shows slot 0; false preloads every slot.
  virtual void LoadInterstitialAd(bool displayImmediately, bool useWaitScreen);
  void LoadInterstitialAd(bool displayImmediately, bool useWaitScreen, int interstitialRefId);
  void LoadInterstitialAd(bool displayImmediately, bool useWaitScreen, int interstitialRefId, bool forcedInternalCall);
  void ShowInterstitialAd(bool useWaitScreen, int interstitialRefId);
  /// Clears the wanted flag of every slot, so a late load does not show.
  virtual void CancelInterstitialAd();
  void CancelInterstitialAd(int interstitialRefId);
  void DestroyInterstitialAd();
  void DestroyInterstitialAd(int interstitialRefId);
  void HideInterstitialLoadingScreen();

  // --- Rewarded ads ---------------------------------------------------------------------------
  /// The one call the reward screens make (with 0). Virtual so tests can record it.
  virtual void ShowRewardAd(int rewardRefId);
  void LoadRewardAd(bool displayImmediately);
  void LoadRewardAd(bool displayImmediately, int rewardRefId);
  void LoadRewardAd(bool displayImmediately, int rewardRefId, bool forcedInternalCall);
  void PreloadRewardAd();
  void DestroyRewardAd();
  void DestroyRewardAd(int rewardRefId);

  // --- Rewarded interstitials (loaded and kept ready; nothing in the game shows them) ---------
  void ShowRewardedInterstitialAd(int rewardedIntRefId);
  void LoadRewardedInterstitialAd(bool displayImmediately, int rewardedIntRefId);
  void LoadRewardedInterstitialAd(bool displayImmediately, int rewardedIntRefId, bool forcedInternalCall);
  void PreloadRewardedInterstitialAd();
  void DestroyRewardedInterstitialAd();
  void DestroyRewardedInterstitialAd(int rewardedIntRefId);
  void RewardedInterstitialAdFailedToShow(const engine::AdError& error, int rewardedIntRefId);

  // --- Banners --------------------------------------------------------------------------------
  virtual void LoadBannerAd(engine::AdSize adSize, engine::AdPosition adPosition, bool displayImmediately,
                            int bannerRefId);
  void LoadBannerAd(engine::AdSize adSize, int xPos, int yPos, bool displayImmediately, int bannerRefId);
  /// A custom size of width x height dp at x and y.
  void LoadBannerAd(int width, int height, int xPos, int yPos, bool displayImmediately, int bannerRefId);
  /// A custom size at a position, slot 0.
  void LoadBannerAd(int width, int height, engine::AdPosition adLayout, bool displayImmediately);
  /// Reloads the active slot (or `bannerRefId`) from its remembered size and position.
  void LoadBannerAd(bool displayImmediately, bool forcedInternalCall, int bannerRefId);
  /// Makes the slot active and shows it; without `forceShow` it first takes back one overlay level.
  virtual void ShowBannerAd(int bannerRefId, bool forceShow);
  /// Hides every banner; with `isOverlay` pushes one overlay level. Runs with ads off too.
  virtual void HideBannerAd(bool isOverlay);
  void HideBannerAd(int bannerRefId, bool isOverlay);
  /// false hides every banner; true clears the active slot and destroys its view.
  virtual void DestroyBannerAd(bool forceDestroy);
  void DestroyBannerAd(int bannerRefId, bool forceDestroy);
  void SetActiveBannerRefId(int bannerRefId);
  static bool IsStandardBannerSize(engine::AdSize size);

  // --- Retries --------------------------------------------------------------------------------
  void AttemptInterstitialAdRetry(int interstitialRefId);
  void AttemptBannerAdRetry(int bannerRefId);
  void AttemptRewardAdRetry(int rewardRefId);
  void AttemptRewardedInterstitialAdRetry(int rewardedIntRefId);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  enum class Kind { Int, Banner, Reward, RewardedInt };
  struct KindTables;
  KindTables Tables(Kind kind);

  void SizeTables(const PlatformAdData* data);
  void OnStoreSettled();
  void OnInitializationFinished(std::shared_ptr<const engine::InitializationStatus> status);
  engine::Routine DelayedInitializationComplete(std::shared_ptr<const engine::InitializationStatus> status);
  void RunBannerPreload();

  bool CheckRefId(Kind kind, int refId) const;
  std::string UnitId(Kind kind, int refId);
  /// Runs `action` on the main thread at the dispatcher's next drain (while this manager lives).
  bool Queue(std::function<void()> action);
  void DebugLog(const std::string& line) const;
  bool FullScreenGatesOpen(Kind kind) const;

  // Full-screen kinds
  void LoadFullScreen(Kind kind, bool displayImmediately, int refId, bool forcedInternalCall);
  void SendFullScreenLoad(Kind kind, int refId);
  void OnFullScreenLoaded(Kind kind, int refId, std::uint64_t token, std::shared_ptr<engine::FullScreenAd> ad,
                          std::optional<engine::AdError> error);
  void AttachFullScreenHandlers(Kind kind, int refId, std::uint64_t token, engine::FullScreenAd& ad);
  void OnFullScreenOpened(Kind kind, int refId);
  void OnFullScreenDismissed(Kind kind, int refId);
  void OnFullScreenFailedToShow(Kind kind, int refId, const engine::AdError& error);
  void OnRewardCallback(Kind kind, int refId, std::optional<engine::AdReward> reward);
  void ShowFullScreenKind(Kind kind, int refId);
  void LoadFailed(Kind kind, int refId, const engine::AdError& error);
  void QueueFullScreenShow(Kind kind, int refId);
  void EndRewardShowWithoutReward(int refId);
  void DestroyFullScreen(Kind kind, int refId, bool queued);
  engine::Routine InterstitialWaitScreen(int refId);
  engine::Routine ReloadAfterDismissal(Kind kind, int refId);

  // Banners
  void LoadBannerAt(engine::AdSize adSize, engine::AdPosition position, int x, int y, bool byXY,
                    bool displayImmediately, int bannerRefId);
  void SendBannerLoad(engine::AdSize adSize, engine::AdPosition position, int x, int y, bool byXY, int bannerRefId);
  void OnBannerLoaded(int refId, std::uint64_t token);
  void OnBannerLoadFailed(int refId, std::uint64_t token, const engine::AdError& error);
  /// Sets the slot wanted, or, under an overlay, leaves it for the last pop to show.
  void WantBannerShown(int refId);
  void ReconcileBannerShow(int refId);
  void QueueBannerHide(int refId);
  void RememberBannerRequest(int refId, engine::AdSize adSize, engine::AdPosition position, int x, int y, bool byXY);
  engine::Routine ReloadBannerAfterSizeChange(engine::AdSize adSize, engine::AdPosition position, int x, int y,
                                              bool byXY, bool displayImmediately, int bannerRefId);

  // Retries
  void AttemptRetry(Kind kind, int refId);
  engine::Routine RetryAdLoad(Kind kind, int refId);

  // Runtime state
  bool m_isAdMobInitialized = false;
  bool m_initializeStarted = false;
  bool m_isIntLoadingScreenActive = false;
  bool m_bannerOwedOnIntClose = false;  // the watchdog left a live interstitial holding the banner level
  std::optional<PlatformAdData> m_cachedPlatformData;  // cachedPlatformDataRef, once store detection settled
  float m_pixelToPointFactor = 0.0f;                    // 0 until computed
  std::vector<std::shared_ptr<engine::FullScreenAd>> m_adMobInterstitial;
  std::vector<std::shared_ptr<engine::FullScreenAd>> m_adMobRewardedAd;
  std::vector<std::shared_ptr<engine::FullScreenAd>> m_adMobRewardedInterstitialAd;
  std::vector<std::shared_ptr<engine::BannerView>> m_adMobBanner;
  // A new request of a slot outdates every answer to the old one.
  std::vector<std::uint64_t> m_intToken, m_rewardToken, m_rewardedIntToken, m_bannerToken;
  SlotTable<bool> m_intShowPending, m_rewardShowPending, m_rewardedIntShowPending;
  SlotTable<bool> m_rewardClaimed;  // this show's reward (or its failure) has been reported
  std::uint64_t m_nextToken = 1;
};
