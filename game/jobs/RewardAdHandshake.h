#pragma once
// RewardAdHandshake: the one exchange every reward screen has with the ad manager. It subscribes
// three handlers (rewarded, failed to show, closed), asks for rewarded slot 0, and lets the first
// answer unsubscribe all three, so exactly one outcome is handled per ad: a finished ad reports
// its reward before its closing, and that closing is then not taken for an early one. The
// helpers below are the bookkeeping and popups the four reward screens share.

#include <functional>
#include <string>

namespace engine {
class UITweener;
struct AdReward;
}

class RewardAdHandshake {
 public:
  struct Handlers {
    std::function<void()> rewarded;
    std::function<void()> failedToShow;
    std::function<void()> closed;
  };

  RewardAdHandshake() = default;
  // A copied screen waits for no ad of the original's.
  RewardAdHandshake(const RewardAdHandshake&) {}
  RewardAdHandshake& operator=(const RewardAdHandshake&) { return *this; }
  ~RewardAdHandshake() { Unsubscribe(); }

  /// Subscribes the handlers and shows rewarded slot 0. A second start while one waits changes
  /// nothing. False (and nothing subscribed) when there is no ad manager.
  bool Start(Handlers handlers);
  /// Leaves the exchange; a later answer reaches nobody.
  void Unsubscribe();
  bool waiting() const { return m_waiting; }

  // --- Shared bookkeeping ---------------------------------------------------------------------
  /// The "Watched Reward" events with this cycle's and the all-time counts (not in the editor).
  static void LogWatched();
  /// rewardAdsFailed + 1 and its two "Failed to Show" events.
  static void CountFailure(const std::string& suffix);
  /// rewardAdsClosed + 1 and its "Ad closed!" event.
  static void CountClosed(const std::string& suffix);
  /// The modal box with an OK callback, or a plain OK when `ok` is empty.
  static void Popup(const std::string& title, const std::string& body, std::function<void()> ok = {});
  /// Starts the offer button's pulse while the offer runs and stops it, at rest, when it ends.
  static void PulseWhileOffered(engine::UITweener* tween, bool offerRuns);

  static constexpr const char* kFreebieText =
      "There was an error showing the advert - it's not your fault so here are some free coins!";
  static constexpr const char* kFailedText = "The ad failed to show!\n Try again later!";
  static constexpr const char* kClosedText = "Watch the whole ad for the reward!";

 private:
  void OnRewarded(engine::AdReward reward);
  void OnFailedToShow();
  void OnClosed();
  /// Unsubscribes, then runs `fn` (which may start a new exchange).
  void Finish(const std::function<void()>& fn);

  // Runtime state
  Handlers m_handlers;
  bool m_waiting = false;
};
