#include "game/ads/AdMob_Manager.h"

#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/formats/NumberFormat.h"
#include "engine/services/ServiceHub.h"
#include "engine/storage/KeyValueStore.h"
#include "game/framework/platform/CrossPlatformManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/FirebaseManager.h"
#include "game/framework/platform/JarLoader.h"
#include "game/framework/save/GameStore.h"

engine::Ref<AdMob_Manager> AdMob_Manager::instance;

namespace {

constexpr const char* kTag = "ads";
constexpr const char* kDebug = "AdMob Debug - ";
constexpr double kRewardReloadSeconds = 5.0;  // real time after a dismissal
constexpr float kWatchdogSeconds = 3.0f;      // unscaled time the wait screen waits for the close
constexpr int kAdapterFrames = 5;             // frames an adapter may take to become ready
constexpr int kBannerReloadFrames = 10;       // frames between a size change's destroy and reload

std::string Flag(bool b) { return b ? "True" : "False"; }

void LogTtl(const char* parameter, double seconds) {
  FirebaseAnalyticsManager::LogEvent("admob_ttl", std::vector<engine::AnalyticsParameter>{{parameter, seconds}});
}

double SecondsSinceStart() { return engine::Time::realtimeSinceStartupAsDouble(); }

// The slot still holds the request `token` (the tables may have shrunk since it was made).
bool Live(const std::vector<std::uint64_t>& tokens, int slot, std::uint64_t token) {
  return slot >= 0 && slot < static_cast<int>(tokens.size()) && tokens[slot] == token;
}

}  // namespace

// Everything one kind keeps per slot, so the shared load, retry and callback steps are written once.
struct AdMob_Manager::KindTables {
  SlotTable<bool>& ready;
  SlotTable<bool>& loading;
  SlotTable<bool>& visible;
  SlotTable<bool>& wanted;
  SlotTable<int>& passes;
  SlotTable<int>& slotFloor;
  SlotTable<int>& floors;
  int& wantedFloorId;
  bool& hasLoadedAny;
  std::vector<std::uint64_t>& tokens;
  int slots;
  const char* word;          // in the retry line
  const char* firstLoad;     // "admob_ttl" parameter of the first success
  const char* failedEvent;   // analytics event of a failed load
  const char* refIdError;    // after the number
};

AdMob_Manager::KindTables AdMob_Manager::Tables(Kind kind) {
  switch (kind) {
    case Kind::Int:
      return {intIsReady, intIsLoading, intIsVisible, intWantedVisible, intFloorGroupAttemptedRetries, intSlotFloorId,
              totalIntFloors, intWantedFloorId, hasLoadedAnyInt, m_intToken, totalIntSlots, "interstitial",
              "first_int_load", "interstitial_ad_load_failed",
              " is an invalid interstitial ref id, increase the size of the interstitialId array to increase how "
              "many interstitials can be loaded at once."};
    case Kind::Banner:
      return {bannerIsReady, bannerIsLoading, bannerIsVisible, bannerWantedVisible, bannerFloorGroupAttemptedRetries,
              bannerSlotFloorId, totalBannerFloors, bannerWantedFloorId, hasLoadedAnyBanner, m_bannerToken,
              totalBannerSlots, "banner", "first_ban_load", "banner_ad_load_failed",
              " is an invalid banner ad ref id, increase the size of the bannerId array to increase how many banner "
              "ads can be loaded at once."};
    case Kind::Reward:
      return {rewardIsReady, rewardIsLoading, rewardIsVisible, rewardWantedVisible, rewardFloorGroupAttemptedRetries,
              rewardSlotFloorId, totalRewardFloors, rewardWantedFloorId, hasLoadedAnyReward, m_rewardToken,
              totalRewardSlots, "reward", "first_rw_load", "reward_ad_load_failed",
              " is an invalid reward ad ref id, increase the size of the rewardId array to increase how many reward "
              "ads can be loaded at once."};
    case Kind::RewardedInt:
      break;
  }
  return {rewardedIntIsReady, rewardedIntIsLoading, rewardedIntIsVisible, rewardedIntWantedVisible,
          rewardedIntFloorGroupAttemptedRetries, rewardedIntSlotFloorId, totalRewardedIntFloors,
          rewardedIntWantedFloorId, hasLoadedAnyRewardedInt, m_rewardedIntToken, totalRewardedIntSlots,
          "rewarded interstitial", "first_rwint_load", "reward_ad_load_failed",
          " is an invalid rewarded interstitial ad ref id, increase the size of the rewardedIntId array to increase "
          "how many rewarded interstitial ads can be loaded at once."};
}

// ----------------------------------------------------------------------------
// Platform data

const AdMob_Manager::PlatformAdData* AdMob_Manager::PlatformData::GetActive() const {
  using engine::RuntimePlatform;
  switch (engine::Application::platform()) {
    case RuntimePlatform::IPhonePlayer: return &IosAdData;
    case RuntimePlatform::Android:
      return CrossPlatformManager::GetActiveStore() == CrossPlatformManager::AppStore::GooglePlay
                 ? &AndroidAdData
                 : &ThirdPartyAndroidAdData;
    // The desktop program runs on Linux as the editor would: the Android ids serve it.
    case RuntimePlatform::LinuxPlayer:
    case RuntimePlatform::LinuxEditor:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::OSXEditor: return &AndroidAdData;
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::OSXPlayer: break;
  }
  engine::Log::Error(kTag, "Unknown runtime platform! We don't know which admob ids to use!");
  return nullptr;
}

const AdMob_Manager::PlatformAdData* AdMob_Manager::GetPlatformAdData() {
  if (m_cachedPlatformData) return &*m_cachedPlatformData;
  const PlatformAdData* active = platformAdData.GetActive();
  CrossPlatformManager* store = CrossPlatformManager::instance.get();
  if (store && store->hasInitialized() && active) m_cachedPlatformData = *active;
  return m_cachedPlatformData ? &*m_cachedPlatformData : active;
}

void AdMob_Manager::SizeTables(const PlatformAdData* data) {
  static const std::vector<AdFloorIDs> kNone;
  const auto& ints = data ? data->interstitialFloorData : kNone;
  const auto& banners = data ? data->bannerFloorData : kNone;
  const auto& rewards = data ? data->rewardFloorData : kNone;
  const auto& rewardedInts = data ? data->rewardedInterstitialFloorData : kNone;
  auto size = [](KindTables t, const std::vector<AdFloorIDs>& floorData, int& total, auto& ads) {
    total = static_cast<int>(floorData.size());
    for (SlotTable<bool>* f : {&t.ready, &t.loading, &t.visible, &t.wanted}) f->Resize(total);
    t.passes.Resize(total);
    t.slotFloor.Resize(total);
    t.floors.Resize(total);
    for (int s = 0; s < total; ++s) {
      t.floors[s] = static_cast<int>(floorData[s].floorId.size());
      // A slot whose group shrank starts again from its first id.
      if (t.slotFloor[s] >= t.floors[s]) t.slotFloor[s] = 0;
    }
    t.tokens.resize(total, 0);
    ads.resize(total);
  };
  size(Tables(Kind::Int), ints, totalIntSlots, m_adMobInterstitial);
  size(Tables(Kind::Banner), banners, totalBannerSlots, m_adMobBanner);
  size(Tables(Kind::Reward), rewards, totalRewardSlots, m_adMobRewardedAd);
  size(Tables(Kind::RewardedInt), rewardedInts, totalRewardedIntSlots, m_adMobRewardedInterstitialAd);
  m_intShowPending.Resize(totalIntSlots);
  m_rewardShowPending.Resize(totalRewardSlots);
  m_rewardClaimed.Resize(totalRewardSlots);
  m_rewardedIntShowPending.Resize(totalRewardedIntSlots);

  // The preload tables keep what was asked before; only new slots take the defaults.
  int before = preloadBannerType.size();
  preloadBannerType.Resize(totalBannerSlots, BannerSizeType::NONE);
  displayPreloadBannerImmediately.Resize(totalBannerSlots);
  preloadBannerPosition.Resize(totalBannerSlots, engine::AdPosition::Top);
  if (before == 0 && totalBannerSlots > 0) {
    preloadBannerType[0] = mainPreloadBannerType;
    displayPreloadBannerImmediately[0] = mainDisplayPreloadBannerImmediately;
    preloadBannerPosition[0] = mainPreloadBannerPosition;
  }
  bannerInMemorySize.Resize(totalBannerSlots);
  bannerInMemorySizeSet.Resize(totalBannerSlots);
  bannerInMemoryPosition.Resize(totalBannerSlots, engine::AdPosition::Top);
  bannerInMemoryPositionSet.Resize(totalBannerSlots);
  bannerInMemoryPositionXY.Resize(totalBannerSlots);
  bannerInMemoryUseXYPosition.Resize(totalBannerSlots);
}

