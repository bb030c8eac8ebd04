/*
 * Answers ad requests from scripts: a request is recorded, its script is copied, and the answer
 * waits as a job until Pump has moved the clock far enough. That job updates the shared Core,
 * records an event and passes the callback on for delivery. The service, its ads and its banners
 * own the Core jointly, so ads and banners may outlive the service, whose destructor clears the
 * scheduler pointer and so silences them. One mutex in the Core guards the state that changes, and
 * it is released before callbacks run.
 */
#include "engine/services/desktop/AdsStandIn.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Stream formatting drops trailing zeros, so 1.0 reads "1" and 2.5 reads "2.5" in the event text,
// where std::to_string would give "1.000000".
std::string FormatAmount(double amount) {
  std::ostringstream out;
  out << amount;
  return out.str();
}

// Smart and adaptive banners take their height from the screen height in dp.
int SmartHeightDp(float screenHeightDp) {
  // Both limits are inclusive: the default screen, 720 px at 160 dpi, is 720 dp high and gets 50.
  if (screenHeightDp <= 400.0f) return 32;
  if (screenHeightDp <= 720.0f) return 50;
  return 90;
}

}  // namespace

// Declared ahead because the Core keeps weak pointers to both classes, while their members need
// the complete Core.
class FullScreenAdStandIn;
class BannerStandIn;

// State shared by the service, its ads and banners, and the jobs under way. Ads and banners own
// the Core, which refers back to them only weakly, so no ownership cycle keeps them alive. The
// mutex is not recursive: code that already holds it must not call the helpers below, which lock
// it themselves.
struct AdsStandIn::Core {
  mutable std::mutex mutex;
  ServiceScheduler* scheduler = nullptr;  // cleared when the service goes
  AdsStandInSettings settings;
  DeliverOn delivery = DeliverOn::Worker;
  AdsInitScript init;
  AdUnitScript defaultUnit;
  std::map<std::string, AdUnitScript> units;
  std::optional<AdError> inspectorError;
  double inspectorLatency = 0.1;

  std::vector<std::string> calls;
  std::vector<std::string> events;
  std::vector<AdLoadRecord> loads;
  std::vector<MediationConsentRecord> consents;
  // This and pauseOnBackground stay unset until the first call, so a value never sent can be told
  // from a default one.
  std::optional<RequestConfiguration> configuration;
  std::optional<bool> pauseOnBackground;
  int inspectorOpens = 0;

  struct Showing {
    AdKind kind;
    std::string adUnitId;
    double closesAt;  // < 0 when no close is scheduled
    // Identifies the show that opened the card; a scripted close or Destroy clears the card only
    // when its token matches.
    std::uint64_t token;
    std::weak_ptr<FullScreenAdStandIn> ad;
  };
  std::optional<Showing> showing;
  // Starts at 1, so the 0 of an ad never shown matches no show.
  std::uint64_t nextToken = 1;
  std::vector<std::weak_ptr<BannerStandIn>> banners;

  void Call(std::string text) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(text));
  }
  void Event(std::string text) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(text));
  }
  // Returns a copy, so a request keeps the answer it was made with even if ScriptUnit replaces the
  // entry before it arrives.
  AdUnitScript ScriptFor(const std::string& adUnitId) const {
    std::lock_guard lock(mutex);
    auto it = units.find(adUnitId);
    return it != units.end() ? it->second : defaultUnit;
  }
  ServiceScheduler* Scheduler() const {
    std::lock_guard lock(mutex);
    return scheduler;
  }
  // The job is dropped when the service is gone. The pointer is read under the lock, but the
  // scheduler's Schedule is called after the lock is released.
  void Schedule(double delay, ServiceScheduler::Job job) {
    if (ServiceScheduler* s = Scheduler()) s->Schedule(delay, std::move(job));
  }
  // Reads the delivery target at hand-over, not at request time, so SetDelivery also affects
  // answers still waiting out their delay.
  void Deliver(ServiceScheduler::Job job) {
    DeliverOn where;
    ServiceScheduler* s;
    {
      std::lock_guard lock(mutex);
      where = delivery;
      s = scheduler;
    }
    if (s) s->Deliver(where, std::move(job));
  }
  double Now() const {
    ServiceScheduler* s = Scheduler();
    return s ? s->Now() : 0.0;
  }
};

// ----------------------------------------------------------------------------

