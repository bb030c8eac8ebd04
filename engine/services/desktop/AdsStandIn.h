#pragma once
// The desktop ads service, a stand-in that answers as the real service does: the
// initialisation status, load completions, full-screen events, rewards and banner load events
// arrive later and on the stand-in's own worker thread (or wherever SetDelivery says), never
// inside the call that asked for them. Nothing sleeps: answers wait in a scheduler that Pump
// advances (the service hub pumps with each frame's real time; tests pump by hand).
//
// Scripting: per ad unit, fill or fail (code and message), the latency, silence (no answer), and
// the steps of a show (opened, rewarded, closed, failed to show, each after a delay). Every call
// is recorded in order, with its requests, extras, consent values and configuration.
// A shown full-screen ad stays "on screen" (ShowingAd) until its scripted close, and banner views
// report their state (Banners), so the desktop program can draw them as test ads: a card that
// closes by itself and labelled strips.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/AdsService.h"
#include "engine/services/desktop/ServiceScheduler.h"

namespace engine {

enum class AdShowEvent {
  Opened,
  Rewarded,               ///< the reward callback with the unit's reward record
  RewardedWithoutRecord,  ///< the reward callback without a record
  Closed,
  FailedToShow,           ///< with the unit's show error
};

/// One step of a scripted show, raised `afterSeconds` after the step before it.
struct AdShowStep {
  AdShowEvent event = AdShowEvent::Opened;
  double afterSeconds = 0.0;
};

/// How one ad unit answers.
struct AdUnitScript {
  bool fill = true;
  AdError loadError{3, "No fill.", "standin.ads", std::nullopt};
  double loadLatencySeconds = 0.5;
  bool silentLoad = false;  ///< the load never completes
  /// Steps of a show; unset means the kind's usual order: opened, then after the card time the
  /// reward (rewarded kinds) and the close. An empty list is a show that never reports back.
  std::optional<std::vector<AdShowStep>> showSteps;
  AdError showError{0, "The ad could not be shown.", "standin.ads", std::nullopt};
  AdReward reward{"Reward", 1.0};
};

struct AdapterScript {
  std::string name;
  std::string description;
  /// Seconds after the initialisation callback until the adapter is ready: 0 ready in the
  /// status, > 0 ready later, < 0 never.
  double readyAfterSeconds = 0.0;
  int latencyMillis = 0;
};

struct AdsInitScript {
  std::vector<AdapterScript> adapters{{"standin.MediationAdapter", "Ready", 0.0, 12}};
  double latencySeconds = 0.25;
  bool silent = false;  ///< the callback never arrives
};

struct AdsStandInSettings {
  float screenDpi = 160.0f;
  int screenWidthPx = 1280;
  int screenHeightPx = 720;
  /// How long a full-screen ad stays on screen in the usual show order.
  double cardSeconds = 3.0;
};

/// What a load asked for.
struct AdLoadRecord {
  AdKind kind = AdKind::Interstitial;
  std::string adUnitId;
  AdRequest request;
};

struct MediationConsentRecord {
  std::string network;
  std::string key;
  std::string value;
  bool operator==(const MediationConsentRecord&) const = default;
};

class AdsStandIn : public AdsService {
 public:
  struct Core;

  explicit AdsStandIn(MainThreadDispatcher& dispatcher, AdsStandInSettings settings = {});
  ~AdsStandIn() override;
  AdsStandIn(const AdsStandIn&) = delete;
  AdsStandIn& operator=(const AdsStandIn&) = delete;

  // See: AdsService
  void Initialize(InitializationCallback onComplete) override;
  void SetRequestConfiguration(const RequestConfiguration& configuration) override;
  void SetiOSAppPauseOnBackground(bool pause) override;
  void SetMediationConsent(std::string_view network, std::string_view key, std::string_view value) override;
  void LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded) override;
  void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded) override;
  void LoadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                  LoadCallback onLoaded) override;
  std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;
  std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, int x, int y) override;
  void OpenAdInspector(InspectorCallback onDone) override;
  void Pump(double realSeconds) override;
  std::optional<ShownAdCard> ShowingAd() const override;
  std::vector<BannerState> Banners() const override;

  // --- Scripting ------------------------------------------------------------------------------
  void SetInitScript(AdsInitScript script);
  /// The script of units without one of their own.
  void SetDefaultUnitScript(AdUnitScript script);
  void ScriptUnit(const std::string& adUnitId, AdUnitScript script);
  /// Empty: the inspector opens; otherwise it fails with this error.
  void SetInspectorResult(std::optional<AdError> error, double latencySeconds = 0.1);
  /// Where callbacks arrive (the worker thread by default, as on a device).
  void SetDelivery(DeliverOn where);
  /// Test switch: worker deliveries run on the pumping thread.
  void SetWorkerInline(bool on) { m_scheduler.SetWorkerInline(on); }
  /// Waits (bounded) for the worker to run what it was handed.
  bool WaitIdle() { return m_scheduler.WaitIdle(); }
  /// The user dismisses the ad on screen: it closes now, without the steps still to come.
  bool DismissShowingAd();

  // --- Records --------------------------------------------------------------------------------
  /// Every call in order, e.g. "Initialize", "LoadRewardedAd(unit-1)", "Show(unit-1)",
  /// "Banner.Create(unit-2, 320x50, Top)", "Banner.Move(unit-2, 10, 20)".
  std::vector<std::string> Calls() const;
  /// Every event raised in order, e.g. "loaded(unit-1)", "opened(unit-1)", "rewarded(unit-1, Reward, 1)".
  std::vector<std::string> Events() const;
  std::vector<AdLoadRecord> Loads() const;
  std::vector<MediationConsentRecord> Consents() const;
  std::optional<RequestConfiguration> Configuration() const;
  std::optional<bool> AppPauseOnBackground() const;
  int InspectorOpens() const;
  double Now() const { return m_scheduler.Now(); }

 private:
  void LoadFullScreen(AdKind kind, const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded);
  std::shared_ptr<BannerView> MakeBanner(const std::string& adUnitId, AdSize size, AdPosition position, int x, int y,
                                         bool byXY);

  std::shared_ptr<Core> m_core;
  ServiceScheduler m_scheduler;  // last: its worker stops before the rest goes
};

}  // namespace engine