// Store detection decides between the Google Play and third-party records: the tables follow
// the record it settles on.
void AdMob_Manager::OnStoreSettled() {
  const PlatformAdData* data = GetPlatformAdData();
  auto count = [data](const std::vector<AdFloorIDs> PlatformAdData::*field) {
    return data ? static_cast<int>((data->*field).size()) : 0;
  };
  if (count(&PlatformAdData::interstitialFloorData) != totalIntSlots ||
      count(&PlatformAdData::bannerFloorData) != totalBannerSlots ||
      count(&PlatformAdData::rewardFloorData) != totalRewardSlots ||
      count(&PlatformAdData::rewardedInterstitialFloorData) != totalRewardedIntSlots)
    engine::Log::Info(kTag, "the ad configuration changed with the store; the slot tables follow it");
  SizeTables(data);
}

// ----------------------------------------------------------------------------
// Start-up

void AdMob_Manager::Awake() {
  if (!instance) instance = this;
  engine::KeyValueStore& store = GameStore::Get();
  if (store.GetInt(kTestModeKey) == 1) debugLogging = enableTestMode = true;
  isGrantedPersonalisation = store.GetInt(kPersonalisationGrantedKey) == 1;
  isMatureUser = store.GetInt(kMatureUserKey) == 1;
  hasPurchasedAdRemoval = store.GetInt(kAdRemovalKey) == 1;
}

void AdMob_Manager::Start() {
  SizeTables(GetPlatformAdData());
  CrossPlatformManager::OnStoreInitializeFinished.Add(this, &AdMob_Manager::OnStoreSettled);
  int density = JarLoader::GetDensity();
  if (density <= 0) {
    engine::Log::Error(kTag, "DPI checks failed! Falling back to default!");
    scrDPI = 160.0f;
  } else {
    scrDPI = static_cast<float>(density);
  }
  // A second manager would send every request twice: only the published one talks to the service.
  if (instance.get() != this) {
    engine::Log::Warning(kTag, "a second ad manager stays idle; the first one serves the ads");
    return;
  }
  InitializeAdMob();
}

void AdMob_Manager::OnDestroy() {
  CrossPlatformManager::OnStoreInitializeFinished.Remove(this, &AdMob_Manager::OnStoreSettled);
  OnInitializationComplete.Remove(this, &AdMob_Manager::OnInitializationFinished);
  OnInterstitialAdClosed.Remove(this, &AdMob_Manager::HideInterstitialLoadingScreen);
  if (instance.get() == this) instance = nullptr;
}

void AdMob_Manager::InitializeAdMob() {
  if (!enableAdMob) {
    engine::Log::Info(kTag, "AdMob is not enabled, no adverts will be triggered!");
    return;
  }
  if (m_initializeStarted) return;
  const PlatformAdData* data = GetPlatformAdData();
  DebugLog("App ID: " + (data ? data->appId : std::string()));
  DebugLog("Child Directed Treatment: " + Flag(data && data->tagForChildDirectedTreatment));
  DebugLog("Ad Removal Purchased: " + Flag(hasPurchasedAdRemoval));
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!hub) {
    engine::Log::Warning(kTag, "no ads service; no adverts will be triggered");
    return;
  }
  m_initializeStarted = true;
  OnInitializationComplete.Add(this, &AdMob_Manager::OnInitializationFinished);
  engine::AdsService& ads = hub->Ads();
  ads.SetiOSAppPauseOnBackground(true);
  engine::RequestConfiguration configuration;
  if (enableTestMode) {
    configuration.testDeviceIds.push_back("SIMULATOR");
    if (data) configuration.testDeviceIds.insert(configuration.testDeviceIds.end(), data->testDeviceIds.begin(),
                                                 data->testDeviceIds.end());
  }
  configuration.tagForChildDirectedTreatment = data && data->tagForChildDirectedTreatment;
  ads.SetRequestConfiguration(configuration);
  engine::MainThreadDispatcher* main = &hub->Dispatcher();
  // The event is raised on the main thread: its subscribers are plain main-thread callbacks.
  ads.Initialize([main](std::shared_ptr<const engine::InitializationStatus> status) {
    main->Enqueue([status] { OnInitializationComplete.Invoke(status); });
  });
}

void AdMob_Manager::OnInitializationFinished(std::shared_ptr<const engine::InitializationStatus> status) {
  if (!enableAdMob || m_isAdMobInitialized) return;
  LogTtl("init_partial", SecondsSinceStart());
  StartRoutine(DelayedInitializationComplete(std::move(status)));
}

engine::Routine AdMob_Manager::DelayedInitializationComplete(std::shared_ptr<const engine::InitializationStatus> status) {
  DebugLog("AdMob Initialization Complete!");
  if (status) {
    for (const engine::AdapterStatus& first : status->AdapterStatusMap()) {
      DebugLog("=======================================");
      DebugLog(first.name + " - " + first.description);
      int frames = 0;
      auto notReady = [&] {
        std::optional<engine::AdapterStatus> now = status->FindAdapter(first.name);
        return now && now->initializationState == engine::AdapterState::NotReady;
      };
      while (notReady() && frames < kAdapterFrames) {
        co_await engine::Wait::NextFrame();
        ++frames;
      }
      if (notReady()) {
        engine::Log::Error(kTag, "Waited " + std::to_string(frames) + " frames but " + first.name +
                                     " never became ready..");
      } else {
        DebugLog("Waited " + std::to_string(frames) + " frames until " + first.name + " was ready!");
      }
      DebugLog("=======================================");
    }
  }
  co_await engine::Wait::NextFrame();

  m_isAdMobInitialized = true;
  LogTtl("init_full", SecondsSinceStart());
  OnAdMobReady.Invoke();
  PreloadRewardAd();
  PreloadRewardedInterstitialAd();
  if (!hasPurchasedAdRemoval) {
    if (!bannerIsLoading[activeBannerRefId]) RunBannerPreload();
    for (int s = 0; s < totalIntSlots; ++s) LoadInterstitialAd(false, true, s);
  }
}

// ----------------------------------------------------------------------------
// Shared helpers

bool AdMob_Manager::CheckRefId(Kind kind, int refId) const {
  KindTables t = const_cast<AdMob_Manager*>(this)->Tables(kind);
  if (refId >= 0 && refId < t.slots) return true;
  engine::Log::Error(kTag, std::to_string(refId) + t.refIdError);
  return false;
}

std::string AdMob_Manager::UnitId(Kind kind, int refId) {
  const PlatformAdData* data = GetPlatformAdData();
  if (!data) return {};
  const std::vector<AdFloorIDs>* groups = nullptr;
  switch (kind) {
    case Kind::Int: groups = &data->interstitialFloorData; break;
    case Kind::Banner: groups = &data->bannerFloorData; break;
    case Kind::Reward: groups = &data->rewardFloorData; break;
    case Kind::RewardedInt: groups = &data->rewardedInterstitialFloorData; break;
  }
  if (refId < 0 || refId >= static_cast<int>(groups->size())) return {};
  const std::vector<std::string>& ids = (*groups)[refId].floorId;
  int floor = Tables(kind).slotFloor[refId];
  return floor >= 0 && floor < static_cast<int>(ids.size()) ? ids[floor] : std::string();
}

bool AdMob_Manager::Queue(std::function<void()> action) {
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!hub) {
    engine::Log::Warning(kTag, "no ads service; the call is dropped");
    return false;
  }
  engine::Ref<AdMob_Manager> self(this);
  hub->Dispatcher().Enqueue([self, action = std::move(action)] {
    if (self) action();
  });
  return true;
}