class FullScreenAdStandIn : public FullScreenAd, public std::enable_shared_from_this<FullScreenAdStandIn> {
 public:
  // Keeps the unit's script as it was when the load was requested, so scripting the unit anew does
  // not alter this ad. The object must be owned by a shared_ptr, because Show and RaiseLater call
  // shared_from_this.
  FullScreenAdStandIn(std::shared_ptr<AdsStandIn::Core> core, AdKind kind, std::string adUnitId, AdUnitScript script)
      : m_core(std::move(core)), m_kind(kind), m_adUnitId(std::move(adUnitId)), m_script(std::move(script)) {}

  AdKind Kind() const override { return m_kind; }
  std::string AdUnitId() const override { return m_adUnitId; }

  // Claims the show under the lock, then schedules the steps. An ad shows once: m_shown stays set
  // after the close. A refusal because another ad is showing leaves it unset, so the same ad can
  // be tried again later.
  void Show(RewardCallback onReward) override {
    m_core->Call("Show(" + m_adUnitId + ")");
    std::optional<AdError> refusal;
    std::uint64_t token = 0;
    {
      std::lock_guard lock(m_core->mutex);
      // A destroyed ad, or one whose service is gone, ignores the call without an event or a
      // failure callback.
      if (m_destroyed || !m_core->scheduler) return;
      if (m_shown) {
        refusal = AdError{1, "The ad has already been shown.", "standin.ads", std::nullopt};
      } else if (m_core->showing) {
        refusal = AdError{2, "Another ad is showing.", "standin.ads", std::nullopt};
      } else {
        m_shown = true;
        m_onReward = std::move(onReward);
        // The steps queued below carry this number, and RunStep ignores a step whose number is no
        // longer the ad's own.
        token = m_token = m_core->nextToken++;
      }
    }
    if (refusal) {
      // Goes around RunStep, so the card of the ad on screen stays untouched.
      RaiseLater(AdShowEvent::FailedToShow, *refusal);
      return;
    }
    double at = 0.0;
    for (const AdShowStep& step : Steps()) {
      // Script delays count from the step before, but Schedule counts from now, so they are
      // summed: the usual rewarded order with a 3 s card is opened at 0, rewarded at 3 and closed
      // at 3 + 0 = 3. Negative delays count as 0.
      at += std::max(0.0, step.afterSeconds);
      // Weak, so queued steps do not keep alive an ad that its holder has let go.
      std::weak_ptr<FullScreenAdStandIn> weak = shared_from_this();
      m_core->Schedule(at, [weak, token, step] {
        if (auto self = weak.lock()) self->RunStep(token, step.event);
      });
    }
  }

  // Ends the ad without a Closed event: steps and deliveries still queued find m_destroyed set and
  // do nothing. The token test keeps the destruction of an old ad from clearing another ad's card.
  void Destroy() override {
    m_core->Call("Destroy(" + m_adUnitId + ")");
    std::lock_guard lock(m_core->mutex);
    m_destroyed = true;
    if (m_core->showing && m_core->showing->token == m_token) m_core->showing.reset();
  }

  /// The user closes the ad now; the steps still to come are dropped.
  void Dismiss() {
    {
      std::lock_guard lock(m_core->mutex);
      if (m_destroyed) return;
      // A fresh token strands the queued steps: if they carry 1 and m_token becomes 2, RunStep
      // drops them, the scripted close included, so the close is not reported a second time.
      m_token = m_core->nextToken++;
      m_core->showing.reset();
    }
    // Called after the lock is released, since RaiseLater records the event through Event, which
    // locks.
    RaiseLater(AdShowEvent::Closed, {});
  }

 private:
  std::vector<AdShowStep> Steps() const {
    if (m_script.showSteps) return *m_script.showSteps;
    double card;
    {
      std::lock_guard lock(m_core->mutex);
      card = m_core->settings.cardSeconds;
    }
    if (m_kind == AdKind::Rewarded || m_kind == AdKind::RewardedInterstitial) {
      return {{AdShowEvent::Opened, 0.0}, {AdShowEvent::Rewarded, card}, {AdShowEvent::Closed, 0.0}};
    }
    return {{AdShowEvent::Opened, 0.0}, {AdShowEvent::Closed, card}};
  }

