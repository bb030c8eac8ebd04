#include "game/ads/AdMob_Manager.h"

#include "game/framework/save/GameStore.h"

// Interim bodies: the slots, requests and shows arrive in the next change.
engine::Ref<AdMob_Manager> AdMob_Manager::instance;

struct AdMob_Manager::KindTables {};

const AdMob_Manager::PlatformAdData* AdMob_Manager::PlatformData::GetActive() const { return &AndroidAdData; }

void AdMob_Manager::Awake() {
  if (!instance) instance = this;
  isGrantedPersonalisation = GameStore::Get().GetInt(kPersonalisationGrantedKey) == 1;
}
void AdMob_Manager::Start() {}
void AdMob_Manager::OnDestroy() {}
const AdMob_Manager::PlatformAdData* AdMob_Manager::GetPlatformAdData() { return platformAdData.GetActive(); }
void AdMob_Manager::InitializeAdMob() {}
float AdMob_Manager::PxToDp(float px) const { return px * 160.0f / scrDPI; }
float AdMob_Manager::PxToPt(float px) { return px * GetPixelToPointFactor(); }
float AdMob_Manager::GetPixelToPointFactor() { return 1.0f; }
void AdMob_Manager::SetPersonalisationGranted(bool granted) {
  GameStore::Get().SetInt(kPersonalisationGrantedKey, granted ? 1 : 0);
  isGrantedPersonalisation = granted;
}
void AdMob_Manager::SetAdRemovalPurchased(bool purchased) { hasPurchasedAdRemoval = purchased; }
void AdMob_Manager::SetMatureUser(bool mature) { isMatureUser = mature; }
engine::AdRequest AdMob_Manager::GenerateAdRequest() { return {}; }
void AdMob_Manager::OpenAdInspector() {}
void AdMob_Manager::LoadInterstitialAd(bool, bool) {}
void AdMob_Manager::LoadInterstitialAd(bool, bool, int) {}
void AdMob_Manager::LoadInterstitialAd(bool, bool, int, bool) {}
void AdMob_Manager::ShowInterstitialAd(bool, int) {}
void AdMob_Manager::CancelInterstitialAd() { intWantedVisible.Fill(false); }
void AdMob_Manager::CancelInterstitialAd(int refId) { intWantedVisible[refId] = false; }
void AdMob_Manager::DestroyInterstitialAd() {}
void AdMob_Manager::DestroyInterstitialAd(int) {}
void AdMob_Manager::HideInterstitialLoadingScreen() {}
void AdMob_Manager::ShowRewardAd(int) { OnRewardAdFailedToShow.Invoke(); }
void AdMob_Manager::LoadRewardAd(bool) {}
void AdMob_Manager::LoadRewardAd(bool, int) {}
void AdMob_Manager::LoadRewardAd(bool, int, bool) {}
void AdMob_Manager::PreloadRewardAd() {}
void AdMob_Manager::DestroyRewardAd() {}
void AdMob_Manager::DestroyRewardAd(int) {}
void AdMob_Manager::ShowRewardedInterstitialAd(int) {}
void AdMob_Manager::LoadRewardedInterstitialAd(bool, int) {}
void AdMob_Manager::LoadRewardedInterstitialAd(bool, int, bool) {}
void AdMob_Manager::PreloadRewardedInterstitialAd() {}
void AdMob_Manager::DestroyRewardedInterstitialAd() {}
void AdMob_Manager::DestroyRewardedInterstitialAd(int) {}
void AdMob_Manager::RewardedInterstitialAdFailedToShow(const engine::AdError&, int) {}
void AdMob_Manager::LoadBannerAd(engine::AdSize, engine::AdPosition, bool, int) {}
void AdMob_Manager::LoadBannerAd(engine::AdSize, int, int, bool, int) {}
void AdMob_Manager::LoadBannerAd(int, int, int, int, bool, int) {}
void AdMob_Manager::LoadBannerAd(int, int, engine::AdPosition, bool) {}
void AdMob_Manager::LoadBannerAd(bool, bool, int) {}
void AdMob_Manager::ShowBannerAd(int, bool) {}
void AdMob_Manager::HideBannerAd(bool) {}
void AdMob_Manager::HideBannerAd(int, bool) {}
void AdMob_Manager::DestroyBannerAd(bool) {}
void AdMob_Manager::DestroyBannerAd(int, bool) {}
void AdMob_Manager::SetActiveBannerRefId(int refId) { activeBannerRefId = refId; }
bool AdMob_Manager::IsStandardBannerSize(engine::AdSize) { return false; }
void AdMob_Manager::AttemptInterstitialAdRetry(int) {}
void AdMob_Manager::AttemptBannerAdRetry(int) {}
void AdMob_Manager::AttemptRewardAdRetry(int) {}
void AdMob_Manager::AttemptRewardedInterstitialAdRetry(int) {}