void AdMob_Manager::DebugLog(const std::string& line) const {
  if (debugLogging) engine::Log::Info(kTag, kDebug + line);
}

bool AdMob_Manager::FullScreenGatesOpen(Kind kind) const {
  if (!enableAdMob || !m_isAdMobInitialized) return false;
  if (kind == Kind::Int) return !hasPurchasedAdRemoval;
  return true;
}

float AdMob_Manager::PxToDp(float px) const { return px * 160.0f / (scrDPI > 0 ? scrDPI : 160.0f); }

float AdMob_Manager::PxToPt(float px) { return px * GetPixelToPointFactor(); }

float AdMob_Manager::GetPixelToPointFactor() {
  if (m_pixelToPointFactor > 0) return m_pixelToPointFactor;
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  const PlatformAdData* data = GetPlatformAdData();
  if (hub && data && !data->bannerFloorData.empty() && !data->bannerFloorData[0].floorId.empty()) {
    engine::AdSize standard = engine::AdSize::Banner();
    auto view = hub->Ads().CreateBannerView(data->bannerFloorData[0].floorId[0], standard, 0, 0);
    float widthPx = view ? view->GetWidthInPixels() : 0.0f;
    if (view) view->Destroy();
    if (widthPx > 0) return m_pixelToPointFactor = static_cast<float>(standard.width) / widthPx;
  }
  // Without a measuring view the density gives the same factor.
  return 160.0f / (scrDPI > 0 ? scrDPI : 160.0f);
}

// ----------------------------------------------------------------------------
// Stored flags

void AdMob_Manager::SetPersonalisationGranted(bool granted) {
  GameStore::Get().SetInt(kPersonalisationGrantedKey, granted ? 1 : 0);
  isGrantedPersonalisation = granted;
}

void AdMob_Manager::SetAdRemovalPurchased(bool purchased) {
  engine::KeyValueStore& store = GameStore::Get();
  store.SetInt(kAdRemovalKey, purchased ? 1 : 0);
  hasPurchasedAdRemoval = purchased;
  store.Save();
  if (FirebaseManager::DebugMode())
    engine::Log::Info(kTag, std::string(kDebug) + "Ad removal purchase state set to: " + Flag(purchased));
}

void AdMob_Manager::SetMatureUser(bool mature) {
  GameStore::Get().SetInt(kMatureUserKey, mature ? 1 : 0);
  isMatureUser = mature;
}

// ----------------------------------------------------------------------------
// Requests and the inspector

engine::AdRequest AdMob_Manager::GenerateAdRequest() {
  engine::AdRequest request;
  const bool granted = isGrantedPersonalisation;
  request.extras["npa"] = granted ? "0" : "1";
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (hub && !engine::Application::isEditor()) {
    engine::AdsService& ads = hub->Ads();
    ads.SetMediationConsent("Chartboost", "gdpr", granted ? "Behavioral" : "NonBehavioral");
    FirebaseManager* firebase = FirebaseManager::instance.get();
    ads.SetMediationConsent("AdColony", "user_id", firebase ? firebase->persistantUserId() : std::string());
    ads.SetMediationConsent("AdColony", "test_mode", enableTestMode ? "true" : "false");
    ads.SetMediationConsent("AdColony", "gdpr_required", "true");
    ads.SetMediationConsent("AdColony", "gdpr_consent_string", granted ? "1" : "0");
    ads.SetMediationConsent("MetaData", "gdpr.consent", granted ? "true" : "false");
    ads.SetMediationConsent("InMobi", "gdpr_consent_available", granted ? "true" : "false");
    ads.SetMediationConsent("InMobi", "gdpr", "1");
  }
  return request;
}

void AdMob_Manager::OpenAdInspector() {
  if (!m_isAdMobInitialized) return;
  engine::KeyValueStore& store = GameStore::Get();
  if (store.GetInt(kTestModeKey) == 0) {
    store.SetInt(kTestModeKey, 1);
    JarLoader::DisplayToastMessage("AdMob test mode enabled, restart app to use ad inspector");
    return;
  }
  debugLogging = enableTestMode = true;
  Queue([] {
    engine::ServiceHub* hub = engine::ServiceHub::Current();
    if (!hub) return;
    engine::MainThreadDispatcher* main = &hub->Dispatcher();
    hub->Ads().OpenAdInspector([main](std::optional<engine::AdError> error) {
      main->Enqueue([error] {
        if (!error) {
          engine::Log::Info(kTag, "Ad inspector opened successfully!");
          return;
        }
        engine::Log::Error(kTag, "Failed to open ad inspector! (" + error->message + ")");
        JarLoader::DisplayToastMessage("Failed to open ad inspector - " + error->message);
      });
    });
  });
}

// ----------------------------------------------------------------------------
// Full-screen kinds: the shared load pattern

void AdMob_Manager::LoadFullScreen(Kind kind, bool displayImmediately, int refId, bool forcedInternalCall) {
  if (!FullScreenGatesOpen(kind) || !CheckRefId(kind, refId)) return;
  KindTables t = Tables(kind);
  if (t.loading[refId] || t.ready[refId] || t.visible[refId]) {
    if (kind == Kind::Reward) DebugLog("Reward ad already pending/ready!");
    if (forcedInternalCall) {
      // Joining a load that is already out: it shows when it arrives.
      if (displayImmediately) t.wanted[refId] = true;
      return;
    }
    if (displayImmediately) ShowFullScreenKind(kind, refId);
    return;
  }
  if (kind == Kind::Reward) DebugLog("Reward ad loading!");
  t.loading[refId] = true;
  t.wanted[refId] = displayImmediately;
  if (!Queue([this, kind, refId] { SendFullScreenLoad(kind, refId); })) t.loading[refId] = false;
}

void AdMob_Manager::SendFullScreenLoad(Kind kind, int refId) {
  KindTables t = Tables(kind);
  if (refId < 0 || refId >= static_cast<int>(t.tokens.size())) {
    engine::Log::Error(kTag, std::to_string(refId) + t.refIdError);
    return;
  }
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!hub) return;
  DestroyFullScreen(kind, refId, false);
  std::uint64_t token = t.tokens[refId] = m_nextToken++;
  std::string unit = UnitId(kind, refId);
  engine::AdRequest request = GenerateAdRequest();
  engine::Ref<AdMob_Manager> self(this);
  engine::MainThreadDispatcher* main = &hub->Dispatcher();
  auto done = [self, main, kind, refId, token](std::shared_ptr<engine::FullScreenAd> ad,
                                               std::optional<engine::AdError> error) {
    main->Enqueue([self, kind, refId, token, ad, error] {
      if (AdMob_Manager* m = self.get()) m->OnFullScreenLoaded(kind, refId, token, ad, error);
    });
  };
  engine::AdsService& ads = hub->Ads();
  switch (kind) {
    case Kind::Int: ads.LoadInterstitialAd(unit, request, done); break;
    case Kind::Reward: ads.LoadRewardedAd(unit, request, done); break;
    case Kind::RewardedInt: ads.LoadRewardedInterstitialAd(unit, request, done); break;
    case Kind::Banner: break;
  }
}

void AdMob_Manager::OnFullScreenLoaded(Kind kind, int refId, std::uint64_t token,
                                       std::shared_ptr<engine::FullScreenAd> ad, std::optional<engine::AdError> error) {
  KindTables t = Tables(kind);
  if (!m_isAdMobInitialized || refId >= static_cast<int>(t.tokens.size()) || t.tokens[refId] != token) {
    if (ad) ad->Destroy();
    return;
  }
  if (!ad || error) {
    LoadFailed(kind, refId, error.value_or(engine::AdError{0, "No ad.", "", std::nullopt}));
    return;
  }
  auto& slotAds = kind == Kind::Int ? m_adMobInterstitial : kind == Kind::Reward ? m_adMobRewardedAd
                                                                                  : m_adMobRewardedInterstitialAd;
  slotAds[refId] = ad;
  if (!t.hasLoadedAny) {
    t.hasLoadedAny = true;
    LogTtl(t.firstLoad, SecondsSinceStart());
  }
  t.ready[refId] = true;
  t.loading[refId] = false;
  t.passes[refId] = 0;
  t.slotFloor[refId] = 0;
  t.wantedFloorId = 0;
  AttachFullScreenHandlers(kind, refId, token, *ad);
  switch (kind) {
    case Kind::Int: OnInterstitialAdReady.Invoke(); break;
    case Kind::Reward: OnRewardAdReady.Invoke(); break;
    case Kind::RewardedInt: OnRewardedInterstitialAdReady.Invoke(); break;
    case Kind::Banner: break;
  }
  if (t.wanted[refId]) ShowFullScreenKind(kind, refId);
}