  // Runs on the pumping thread when a step is due: updates the card, then hands the event on.
  void RunStep(std::uint64_t token, AdShowEvent event) {
    {
      std::lock_guard lock(m_core->mutex);
      if (m_destroyed || token != m_token) return;
      if (event == AdShowEvent::Opened) {
        m_core->showing = AdsStandIn::Core::Showing{m_kind, m_adUnitId, CloseTime(), token, weak_from_this()};
      } else if (event == AdShowEvent::Closed || event == AdShowEvent::FailedToShow) {
        // The card goes before the callback is delivered, so a handler for the close no longer
        // finds this ad in ShowingAd and can show the next one. Rewards leave the card in place.
        if (m_core->showing && m_core->showing->token == token) m_core->showing.reset();
      }
    }
    // The show error goes along with each event, but only FailedToShow uses it.
    RaiseLater(event, m_script.showError);
  }

  // Time of the first scheduled close after the open; caller holds the lock.
  double CloseTime() const {
    // Asks the scheduler directly, because Core::Now would lock the mutex the caller already
    // holds.
    if (!m_script.showSteps) return m_core->scheduler->Now() + m_core->settings.cardSeconds;
    double at = 0.0;
    bool opened = false;
    for (const AdShowStep& step : *m_script.showSteps) {
      // The sum restarts at the Opened step, the moment this is called: steps of opened after 1,
      // rewarded after 2 and closed after 1.5 give now + 3.5. A close listed before the open does
      // not count.
      at += std::max(0.0, step.afterSeconds);
      if (opened && step.event == AdShowEvent::Closed) return m_core->scheduler->Now() + at;
      if (step.event == AdShowEvent::Opened) {
        opened = true;
        at = 0.0;
      }
    }
    // No close follows the open, so there is no countdown and ShowingAd reports 0 seconds
    // remaining.
    return -1.0;
  }

  // Records the event at once and hands the callback over separately, so Events keeps the order of
  // raising whichever thread delivers. An event can be on record though its callback never ran, if
  // the ad was destroyed in between.
  void RaiseLater(AdShowEvent event, const AdError& error) {
    switch (event) {
      case AdShowEvent::Opened: m_core->Event("opened(" + m_adUnitId + ")"); break;
      case AdShowEvent::Closed: m_core->Event("closed(" + m_adUnitId + ")"); break;
      case AdShowEvent::FailedToShow:
        m_core->Event("failed to show(" + m_adUnitId + ", " + std::to_string(error.code) + ")");
        break;
      case AdShowEvent::Rewarded:
        m_core->Event("rewarded(" + m_adUnitId + ", " + m_script.reward.type + ", " +
                      FormatAmount(m_script.reward.amount) + ")");
        break;
      case AdShowEvent::RewardedWithoutRecord: m_core->Event("rewarded(" + m_adUnitId + ")"); break;
    }
    std::weak_ptr<FullScreenAdStandIn> weak = shared_from_this();
    m_core->Deliver([weak, event, error] {
      auto self = weak.lock();
      // Checked again at delivery, since Destroy may have come after the hand-over.
      if (!self || self->IsDestroyed()) return;
      switch (event) {
        case AdShowEvent::Opened: self->RaiseOpened(); break;
        case AdShowEvent::Closed: self->RaiseClosed(); break;
        case AdShowEvent::FailedToShow: self->RaiseFailedToShow(error); break;
        case AdShowEvent::Rewarded: self->RaiseReward(self->m_script.reward); break;
        case AdShowEvent::RewardedWithoutRecord: self->RaiseReward(std::nullopt); break;
      }
    });
  }

  // Copies the callback out so that it runs without the lock; a handler that calls Show or Destroy
  // would otherwise lock the same mutex twice.
  void RaiseReward(std::optional<AdReward> reward) {
    RewardCallback callback;
    {
      std::lock_guard lock(m_core->mutex);
      callback = m_onReward;
    }
    if (callback) callback(std::move(reward));
  }

  bool IsDestroyed() const {
    std::lock_guard lock(m_core->mutex);
    return m_destroyed;
  }

  std::shared_ptr<AdsStandIn::Core> m_core;
  // Kind, unit id and script do not change after construction, so they are read without the lock.
  AdKind m_kind;
  std::string m_adUnitId;
  AdUnitScript m_script;
  // Runtime state, under the core's lock
  RewardCallback m_onReward;
  bool m_shown = false;
  bool m_destroyed = false;
  std::uint64_t m_token = 0;
};

