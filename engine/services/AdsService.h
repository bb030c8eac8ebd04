#pragma once
// The mobile ads service with mediation, as the game's ad manager uses it: initialisation with
// a per-adapter status map, a request configuration, ad requests with extras, consent values
// for the mediation networks, full-screen ads (interstitial, rewarded, rewarded interstitial)
// loaded by unit id, banner views, and the ad inspector.
//
// Threads: the initialisation callback, load completions, full-screen events, reward callbacks,
// banner load events and the inspector callback may arrive on any thread (a real service raises
// them on threads of its own); receivers set flags and hand the rest to the main-thread
// dispatcher. Every other call is made on the main thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AdKind { Interstitial, Rewarded, RewardedInterstitial, Banner };

/// "interstitial", "rewarded", "rewarded interstitial", "banner".
std::string_view AdKindName(AdKind kind);

/// A load or show error of the service.
struct AdError {
  int code = 0;
  std::string message;
  std::string domain;
  /// The mediation response, when the service has one for this error.
  std::optional<std::string> responseInfo;

  /// "Code: <code>, Message: <message>, Domain: <domain>".
  std::string ToString() const;
};

/// What a rewarded ad grants.
struct AdReward {
  std::string type;
  double amount = 0.0;
};

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

/// "Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center".
std::string_view AdPositionName(AdPosition position);

/// A banner size in density-independent points (dp).
struct AdSize {
  enum class Type { Standard, SmartBanner, AnchoredAdaptive };
  /// Width standing for the full screen width.
  static constexpr int kFullWidth = -1;

  int width = 0;   ///< dp, or kFullWidth
  int height = 0;  ///< dp; 0 where the service chooses it (smart and adaptive sizes)
  Type type = Type::Standard;

  static AdSize Banner() { return {320, 50, Type::Standard}; }
  static AdSize MediumRectangle() { return {300, 250, Type::Standard}; }
  static AdSize IABBanner() { return {468, 60, Type::Standard}; }
  static AdSize Leaderboard() { return {728, 90, Type::Standard}; }
  static AdSize SmartBanner() { return {kFullWidth, 0, Type::SmartBanner}; }
  static AdSize Custom(int widthDp, int heightDp) { return {widthDp, heightDp, Type::Standard}; }
  /// Full-width (or the given width) adaptive banner anchored to a screen edge.
  static AdSize CurrentOrientationAnchoredAdaptive(int widthDp) { return {widthDp, 0, Type::AnchoredAdaptive}; }

  bool operator==(const AdSize&) const = default;
  /// "320x50", "SmartBanner", "Adaptive(<width>)".
  std::string ToString() const;
};

/// One ad request. Extras travel to the service with the request ("npa" among them).
struct AdRequest {
  std::map<std::string, std::string> extras;
};

/// Service-wide request settings.
struct RequestConfiguration {
  std::vector<std::string> testDeviceIds;
  std::optional<bool> tagForChildDirectedTreatment;
};

enum class AdapterState { NotReady, Ready };

struct AdapterStatus {
  std::string name;
  AdapterState initializationState = AdapterState::NotReady;
  std::string description;
  int latencyMillis = 0;
};

/// The status handed to the initialisation callback. An adapter may still become ready after
/// the callback; readers poll it (thread-safe).
class InitializationStatus {
 public:
  explicit InitializationStatus(std::vector<AdapterStatus> adapters);

  /// Every mediation adapter, in the service's order.
  std::vector<AdapterStatus> AdapterStatusMap() const;
  std::optional<AdapterStatus> FindAdapter(std::string_view name) const;
  /// Service side: an adapter's state changes.
  void SetAdapterState(std::string_view name, AdapterState state, std::string_view description);

 private:
  mutable std::mutex m_mutex;
  std::vector<AdapterStatus> m_adapters;
};

/// A loaded interstitial, rewarded or rewarded-interstitial ad. Shows once.
class FullScreenAd {
 public:
  using Handler = std::function<void()>;
  using ErrorHandler = std::function<void(const AdError&)>;
  /// The reward record; empty when the service reports the end without one.
  using RewardCallback = std::function<void(std::optional<AdReward>)>;