void AdMob_Manager::AttachFullScreenHandlers(Kind kind, int refId, std::uint64_t token, engine::FullScreenAd& ad) {
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!hub) return;
  engine::Ref<AdMob_Manager> self(this);
  engine::MainThreadDispatcher* main = &hub->Dispatcher();
  // Answers of an ad that a newer request replaced are dropped.
  auto post = [self, main, kind, refId, token](std::function<void(AdMob_Manager&)> step) {
    main->Enqueue([self, kind, refId, token, step = std::move(step)] {
      AdMob_Manager* m = self.get();
      if (!m || !m->m_isAdMobInitialized) return;
      KindTables t = m->Tables(kind);
      if (refId < static_cast<int>(t.tokens.size()) && t.tokens[refId] == token) step(*m);
    });
  };
  ad.SetOnOpened([post, kind, refId] { post([kind, refId](AdMob_Manager& m) { m.OnFullScreenOpened(kind, refId); }); });
  ad.SetOnClosed([post, kind, refId] { post([kind, refId](AdMob_Manager& m) { m.OnFullScreenDismissed(kind, refId); }); });
  // The rewarded interstitial's failure to show has no service notification of its own.
  if (kind != Kind::RewardedInt) {
    ad.SetOnFailedToShow([post, kind, refId](const engine::AdError& error) {
      post([kind, refId, error](AdMob_Manager& m) { m.OnFullScreenFailedToShow(kind, refId, error); });
    });
  }
}

void AdMob_Manager::LoadFailed(Kind kind, int refId, const engine::AdError& error) {
  KindTables t = Tables(kind);
  t.ready[refId] = false;
  t.loading[refId] = false;
  switch (kind) {
    case Kind::Int: OnInterstitialAdFailedToLoad.Invoke(error); break;
    case Kind::Banner: OnBannerAdFailedToLoad.Invoke(error); break;
    case Kind::Reward: OnRewardAdFailedToLoad.Invoke(error); break;
    case Kind::RewardedInt: OnRewardedInterstitialAdFailedToLoad.Invoke(error); break;
  }
  FirebaseAnalyticsManager::LogEvent(
      t.failedEvent, std::vector<engine::AnalyticsParameter>{{"error", static_cast<std::int64_t>(error.code)}});
  DebugLog(error.message);
  DebugLog(error.ToString());
  if (error.responseInfo) DebugLog(*error.responseInfo);
  // A reward screen waiting on this slot gets its answer now rather than at some later retry.
  if (kind == Kind::Reward && t.wanted[refId]) {
    t.wanted[refId] = false;
    OnRewardAdFailedToShow.Invoke();
  }
  AttemptRetry(kind, refId);
}

void AdMob_Manager::ShowFullScreenKind(Kind kind, int refId) {
  switch (kind) {
    case Kind::Int: ShowInterstitialAd(true, refId); break;
    case Kind::Reward: ShowRewardAd(refId); break;
    case Kind::RewardedInt: ShowRewardedInterstitialAd(refId); break;
    case Kind::Banner: break;
  }
}

void AdMob_Manager::QueueFullScreenShow(Kind kind, int refId) {
  SlotTable<bool>& pending = kind == Kind::Int ? m_intShowPending : kind == Kind::Reward ? m_rewardShowPending
                                                                                          : m_rewardedIntShowPending;
  // One show per loaded ad: a second call while the first is on its way joins it.
  if (pending[refId]) return;
  pending[refId] = true;
  if (kind == Kind::Reward) m_rewardClaimed[refId] = false;
  std::uint64_t token = Tables(kind).tokens[refId];
  Queue([this, kind, refId, token] {
    KindTables t = Tables(kind);
    if (refId >= static_cast<int>(t.tokens.size()) || t.tokens[refId] != token) return;
    auto& slotAds = kind == Kind::Int ? m_adMobInterstitial : kind == Kind::Reward ? m_adMobRewardedAd
                                                                                    : m_adMobRewardedInterstitialAd;
    std::shared_ptr<engine::FullScreenAd> ad = slotAds[refId];
    if (!ad) return;
    if (kind == Kind::Int) {
      ad->Show();
      return;
    }
    engine::ServiceHub* hub = engine::ServiceHub::Current();
    if (!hub) return;
    engine::Ref<AdMob_Manager> self(this);
    engine::MainThreadDispatcher* main = &hub->Dispatcher();
    ad->Show([self, main, kind, refId, token](std::optional<engine::AdReward> reward) {
      main->Enqueue([self, kind, refId, token, reward] {
        AdMob_Manager* m = self.get();
        if (!m || !m->m_isAdMobInitialized) return;
        KindTables t = m->Tables(kind);
        if (refId < static_cast<int>(t.tokens.size()) && t.tokens[refId] == token) m->OnRewardCallback(kind, refId, reward);
      });
    });
  });
}

void AdMob_Manager::OnFullScreenOpened(Kind kind, int refId) {
  KindTables t = Tables(kind);
  t.visible[refId] = true;
  switch (kind) {
    case Kind::Int: OnInterstitialAdShown.Invoke(); break;
    case Kind::Reward: OnRewardAdShown.Invoke(); break;
    case Kind::RewardedInt: OnRewardedInterstitialAdShown.Invoke(); break;
    case Kind::Banner: break;
  }
}

void AdMob_Manager::OnFullScreenDismissed(Kind kind, int refId) {
  KindTables t = Tables(kind);
  t.ready[refId] = false;
  t.visible[refId] = false;
  switch (kind) {
    case Kind::Int:
      m_intShowPending[refId] = false;
      OnInterstitialAdClosed.Invoke();
      if (m_bannerOwedOnIntClose) {
        m_bannerOwedOnIntClose = false;
        ShowBannerAd(activeBannerRefId, false);
      }
      LoadInterstitialAd(false, true, refId);
      break;
    case Kind::Reward:
      t.loading[refId] = false;
      m_rewardShowPending[refId] = false;
      OnRewardAdClosed.Invoke();
      StartRoutine(ReloadAfterDismissal(kind, refId));
      break;
    case Kind::RewardedInt:
      t.loading[refId] = false;
      m_rewardedIntShowPending[refId] = false;
      OnRewardedInterstitialAdClosed.Invoke();
      StartRoutine(ReloadAfterDismissal(kind, refId));
      break;
    case Kind::Banner: break;
  }
}

void AdMob_Manager::OnFullScreenFailedToShow(Kind kind, int refId, const engine::AdError& error) {
  DebugLog("Failed to show " + std::string(Tables(kind).word) + " ad: " + error.ToString());
  if (kind == Kind::Reward) {
    EndRewardShowWithoutReward(refId);
    return;
  }
  // An interstitial that cannot show is spent: the slot loads a fresh one, hidden.
  KindTables t = Tables(kind);
  t.ready[refId] = false;
  t.visible[refId] = false;
  m_intShowPending[refId] = false;
  LoadInterstitialAd(false, true, refId);
}

void AdMob_Manager::OnRewardCallback(Kind kind, int refId, std::optional<engine::AdReward> reward) {
  if (kind == Kind::RewardedInt) {
    OnRewardedInterstitialAdRewarded.Invoke(reward.value_or(engine::AdReward{}));
    return;
  }
  if (!reward) {
    EndRewardShowWithoutReward(refId);
    return;
  }
  // The service may repeat the callback; the reward is paid once per show.
  if (m_rewardClaimed[refId]) return;
  m_rewardClaimed[refId] = true;
  OnRewardAdRewarded.Invoke(*reward);
}