// ----------------------------------------------------------------------------

class BannerStandIn : public BannerView, public std::enable_shared_from_this<BannerStandIn> {
 public:
  // The state comes filled in from MakeBanner. Its unit id and size stay as given, which is why
  // they are read without the lock.
  BannerStandIn(std::shared_ptr<AdsStandIn::Core> core, BannerState state)
      : m_core(std::move(core)), m_state(std::move(state)) {}

  std::string AdUnitId() const override { return m_state.adUnitId; }
  AdSize Size() const override { return m_state.size; }

  // Each load takes a new number and only the newest may finish: after two quick calls, the answer
  // to 1 is dropped and that to 2 arrives. A silent load takes a number too, so it also cancels
  // one still waiting.
  void LoadAd(const AdRequest& request) override {
    m_core->Call("Banner.Load(" + m_state.adUnitId + ")");
    std::uint64_t token;
    {
      std::lock_guard lock(m_core->mutex);
      if (m_destroyed) return;
      m_core->loads.push_back({AdKind::Banner, m_state.adUnitId, request});
      token = ++m_loadToken;
    }
    AdUnitScript script = m_core->ScriptFor(m_state.adUnitId);
    if (script.silentLoad) return;
    std::weak_ptr<BannerStandIn> weak = shared_from_this();
    m_core->Schedule(script.loadLatencySeconds, [weak, token, script] {
      if (auto self = weak.lock()) self->FinishLoad(token, script);
    });
  }

  void Show() override { SetVisible(true, "Banner.Show"); }
  void Hide() override { SetVisible(false, "Banner.Hide"); }

  void SetPosition(AdPosition position) override {
    m_core->Call("Banner.Move(" + m_state.adUnitId + ", " + std::string(AdPositionName(position)) + ")");
    std::lock_guard lock(m_core->mutex);
    m_state.position = position;
    // The old x and y stay in the state; this flag tells which placement counts.
    m_state.placedByXY = false;
  }

  void SetPosition(int x, int y) override {
    m_core->Call("Banner.Move(" + m_state.adUnitId + ", " + std::to_string(x) + ", " + std::to_string(y) + ")");
    std::lock_guard lock(m_core->mutex);
    m_state.x = x;
    m_state.y = y;
    m_state.placedByXY = true;
  }

  void Destroy() override {
    m_core->Call("Banner.Destroy(" + m_state.adUnitId + ")");
    std::lock_guard lock(m_core->mutex);
    // From here StateLocked returns nothing, so the banner leaves the Banners list even while
    // someone still holds the view.
    m_destroyed = true;
    m_state.visible = false;
  }

  float GetWidthInPixels() const override {
    std::lock_guard lock(m_core->mutex);
    return m_state.widthPx;
  }
  float GetHeightInPixels() const override {
    std::lock_guard lock(m_core->mutex);
    return m_state.heightPx;
  }

  /// Caller holds the core's lock.
  std::optional<BannerState> StateLocked() const {
    if (m_destroyed) return std::nullopt;
    return m_state;
  }

 private:
  void SetVisible(bool visible, const char* call) {
    m_core->Call(std::string(call) + "(" + m_state.adUnitId + ")");
    std::lock_guard lock(m_core->mutex);
    if (!m_destroyed) m_state.visible = visible;
  }

  void FinishLoad(std::uint64_t token, const AdUnitScript& script) {
    {
      std::lock_guard lock(m_core->mutex);
      if (m_destroyed || token != m_loadToken) return;
      // A failed load clears the flag too, so a banner that had an ad counts as not loaded after
      // an unsuccessful reload.
      m_state.loaded = script.fill;
    }
    const std::string& unit = m_state.adUnitId;
    if (script.fill) {
      m_core->Event("banner loaded(" + unit + ")");
    } else {
      m_core->Event("banner failed to load(" + unit + ", " + std::to_string(script.loadError.code) + ")");
    }
    std::weak_ptr<BannerStandIn> weak = shared_from_this();
    // The outcome is copied, because the script belongs to the scheduled job and may be gone when
    // this runs.
    m_core->Deliver([weak, fill = script.fill, error = script.loadError] {
      auto self = weak.lock();
      if (!self) return;
      {
        // The inner block frees the lock before the callback runs, and a banner destroyed since
        // the hand-over stays silent.
        std::lock_guard lock(self->m_core->mutex);
        if (self->m_destroyed) return;
      }
      if (fill) {
        self->RaiseLoaded();
      } else {
        self->RaiseLoadFailed(error);
      }
    });
  }