  virtual ~FullScreenAd() = default;

  virtual AdKind Kind() const = 0;
  virtual std::string AdUnitId() const = 0;
  /// Shows the ad; the reward callback is used by the rewarded kinds only.
  virtual void Show(RewardCallback onReward) = 0;
  void Show() { Show(RewardCallback{}); }
  /// Releases the ad; no event of it arrives afterwards.
  virtual void Destroy() = 0;

  /// Event handlers (one each; setting replaces). Raised on any thread.
  void SetOnOpened(Handler handler);
  void SetOnClosed(Handler handler);
  void SetOnFailedToShow(ErrorHandler handler);

 protected:
  void RaiseOpened();
  void RaiseClosed();
  void RaiseFailedToShow(const AdError& error);

 private:
  mutable std::mutex m_handlerMutex;
  Handler m_onOpened;
  Handler m_onClosed;
  ErrorHandler m_onFailedToShow;
};

/// A banner view created at a position or at x, y (dp from the top-left corner).
class BannerView {
 public:
  using Handler = std::function<void()>;
  using ErrorHandler = std::function<void(const AdError&)>;

  virtual ~BannerView() = default;

  virtual std::string AdUnitId() const = 0;
  virtual AdSize Size() const = 0;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetPosition(AdPosition position) = 0;
  virtual void SetPosition(int x, int y) = 0;
  virtual void Destroy() = 0;
  /// The view's size in screen pixels.
  virtual float GetWidthInPixels() const = 0;
  virtual float GetHeightInPixels() const = 0;

  /// Event handlers (one each; setting replaces). Raised on any thread.
  void SetOnLoaded(Handler handler);
  void SetOnLoadFailed(ErrorHandler handler);

 protected:
  void RaiseLoaded();
  void RaiseLoadFailed(const AdError& error);

 private:
  mutable std::mutex m_handlerMutex;
  Handler m_onLoaded;
  ErrorHandler m_onLoadFailed;
};

/// A full-screen ad on screen, for the desktop program that draws it as a test card.
struct ShownAdCard {
  AdKind kind = AdKind::Interstitial;
  std::string adUnitId;
  double remainingSeconds = 0.0;  ///< until it closes itself; 0 when it will not
};

/// A banner view's state, for the desktop program that draws it as a test banner.
struct BannerState {
  std::string adUnitId;
  AdSize size;
  AdPosition position = AdPosition::Top;
  int x = 0;  ///< dp, when placed by x and y
  int y = 0;
  bool placedByXY = false;
  bool loaded = false;
  bool visible = false;
  float widthPx = 0.0f;
  float heightPx = 0.0f;
};

class AdsService {
 public:
  using InitializationCallback = std::function<void(std::shared_ptr<const InitializationStatus>)>;
  /// Either an ad or an error.
  using LoadCallback = std::function<void(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error)>;
  /// Empty error when the inspector opened.
  using InspectorCallback = std::function<void(std::optional<AdError> error)>;

  virtual ~AdsService() = default;

  /// Starts the service; the callback arrives once, on the service's thread.
  virtual void Initialize(InitializationCallback onComplete) = 0;
  virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
  virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
  /// A consent value handed to one mediation network's own settings.
  virtual void SetMediationConsent(std::string_view network, std::string_view key, std::string_view value) = 0;

  virtual void LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded) = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded) = 0;
  virtual void LoadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                          LoadCallback onLoaded) = 0;
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                       AdPosition position) = 0;
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, int x, int y) = 0;

  virtual void OpenAdInspector(InspectorCallback onDone) = 0;

  /// Advances the service by real seconds (the service hub calls it every frame, paused or not).
  virtual void Pump(double realSeconds) { (void)realSeconds; }
  /// The full-screen ad on screen, where this service draws none of its own.
  virtual std::optional<ShownAdCard> ShowingAd() const { return std::nullopt; }
  /// The live banner views, where this service draws none of its own.
  virtual std::vector<BannerState> Banners() const { return {}; }
};

}  // namespace engine