void AdMob_Manager::EndRewardShowWithoutReward(int refId) {
  if (m_rewardClaimed[refId]) return;  // already answered for this show
  m_rewardClaimed[refId] = true;
  rewardIsReady[refId] = false;
  rewardIsLoading[refId] = false;
  rewardIsVisible[refId] = false;
  rewardWantedVisible[refId] = false;
  m_rewardShowPending[refId] = false;
  OnRewardAdFailedToShow.Invoke();
  AttemptRetry(Kind::Reward, refId);
}

void AdMob_Manager::DestroyFullScreen(Kind kind, int refId, bool queued) {
  auto& slotAds = kind == Kind::Int ? m_adMobInterstitial : kind == Kind::Reward ? m_adMobRewardedAd
                                                                                  : m_adMobRewardedInterstitialAd;
  if (refId < 0 || refId >= static_cast<int>(slotAds.size()) || !slotAds[refId]) return;
  std::shared_ptr<engine::FullScreenAd> ad = std::move(slotAds[refId]);
  slotAds[refId].reset();
  if (queued) {
    Queue([ad] { ad->Destroy(); });
  } else {
    ad->Destroy();
  }
}

engine::Routine AdMob_Manager::ReloadAfterDismissal(Kind kind, int refId) {
  co_await engine::Wait::Realtime(static_cast<float>(kRewardReloadSeconds));
  if (kind == Kind::Reward) LoadRewardAd(false, refId, true);
  else LoadRewardedInterstitialAd(false, refId, true);
}

// ----------------------------------------------------------------------------
// Interstitials

void AdMob_Manager::LoadInterstitialAd(bool displayImmediately, bool useWaitScreen) {
  if (!FullScreenGatesOpen(Kind::Int)) return;
  if (displayImmediately) {
    LoadInterstitialAd(true, useWaitScreen, 0);
    return;
  }
  for (int s = 0; s < totalIntSlots; ++s) LoadInterstitialAd(false, true, s);
}

void AdMob_Manager::LoadInterstitialAd(bool displayImmediately, bool useWaitScreen, int interstitialRefId) {
  LoadInterstitialAd(displayImmediately, useWaitScreen, interstitialRefId, false);
}

void AdMob_Manager::LoadInterstitialAd(bool displayImmediately, bool useWaitScreen, int interstitialRefId,
                                       bool forcedInternalCall) {
  if (!FullScreenGatesOpen(Kind::Int) || !CheckRefId(Kind::Int, interstitialRefId)) return;
  KindTables t = Tables(Kind::Int);
  const int s = interstitialRefId;
  if ((t.loading[s] || t.ready[s] || t.visible[s]) && !forcedInternalCall && displayImmediately) {
    ShowInterstitialAd(useWaitScreen, s);
    return;
  }
  LoadFullScreen(Kind::Int, displayImmediately, s, forcedInternalCall);
}

void AdMob_Manager::ShowInterstitialAd(bool useWaitScreen, int interstitialRefId) {
  if (!FullScreenGatesOpen(Kind::Int) || !CheckRefId(Kind::Int, interstitialRefId)) return;
  const int s = interstitialRefId;
  intWantedVisible[s] = true;
  if (intIsVisible[s]) return;
  if (!intIsReady[s]) {
    LoadInterstitialAd(true, useWaitScreen, s, true);
    return;
  }
  if (m_isIntLoadingScreenActive || m_intShowPending[s]) return;  // this ad is already on its way
  if (useWaitScreen && useInterstitialWaitScreen) {
    if (interstitialWaitScreen) {
      StartRoutine(InterstitialWaitScreen(s));
      return;
    }
    engine::Log::Error(kTag, "The interstitial wait screen is enabled but no wait screen object is set; the "
                             "interstitial will not be delayed!");
  }
  QueueFullScreenShow(Kind::Int, s);
}

engine::Routine AdMob_Manager::InterstitialWaitScreen(int refId) {
  if (!enableAdMob || !m_isAdMobInitialized || hasPurchasedAdRemoval) co_return;
  m_isIntLoadingScreenActive = true;  // from here on no second sequence starts
  HideBannerAd(true);
  co_await engine::Wait::NextFrame();

  if (engine::SceneObject* screen = interstitialWaitScreen.get()) screen->SetActive(true);
  co_await engine::Wait::Realtime(interstitialWaitTime);

  OnInterstitialAdClosed.Add(this, &AdMob_Manager::HideInterstitialLoadingScreen);
  QueueFullScreenShow(Kind::Int, refId);
  float waited = 0;
  while (m_isIntLoadingScreenActive) {
    if (waited >= kWatchdogSeconds) {
      if (intIsVisible[refId]) {
        // The ad is on screen but silent: the cover goes, the banner stays away until it closes.
        m_bannerOwedOnIntClose = true;
        OnInterstitialAdClosed.Remove(this, &AdMob_Manager::HideInterstitialLoadingScreen);
        if (engine::SceneObject* screen = interstitialWaitScreen.get()) screen->SetActive(false);
        m_isIntLoadingScreenActive = false;
      } else {
        CancelInterstitialAd(refId);
        m_intShowPending[refId] = false;  // a later show asks the service again
        HideInterstitialLoadingScreen();
      }
      co_return;
    }
    waited += engine::Time::unscaledDeltaTime();
    co_await engine::Wait::NextFrame();
  }
}

void AdMob_Manager::HideInterstitialLoadingScreen() {
  OnInterstitialAdClosed.Remove(this, &AdMob_Manager::HideInterstitialLoadingScreen);
  if (engine::SceneObject* screen = interstitialWaitScreen.get()) screen->SetActive(false);
  ShowBannerAd(activeBannerRefId, false);
  m_isIntLoadingScreenActive = false;
}

void AdMob_Manager::CancelInterstitialAd() {
  DebugLog("Got request to cancel interstitial..");
  intWantedVisible.Fill(false);
}

void AdMob_Manager::CancelInterstitialAd(int interstitialRefId) {
  DebugLog("Got request to cancel interstitial..");
  if (intWantedVisible.InRange(interstitialRefId)) intWantedVisible[interstitialRefId] = false;
}

void AdMob_Manager::DestroyInterstitialAd() {
  for (int s = 0; s < totalIntSlots; ++s) DestroyInterstitialAd(s);
}

void AdMob_Manager::DestroyInterstitialAd(int interstitialRefId) {
  if (!m_isAdMobInitialized || !CheckRefId(Kind::Int, interstitialRefId)) return;
  const int s = interstitialRefId;
  intIsReady[s] = intIsLoading[s] = intIsVisible[s] = intWantedVisible[s] = false;
  m_intShowPending[s] = false;
  m_intToken[s] = 0;  // answers still on their way are dropped
  DestroyFullScreen(Kind::Int, s, true);
}

// ----------------------------------------------------------------------------
// Rewarded ads

void AdMob_Manager::ShowRewardAd(int rewardRefId) {
  DebugLog("ShowRewardAd()");
  // A reward screen subscribed before this call: every way out answers it, so it never hangs.
  auto refuse = [this](const char* why) {
    engine::Log::Warning(kTag, std::string("rewarded ad not shown: ") + why);
    if (!Queue([] { OnRewardAdFailedToShow.Invoke(); })) OnRewardAdFailedToShow.Invoke();
  };
  if (!enableAdMob) return refuse("ads are not enabled");
  if (!m_isAdMobInitialized) return refuse("the ads service is not ready");
  if (totalRewardSlots == 0) return refuse("there are no rewarded slots");
  if (!CheckRefId(Kind::Reward, rewardRefId)) return refuse("bad slot");
  const int s = rewardRefId;
  if (!rewardIsReady[s] && !rewardIsLoading[s] && UnitId(Kind::Reward, s).empty())
    return refuse("the slot has no ad unit id");
  rewardWantedVisible[s] = true;
  if (rewardIsVisible[s]) return;
  if (!rewardIsReady[s]) {
    LoadRewardAd(true, s, true);
    return;
  }
  if (m_adMobRewardedAd[s]) QueueFullScreenShow(Kind::Reward, s);
}