  std::shared_ptr<AdsStandIn::Core> m_core;
  // Runtime state, under the core's lock
  BannerState m_state;
  bool m_destroyed = false;
  std::uint64_t m_loadToken = 0;
};

// ----------------------------------------------------------------------------

AdsStandIn::AdsStandIn(MainThreadDispatcher& dispatcher, AdsStandInSettings settings)
    : m_core(std::make_shared<Core>()), m_scheduler(dispatcher, "ads") {
  // The Core only borrows the scheduler, which is a member of the service.
  m_core->scheduler = &m_scheduler;
  m_core->settings = settings;
}

AdsStandIn::~AdsStandIn() {
  // Done before taking the lock: delivered jobs take the same mutex, so stopping the worker while
  // holding it could leave both waiting.
  m_scheduler.StopWorker();
  std::lock_guard lock(m_core->mutex);
  // Ads and banners still held elsewhere then find no scheduler, and their requests go unanswered
  // instead of reaching a destroyed one.
  m_core->scheduler = nullptr;
}

void AdsStandIn::Initialize(InitializationCallback onComplete) {
  m_core->Call("Initialize");
  AdsInitScript script;
  {
    std::lock_guard lock(m_core->mutex);
    script = m_core->init;
  }
  if (script.silent) return;
  // Jobs capture the Core rather than the service, so they do not depend on the service still
  // existing.
  std::shared_ptr<Core> core = m_core;
  m_core->Schedule(script.latencySeconds, [core, script, onComplete = std::move(onComplete)] {
    std::vector<AdapterStatus> adapters;
    for (const AdapterScript& a : script.adapters) {
      // Only exactly 0 is ready in the first status. A negative value starts as NotReady and is
      // skipped by the loop below, so it stays that way.
      bool ready = a.readyAfterSeconds == 0.0;
      adapters.push_back({a.name, ready ? AdapterState::Ready : AdapterState::NotReady,
                          ready ? a.description : std::string("Initializing."), a.latencyMillis});
    }
    // Shared with the callback's receiver, so the jobs below update the same status it was given:
    // with a latency of 0.25 and readyAfterSeconds of 2, an adapter is NotReady at 0.25 s and
    // Ready at about 2.25 s.
    auto status = std::make_shared<InitializationStatus>(std::move(adapters));
    for (const AdapterScript& a : script.adapters) {
      if (a.readyAfterSeconds <= 0.0) continue;
      core->Schedule(a.readyAfterSeconds, [status, name = a.name, description = a.description] {
        status->SetAdapterState(name, AdapterState::Ready, description);
      });
    }
    core->Event("initialized");
    if (onComplete) core->Deliver([onComplete, status] { onComplete(status); });
  });
}

void AdsStandIn::SetRequestConfiguration(const RequestConfiguration& configuration) {
  m_core->Call("SetRequestConfiguration");
  std::lock_guard lock(m_core->mutex);
  m_core->configuration = configuration;
}

void AdsStandIn::SetiOSAppPauseOnBackground(bool pause) {
  m_core->Call(std::string("SetiOSAppPauseOnBackground(") + (pause ? "true" : "false") + ")");
  std::lock_guard lock(m_core->mutex);
  m_core->pauseOnBackground = pause;
}

void AdsStandIn::SetMediationConsent(std::string_view network, std::string_view key, std::string_view value) {
  m_core->Call("SetMediationConsent(" + std::string(network) + ", " + std::string(key) + ")");
  std::lock_guard lock(m_core->mutex);
  // Repeated keys are appended, not replaced, so Consents shows each value in order. The value is
  // left out of the call text.
  m_core->consents.push_back({std::string(network), std::string(key), std::string(value)});
}

void AdsStandIn::LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded) {
  m_core->Call("LoadInterstitialAd(" + adUnitId + ")");
  LoadFullScreen(AdKind::Interstitial, adUnitId, request, std::move(onLoaded));
}

void AdsStandIn::LoadRewardedAd(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded) {
  m_core->Call("LoadRewardedAd(" + adUnitId + ")");
  LoadFullScreen(AdKind::Rewarded, adUnitId, request, std::move(onLoaded));
}