void AdMob_Manager::LoadRewardAd(bool displayImmediately) {
  if (!FullScreenGatesOpen(Kind::Reward) || totalRewardSlots == 0) return;
  if (displayImmediately) {
    LoadRewardAd(true, 0);
    return;
  }
  PreloadRewardAd();
}

void AdMob_Manager::LoadRewardAd(bool displayImmediately, int rewardRefId) {
  LoadRewardAd(displayImmediately, rewardRefId, false);
}

void AdMob_Manager::LoadRewardAd(bool displayImmediately, int rewardRefId, bool forcedInternalCall) {
  if (!FullScreenGatesOpen(Kind::Reward) || totalRewardSlots == 0) return;
  DebugLog("LoadRewardAd(" + Flag(displayImmediately) + ")");
  if (!CheckRefId(Kind::Reward, rewardRefId)) return;
  // An empty unit id is never requested (ShowRewardAd answers its caller for it).
  if (UnitId(Kind::Reward, rewardRefId).empty()) return;
  LoadFullScreen(Kind::Reward, displayImmediately, rewardRefId, forcedInternalCall);
}

void AdMob_Manager::PreloadRewardAd() {
  for (int s = 0; s < totalRewardSlots; ++s) LoadRewardAd(false, s);
}

void AdMob_Manager::DestroyRewardAd() {
  for (int s = 0; s < totalRewardSlots; ++s) DestroyRewardAd(s);
}

void AdMob_Manager::DestroyRewardAd(int rewardRefId) {
  if (!CheckRefId(Kind::Reward, rewardRefId)) return;
  const int s = rewardRefId;
  rewardIsReady[s] = rewardIsLoading[s] = rewardIsVisible[s] = rewardWantedVisible[s] = false;
  m_rewardShowPending[s] = false;
  m_rewardToken[s] = 0;
  DestroyFullScreen(Kind::Reward, s, false);
}

// ----------------------------------------------------------------------------
// Rewarded interstitials

void AdMob_Manager::ShowRewardedInterstitialAd(int rewardedIntRefId) {
  if (!FullScreenGatesOpen(Kind::RewardedInt) || totalRewardedIntSlots == 0) return;
  if (!CheckRefId(Kind::RewardedInt, rewardedIntRefId)) return;
  const int s = rewardedIntRefId;
  rewardedIntWantedVisible[s] = true;
  if (rewardedIntIsVisible[s]) return;
  if (!rewardedIntIsReady[s]) {
    LoadRewardedInterstitialAd(true, s, true);
    return;
  }
  if (m_adMobRewardedInterstitialAd[s]) QueueFullScreenShow(Kind::RewardedInt, s);
}

void AdMob_Manager::LoadRewardedInterstitialAd(bool displayImmediately, int rewardedIntRefId) {
  LoadRewardedInterstitialAd(displayImmediately, rewardedIntRefId, false);
}

void AdMob_Manager::LoadRewardedInterstitialAd(bool displayImmediately, int rewardedIntRefId, bool forcedInternalCall) {
  if (!FullScreenGatesOpen(Kind::RewardedInt) || totalRewardedIntSlots == 0) return;
  if (!CheckRefId(Kind::RewardedInt, rewardedIntRefId)) return;
  if (forcedInternalCall && UnitId(Kind::RewardedInt, rewardedIntRefId).empty()) return;
  LoadFullScreen(Kind::RewardedInt, displayImmediately, rewardedIntRefId, forcedInternalCall);
}

void AdMob_Manager::PreloadRewardedInterstitialAd() {
  for (int s = 0; s < totalRewardedIntSlots; ++s) LoadRewardedInterstitialAd(false, s);
}

void AdMob_Manager::DestroyRewardedInterstitialAd() {
  for (int s = 0; s < totalRewardedIntSlots; ++s) DestroyRewardedInterstitialAd(s);
}

void AdMob_Manager::DestroyRewardedInterstitialAd(int rewardedIntRefId) {
  if (!CheckRefId(Kind::RewardedInt, rewardedIntRefId)) return;
  const int s = rewardedIntRefId;
  rewardedIntIsReady[s] = rewardedIntIsLoading[s] = rewardedIntIsVisible[s] = rewardedIntWantedVisible[s] = false;
  m_rewardedIntShowPending[s] = false;
  m_rewardedIntToken[s] = 0;
  DestroyFullScreen(Kind::RewardedInt, s, true);
}

void AdMob_Manager::RewardedInterstitialAdFailedToShow(const engine::AdError& error, int rewardedIntRefId) {
  if (!CheckRefId(Kind::RewardedInt, rewardedIntRefId)) return;
  rewardedIntIsReady[rewardedIntRefId] = false;
  rewardedIntIsLoading[rewardedIntRefId] = false;
  m_rewardedIntShowPending[rewardedIntRefId] = false;
  OnRewardedInterstitialAdFailedToShow.Invoke(error);
  FirebaseAnalyticsManager::LogEvent(
      "reward_ad_show_failed", std::vector<engine::AnalyticsParameter>{{"error", static_cast<std::int64_t>(error.code)}});
  AttemptRetry(Kind::RewardedInt, rewardedIntRefId);
}

// ----------------------------------------------------------------------------
// Retries

void AdMob_Manager::AttemptInterstitialAdRetry(int interstitialRefId) { AttemptRetry(Kind::Int, interstitialRefId); }
void AdMob_Manager::AttemptBannerAdRetry(int bannerRefId) { AttemptRetry(Kind::Banner, bannerRefId); }
void AdMob_Manager::AttemptRewardAdRetry(int rewardRefId) { AttemptRetry(Kind::Reward, rewardRefId); }
void AdMob_Manager::AttemptRewardedInterstitialAdRetry(int rewardedIntRefId) {
  AttemptRetry(Kind::RewardedInt, rewardedIntRefId);
}

void AdMob_Manager::AttemptRetry(Kind kind, int refId) {
  if (!CheckRefId(kind, refId)) return;
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!hub || !hub->Network().IsReachable()) return;
  if (Tables(kind).passes[refId] >= maxAutomaticAdLoadRetries) return;
  StartRoutine(RetryAdLoad(kind, refId));
}

engine::Routine AdMob_Manager::RetryAdLoad(Kind kind, int refId) {
  auto stopped = [this, kind] {
    if (!enableAdMob || !m_isAdMobInitialized) return true;
    return (kind == Kind::Int || kind == Kind::Banner) && hasPurchasedAdRemoval;
  };
  if (stopped()) co_return;
  {
    KindTables t = Tables(kind);
    float seconds = timeBetweenAdLoadRetry * static_cast<float>(t.passes[refId]);
    if (seconds > 0) {
      DebugLog("Waiting " + engine::FormatRoundTrip(seconds) + " seconds to retry " + t.word + " ad loading..");
      co_await engine::Wait::Realtime(seconds);
    }
  }
  if (stopped()) co_return;
  KindTables t = Tables(kind);
  if (!t.passes.InRange(refId)) co_return;  // the tables shrank meanwhile
  // Only this slot moves on; the kind's shared index mirrors the slot that moved last.
  int floor = t.slotFloor[refId] + 1;
  if (floor >= t.floors[refId]) {
    ++t.passes[refId];
    floor = 0;
  }
  t.slotFloor[refId] = floor;
  t.wantedFloorId = floor;
  const bool wanted = t.wanted[refId];
  Queue([this, kind, refId, wanted] {
    switch (kind) {
      case Kind::Int: LoadInterstitialAd(wanted, true, refId); break;
      case Kind::Reward: LoadRewardAd(wanted, refId); break;
      case Kind::RewardedInt: LoadRewardedInterstitialAd(wanted, refId); break;
      case Kind::Banner:
        if (bannerInMemorySizeSet[refId] && (bannerInMemoryPositionSet[refId] || bannerInMemoryUseXYPosition[refId]))
          LoadBannerAd(wanted, true, refId);
        break;
    }
  });
}

// ----------------------------------------------------------------------------
// Banners

bool AdMob_Manager::IsStandardBannerSize(engine::AdSize size) {
  return size == engine::AdSize::Banner() || size == engine::AdSize::Leaderboard() ||
         size == engine::AdSize::MediumRectangle() || size == engine::AdSize::SmartBanner() ||
         size == engine::AdSize::IABBanner();
}

void AdMob_Manager::SetActiveBannerRefId(int bannerRefId) {
  for (int s = 0; s < totalBannerSlots; ++s) {
    if (s != bannerRefId && (bannerIsVisible[s] || bannerWantedVisible[s])) HideBannerAd(s, false);
  }
  activeBannerRefId = bannerRefId;
}

void AdMob_Manager::WantBannerShown(int refId) {
  // Under an overlay the wish is kept for the last pop, so the overlays' pairing stays whole.
  if (bannerOverlayDepth > 0) {
    bannerPrevState = true;
    bannerWantedVisible[refId] = false;
    return;
  }
  bannerWantedVisible[refId] = true;
}

void AdMob_Manager::LoadBannerAd(engine::AdSize adSize, engine::AdPosition adPosition, bool displayImmediately,
                                 int bannerRefId) {
  LoadBannerAt(adSize, adPosition, 0, 0, false, displayImmediately, bannerRefId);
}

void AdMob_Manager::LoadBannerAd(engine::AdSize adSize, int xPos, int yPos, bool displayImmediately, int bannerRefId) {
  LoadBannerAt(adSize, engine::AdPosition::TopLeft, xPos, yPos, true, displayImmediately, bannerRefId);
}

void AdMob_Manager::LoadBannerAd(int width, int height, int xPos, int yPos, bool displayImmediately, int bannerRefId) {
  LoadBannerAt(engine::AdSize::Custom(width, height), engine::AdPosition::TopLeft, xPos, yPos, true,
               displayImmediately, bannerRefId);
}

void AdMob_Manager::LoadBannerAd(int width, int height, engine::AdPosition adLayout, bool displayImmediately) {
  LoadBannerAt(engine::AdSize::Custom(width, height), adLayout, 0, 0, false, displayImmediately, 0);
}

void AdMob_Manager::LoadBannerAd(bool displayImmediately, bool forcedInternalCall, int bannerRefId) {
  if (!enableAdMob || hasPurchasedAdRemoval || !CheckRefId(Kind::Banner, bannerRefId)) return;
  const int s = bannerRefId;
  if (!bannerInMemorySizeSet[s]) {
    DebugLog("Banner in memory size not set..");
    return;
  }
  const engine::AdSize size = bannerInMemorySize[s];
  const bool byXY = bannerInMemoryUseXYPosition[s];
  const IntVector2 xy = bannerInMemoryPositionXY[s];
  const engine::AdPosition position = byXY ? engine::AdPosition::TopLeft : bannerInMemoryPosition[s];
  if (!forcedInternalCall) {
    LoadBannerAt(size, position, xy.x, xy.y, byXY, displayImmediately, s);
    return;
  }
  LoadBannerAt(size, position, xy.x, xy.y, byXY, false, s);
  if (displayImmediately) WantBannerShown(s);
  else bannerWantedVisible[s] = false;
}

void AdMob_Manager::RememberBannerRequest(int refId, engine::AdSize adSize, engine::AdPosition position, int x, int y,
                                          bool byXY) {
  bannerInMemorySize[refId] = adSize;
  bannerInMemorySizeSet[refId] = true;
  bannerInMemoryPosition[refId] = position;
  bannerInMemoryPositionSet[refId] = true;
  bannerInMemoryPositionXY[refId] = {x, y};
  bannerInMemoryUseXYPosition[refId] = byXY;
}

void AdMob_Manager::LoadBannerAt(engine::AdSize adSize, engine::AdPosition position, int x, int y, bool byXY,
                                 bool displayImmediately, int bannerRefId) {
  if (!enableAdMob || hasPurchasedAdRemoval) return;
  DebugLog("LoadBannerAd(" + adSize.ToString() + ", " +
           (byXY ? std::to_string(x) + ", " + std::to_string(y) : std::string(engine::AdPositionName(position))) +
           ", " + Flag(displayImmediately) + ", " + std::to_string(bannerRefId) + ")");
  if (!CheckRefId(Kind::Banner, bannerRefId)) return;
  const int s = bannerRefId;
  if (activeBannerRefId != s) SetActiveBannerRefId(s);
  if (displayImmediately) WantBannerShown(s);
  else bannerWantedVisible[s] = false;

  if (bannerIsLoading[s] || bannerIsReady[s] || bannerIsVisible[s]) {
    if (bannerInMemorySizeSet[s] && bannerInMemorySize[s] == adSize) {
      const bool samePlace = byXY ? bannerInMemoryUseXYPosition[s] && bannerInMemoryPositionXY[s] == IntVector2{x, y}
                                  : bannerInMemoryPositionSet[s] && !bannerInMemoryUseXYPosition[s] &&
                                        bannerInMemoryPosition[s] == position;
      if (!samePlace) {
        // Remembered so that a retry or a reload puts the banner where it was moved to.
        RememberBannerRequest(s, adSize, position, x, y, byXY);
        if (m_isAdMobInitialized) {
          DebugLog("Repositioning AdMob Banner to " +
                   (byXY ? std::to_string(x) + ", " + std::to_string(y) : std::string(engine::AdPositionName(position))));
          std::uint64_t token = m_bannerToken[s];
          Queue([this, s, token, position, x, y, byXY] {
            if (!Live(m_bannerToken, s, token) || !m_adMobBanner[s]) return;
            if (byXY) m_adMobBanner[s]->SetPosition(x, y);
            else m_adMobBanner[s]->SetPosition(position);
          });
        }
      }
      if (displayImmediately && !bannerIsVisible[s]) ShowBannerAd(s, true);
      return;
    }
    if (bannerInMemorySizeSet[s]) {
      const engine::AdSize& had = bannerInMemorySize[s];
      DebugLog("Loaded banner size: " + std::to_string(had.height) + "x" + std::to_string(had.width) +
               " does not match wanted: " + std::to_string(adSize.height) + "x" + std::to_string(adSize.width));
    } else {
      DebugLog("Banner in memory size not set..");
    }
    StartRoutine(ReloadBannerAfterSizeChange(adSize, position, x, y, byXY, displayImmediately, s));
    return;
  }

  if (m_isAdMobInitialized) {
    bannerIsLoading[s] = true;
    // Remembered at once, so a second request in the same frame finds the same size.
    RememberBannerRequest(s, adSize, position, x, y, byXY);
    if (!Queue([this, adSize, position, x, y, byXY, s] { SendBannerLoad(adSize, position, x, y, byXY, s); }))
      bannerIsLoading[s] = false;
    return;
  }
  // Before initialisation only the preload can serve it, and the preload knows only the smart size.
  if (adSize == engine::AdSize::SmartBanner()) {
    preloadBannerPosition[s] = byXY ? engine::AdPosition::Top : position;
  } else {
    preloadBannerType[s] = BannerSizeType::NONE;
  }
}

void AdMob_Manager::SendBannerLoad(engine::AdSize adSize, engine::AdPosition position, int x, int y, bool byXY,
                                   int bannerRefId) {
  if (!CheckRefId(Kind::Banner, bannerRefId)) return;
  const int s = bannerRefId;
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!hub) return;
  engine::AdSize viewSize = adSize;
  if (useCustomSmartBannerSize && adSize == engine::AdSize::SmartBanner())
    viewSize = engine::AdSize::CurrentOrientationAnchoredAdaptive(engine::AdSize::kFullWidth);
  if (m_adMobBanner[s]) {
    m_adMobBanner[s]->Destroy();
    m_adMobBanner[s].reset();
  }
  std::string unit = UnitId(Kind::Banner, s);
  engine::AdsService& ads = hub->Ads();
  std::shared_ptr<engine::BannerView> view =
      position == engine::AdPosition::TopLeft ? ads.CreateBannerView(unit, viewSize, byXY ? x : 0, byXY ? y : 0)
                                              : ads.CreateBannerView(unit, viewSize, position);
  if (!view) {
    bannerIsLoading[s] = false;
    return;
  }
  m_adMobBanner[s] = view;
  std::uint64_t token = m_bannerToken[s] = m_nextToken++;
  engine::Ref<AdMob_Manager> self(this);
  engine::MainThreadDispatcher* main = &hub->Dispatcher();
  view->SetOnLoaded([self, main, s, token] {
    main->Enqueue([self, s, token] {
      if (AdMob_Manager* m = self.get()) m->OnBannerLoaded(s, token);
    });
  });
  view->SetOnLoadFailed([self, main, s, token](const engine::AdError& error) {
    main->Enqueue([self, s, token, error] {
      if (AdMob_Manager* m = self.get()) m->OnBannerLoadFailed(s, token, error);
    });
  });
  view->LoadAd(GenerateAdRequest());
  view->Hide();
  bannerIsLoading[s] = true;
  bannerIsVisible[s] = false;
  bannerIsReady[s] = false;
  RememberBannerRequest(s, adSize, position, x, y, byXY);
}