void AdsStandIn::LoadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                            LoadCallback onLoaded) {
  m_core->Call("LoadRewardedInterstitialAd(" + adUnitId + ")");
  LoadFullScreen(AdKind::RewardedInterstitial, adUnitId, request, std::move(onLoaded));
}

// Common path of the three full-screen kinds, whose public methods record the call under their own
// names first. The load is recorded even when the script keeps it silent.
void AdsStandIn::LoadFullScreen(AdKind kind, const std::string& adUnitId, const AdRequest& request,
                                LoadCallback onLoaded) {
  {
    std::lock_guard lock(m_core->mutex);
    m_core->loads.push_back({kind, adUnitId, request});
  }
  AdUnitScript script = m_core->ScriptFor(adUnitId);
  if (script.silentLoad) return;
  std::shared_ptr<Core> core = m_core;
  m_core->Schedule(script.loadLatencySeconds, [core, kind, adUnitId, script, onLoaded = std::move(onLoaded)] {
    if (script.fill) {
      // The ad comes into being only when the latency has passed. Without a callback nobody takes
      // it and it is dropped at once, though the event is still recorded.
      auto ad = std::make_shared<FullScreenAdStandIn>(core, kind, adUnitId, script);
      core->Event("loaded(" + adUnitId + ")");
      if (onLoaded) core->Deliver([onLoaded, ad] { onLoaded(ad, std::nullopt); });
    } else {
      core->Event("failed to load(" + adUnitId + ", " + std::to_string(script.loadError.code) + ")");
      if (onLoaded) core->Deliver([onLoaded, error = script.loadError] { onLoaded(nullptr, error); });
    }
  });
}

std::shared_ptr<BannerView> AdsStandIn::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) {
  m_core->Call("Banner.Create(" + adUnitId + ", " + size.ToString() + ", " + std::string(AdPositionName(position)) +
               ")");
  return MakeBanner(adUnitId, size, position, 0, 0, false);
}

std::shared_ptr<BannerView> AdsStandIn::CreateBannerView(const std::string& adUnitId, AdSize size, int x, int y) {
  m_core->Call("Banner.Create(" + adUnitId + ", " + size.ToString() + ", " + std::to_string(x) + ", " +
               std::to_string(y) + ")");
  // TopLeft only fills the field; the last argument makes x and y decide the place.
  return MakeBanner(adUnitId, size, AdPosition::TopLeft, x, y, true);
}

std::shared_ptr<BannerView> AdsStandIn::MakeBanner(const std::string& adUnitId, AdSize size, AdPosition position,
                                                   int x, int y, bool byXY) {
  std::lock_guard lock(m_core->mutex);
  const AdsStandInSettings& s = m_core->settings;
  // A dpi of 0 or less counts as 160, which keeps the scale above zero for the division below.
  float dpi = s.screenDpi > 0.0f ? s.screenDpi : 160.0f;
  float pxPerDp = dpi / 160.0f;
  BannerState state;
  state.adUnitId = adUnitId;
  state.size = size;
  state.position = position;
  state.x = x;
  state.y = y;
  state.placedByXY = byXY;
  state.visible = true;  // a new view shows as soon as it has an ad
  // Sizes are in dp: at 320 dpi the scale is 2, so a 320x50 banner is 640x100 px. A full-width
  // banner takes the screen's pixel width unscaled.
  state.widthPx = size.width == AdSize::kFullWidth ? static_cast<float>(s.screenWidthPx) : size.width * pxPerDp;
  // A height of 0 or less asks for the automatic one: 720 px at 320 dpi is 360 dp, which gives 32
  // dp or 64 px.
  int heightDp = size.height > 0 ? size.height : SmartHeightDp(s.screenHeightPx / pxPerDp);
  state.heightPx = heightDp * pxPerDp;
  auto banner = std::make_shared<BannerStandIn>(m_core, std::move(state));
  // Stored as a weak pointer, so the list does not keep a banner alive after its holder drops it.
  m_core->banners.push_back(banner);
  return banner;
}

void AdsStandIn::OpenAdInspector(InspectorCallback onDone) {
  m_core->Call("OpenAdInspector");
  std::optional<AdError> error;
  double latency;
  {
    std::lock_guard lock(m_core->mutex);
    ++m_core->inspectorOpens;
    // Result and latency are taken at the call, so SetInspectorResult affects later openings only.
    error = m_core->inspectorError;
    latency = m_core->inspectorLatency;
  }
  std::shared_ptr<Core> core = m_core;
  m_core->Schedule(latency, [core, error, onDone = std::move(onDone)] {
    core->Event(error ? "inspector failed(" + error->message + ")" : std::string("inspector opened"));
    if (onDone) core->Deliver([onDone, error] { onDone(error); });
  });
}