void AdMob_Manager::OnBannerLoaded(int refId, std::uint64_t token) {
  if (!m_isAdMobInitialized || !bannerIsReady.InRange(refId) || m_bannerToken[refId] != token) return;
  if (!hasLoadedAnyBanner) {
    hasLoadedAnyBanner = true;
    LogTtl("first_ban_load", SecondsSinceStart());
  }
  bannerIsReady[refId] = true;
  bannerIsLoading[refId] = false;
  bannerFloorGroupAttemptedRetries[refId] = 0;
  bannerSlotFloorId[refId] = 0;
  bannerWantedFloorId = 0;
  OnBannerAdReady.Invoke();
  // Not ShowBannerAd(refId, false): a load must never take an overlay level back.
  if (bannerWantedVisible[refId]) ReconcileBannerShow(refId);
  else HideBannerAd(refId, false);
}

void AdMob_Manager::OnBannerLoadFailed(int refId, std::uint64_t token, const engine::AdError& error) {
  if (!m_isAdMobInitialized || !bannerIsReady.InRange(refId) || m_bannerToken[refId] != token) return;
  if (engine::Application::isEditor()) return;
  LoadFailed(Kind::Banner, refId, error);
}

engine::Routine AdMob_Manager::ReloadBannerAfterSizeChange(engine::AdSize adSize, engine::AdPosition position, int x,
                                                           int y, bool byXY, bool displayImmediately, int bannerRefId) {
  DebugLog("Reloading banner ad..");
  DestroyBannerAd(true);
  co_await engine::Wait::Frames(kBannerReloadFrames);
  LoadBannerAt(adSize, position, x, y, byXY, displayImmediately, bannerRefId);
}

void AdMob_Manager::ShowBannerAd(int bannerRefId, bool forceShow) {
  if (!enableAdMob || hasPurchasedAdRemoval) return;
  DebugLog("ShowBannerAd(" + Flag(forceShow) + ")");
  if (!CheckRefId(Kind::Banner, bannerRefId)) return;
  SetActiveBannerRefId(bannerRefId);
  const int s = activeBannerRefId;
  if (bannerOverlayDepth <= 0) {
    bannerWantedVisible[s] = true;
    bannerOverlayDepth = 0;
  } else if (forceShow) {
    // A forced show under an overlay waits for the last pop rather than clearing the levels.
    bannerPrevState = true;
    return;
  } else {
    --bannerOverlayDepth;
    if (bannerOverlayDepth > 0) return;
    bannerWantedVisible[s] = bannerPrevState;
    DebugLog("bannerOverlayDepth is now " + std::to_string(bannerOverlayDepth) + " setting wanted visible state to " +
             Flag(bannerPrevState));
  }
  ReconcileBannerShow(s);
}

void AdMob_Manager::ReconcileBannerShow(int refId) {
  const int s = refId;
  if (!bannerWantedVisible[s] || bannerIsVisible[s]) return;
  if (!bannerIsReady[s]) {
    if (!bannerIsLoading[s]) {
      LoadBannerAd(true, true, s);
    } else {
      DebugLog("Banner already loading, now we wait..");
    }
    return;
  }
  if (!m_isAdMobInitialized) return;
  std::uint64_t token = m_bannerToken[s];
  Queue([this, s, token] {
    if (!Live(m_bannerToken, s, token) || !m_adMobBanner[s]) return;
    m_adMobBanner[s]->Show();
    // Hidden again if the game stopped wanting it before the show ran.
    if (!bannerWantedVisible[s]) m_adMobBanner[s]->Hide();
  });
  bannerIsVisible[s] = true;
  OnBannerAdShown.Invoke();
}

void AdMob_Manager::QueueBannerHide(int refId) {
  if (!m_adMobBanner[refId] || !m_isAdMobInitialized) return;
  std::uint64_t token = m_bannerToken[refId];
  Queue([this, refId, token] {
    if (Live(m_bannerToken, refId, token) && m_adMobBanner[refId]) m_adMobBanner[refId]->Hide();
  });
}

void AdMob_Manager::HideBannerAd(bool isOverlay) {
  if (isOverlay) {
    if (bannerOverlayDepth == 0) bannerPrevState = bannerWantedVisible[activeBannerRefId];
    ++bannerOverlayDepth;
    DebugLog("bannerOverlayDepth is now " + std::to_string(bannerOverlayDepth));
  }
  for (int s = 0; s < totalBannerSlots; ++s) {
    if (!bannerWantedVisible[s] && !bannerIsVisible[s]) continue;
    bannerWantedVisible[s] = false;
    bannerIsVisible[s] = false;
    QueueBannerHide(s);
  }
}

void AdMob_Manager::HideBannerAd(int bannerRefId, bool isOverlay) {
  if (!CheckRefId(Kind::Banner, bannerRefId)) return;
  const int s = bannerRefId;
  if (isOverlay && s == activeBannerRefId) {
    if (bannerOverlayDepth == 0) bannerPrevState = bannerWantedVisible[s];
    ++bannerOverlayDepth;
    DebugLog("bannerOverlayDepth is now " + std::to_string(bannerOverlayDepth));
  }
  bannerWantedVisible[s] = false;
  bannerIsVisible[s] = false;
  QueueBannerHide(s);
}

void AdMob_Manager::DestroyBannerAd(bool forceDestroy) {
  DebugLog("DestroyBannerAd(" + Flag(forceDestroy) + ")");
  const int s = activeBannerRefId;
  if (!bannerIsReady.InRange(s)) return;
  const bool hasView = static_cast<bool>(m_adMobBanner[s]);
  if (forceDestroy || !hasView) {
    bannerWantedVisible[s] = bannerIsLoading[s] = bannerIsReady[s] = bannerIsVisible[s] = false;
  }
  if (!hasView) return;
  if (!forceDestroy) {
    HideBannerAd(false);
    return;
  }
  std::shared_ptr<engine::BannerView> view = std::move(m_adMobBanner[s]);
  m_adMobBanner[s].reset();
  m_bannerToken[s] = 0;  // its late answers are dropped
  if (m_isAdMobInitialized) Queue([view] { view->Destroy(); });
}

void AdMob_Manager::DestroyBannerAd(int bannerRefId, bool forceDestroy) {
  if (!CheckRefId(Kind::Banner, bannerRefId)) return;
  SetActiveBannerRefId(bannerRefId);
  DestroyBannerAd(forceDestroy);
}

void AdMob_Manager::RunBannerPreload() {
  for (int s = 0; s < totalBannerSlots; ++s) {
    engine::AdSize size;
    switch (preloadBannerType[s]) {
      case BannerSizeType::NONE: continue;
      case BannerSizeType::MEDIUMRECTANGLE: size = engine::AdSize::MediumRectangle(); break;
      case BannerSizeType::LEADERBOARD: size = engine::AdSize::Leaderboard(); break;
      case BannerSizeType::BANNER: size = engine::AdSize::Banner(); break;
      case BannerSizeType::SMARTBANNER: size = engine::AdSize::SmartBanner(); break;
    }
    LoadBannerAd(size, preloadBannerPosition[s], displayPreloadBannerImmediately[s] || bannerWantedVisible[s], s);
  }
}