void AdsStandIn::Pump(double realSeconds) { m_scheduler.Pump(realSeconds); }

std::optional<ShownAdCard> AdsStandIn::ShowingAd() const {
  std::lock_guard lock(m_core->mutex);
  if (!m_core->showing) return std::nullopt;
  const Core::Showing& s = *m_core->showing;
  // Clamped, so a close that is due but has not run yet does not give a negative time.
  double remaining = s.closesAt < 0.0 ? 0.0 : std::max(0.0, s.closesAt - m_scheduler.Now());
  return ShownAdCard{s.kind, s.adUnitId, remaining};
}

std::vector<BannerState> AdsStandIn::Banners() const {
  std::lock_guard lock(m_core->mutex);
  std::vector<BannerState> out;
  auto& banners = m_core->banners;
  // Expired entries are removed on reading, so the list does not keep growing. A const method can
  // do this because m_core points to a Core that is not const.
  banners.erase(std::remove_if(banners.begin(), banners.end(), [](const auto& w) { return w.expired(); }),
                banners.end());
  for (const auto& weak : banners) {
    if (auto banner = weak.lock()) {
      if (auto state = banner->StateLocked()) out.push_back(*state);
    }
  }
  return out;
}

bool AdsStandIn::DismissShowingAd() {
  std::shared_ptr<FullScreenAdStandIn> ad;
  {
    std::lock_guard lock(m_core->mutex);
    // Only the strong pointer is fetched under the lock, because Dismiss locks for itself. The
    // pointer also keeps the ad alive through that call.
    if (m_core->showing) ad = m_core->showing->ad.lock();
  }
  if (!ad) return false;
  ad->Dismiss();
  return true;
}

void AdsStandIn::SetInitScript(AdsInitScript script) {
  std::lock_guard lock(m_core->mutex);
  // Initialize copies this when called, so a change made afterwards does not reach an
  // initialisation already under way.
  m_core->init = std::move(script);
}

void AdsStandIn::SetDefaultUnitScript(AdUnitScript script) {
  std::lock_guard lock(m_core->mutex);
  m_core->defaultUnit = std::move(script);
}

void AdsStandIn::ScriptUnit(const std::string& adUnitId, AdUnitScript script) {
  std::lock_guard lock(m_core->mutex);
  // Replaces the unit's earlier script. Pending loads and loaded full-screen ads keep their
  // copies, while a banner looks its script up again at each LoadAd.
  m_core->units[adUnitId] = std::move(script);
}

void AdsStandIn::SetInspectorResult(std::optional<AdError> error, double latencySeconds) {
  std::lock_guard lock(m_core->mutex);
  m_core->inspectorError = std::move(error);
  m_core->inspectorLatency = latencySeconds;
}

void AdsStandIn::SetDelivery(DeliverOn where) {
  std::lock_guard lock(m_core->mutex);
  m_core->delivery = where;
}

// This and the getters below return copies made under the lock, so a result stays as it was while
// further calls and events are recorded.
std::vector<std::string> AdsStandIn::Calls() const {
  std::lock_guard lock(m_core->mutex);
  return m_core->calls;
}

std::vector<std::string> AdsStandIn::Events() const {
  std::lock_guard lock(m_core->mutex);
  return m_core->events;
}

std::vector<AdLoadRecord> AdsStandIn::Loads() const {
  std::lock_guard lock(m_core->mutex);
  return m_core->loads;
}

std::vector<MediationConsentRecord> AdsStandIn::Consents() const {
  std::lock_guard lock(m_core->mutex);
  return m_core->consents;
}

std::optional<RequestConfiguration> AdsStandIn::Configuration() const {
  std::lock_guard lock(m_core->mutex);
  return m_core->configuration;
}

std::optional<bool> AdsStandIn::AppPauseOnBackground() const {
  std::lock_guard lock(m_core->mutex);
  return m_core->pauseOnBackground;
}

int AdsStandIn::InspectorOpens() const {
  std::lock_guard lock(m_core->mutex);
  return m_core->inspectorOpens;
}

}  // namespace engine
