#pragma once
// NagManager: times the game's friendly interruptions. A 200-coin gift leads into the rating
// prompt; two one-off free-cash gifts come early in a player's life; a daily cash gift grows each
// time. At most one such popup shows per stretch of in-game play, only at calm moments (in game,
// no job running or offered, not just after level entry or a resume, no other popup or flight
// tutorial), and never two within 30 s. It also keeps the clocks other parts read and gives the
// game its Unix time.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
}

class NagManager : public MonoBase {
  ENGINE_COMPONENT(NagManager)

 public:
  static constexpr float kNagSpacing = 30;         // s of game time between two popups
  static constexpr float kCalmSeconds = 10;        // s unpaused and s since the last job
  static constexpr float kRatingDelay = 2.5f;      // s from the gift's OK to the rating screen
  static constexpr int kRatingGift = 200;
  static constexpr int kFreeCash = 100;
  static constexpr int64_t kDaySeconds = 86400;
  static constexpr int64_t kGarageDailySeconds = 3600;

  /// The last created.
  static engine::Ref<NagManager> self;

  // --- Scene data -----------------------------------------------------------------------------
  /// The rating screen, activated to start the rating prompt.
  engine::Ref<engine::SceneObject> ratingHandler;

  // --- Runtime state --------------------------------------------------------------------------
  /// Game time of the last popup of this manager; 0 at start.
  float lastNagTime = 0;
  /// A popup was shown since the in-game screen last became topmost.
  bool hasNaggedThisPlay = false;
  /// The daily gift has been decided in this app run.
  bool gaveThanksForComingBackThisSession = false;
  /// Game time of the last level entry, s.
  float levelEnterTime = 0;

  NagManager() = default;

  /// Unpaused seconds since the app started (never reset).
  float timeSincePaused() const { return m_timeSincePaused; }
  /// Seconds since the last job ended; 0 while a job runs.
  float timeSinceMission() const { return m_timeSinceMission; }

  /// Seconds since 1970-01-01 UTC, truncated to 32 bits.
  static int32_t GetUnixTime();
  /// The same as a 64-bit count.
  static int64_t timestamp();
  /// Seconds since the last rating prompt.
  static int64_t timeSinceLastRatingPrompt();
  static bool isPaused();

  /// The rating gift: 200 coins, whose OK starts the rating prompt.
  void ShowPreRatingDialog();
  /// After 2.5 s of game time, stamps the prompt and opens the rating screen.
  void ShowRatingDialog();

 protected:
  // The last instance wins.
  void Awake() override;
  void Update() override;

 private:
  /// What the steps below share, taken once a frame.
  struct Moment {
    float now = 0;
    bool ingameTop = false;
    bool jobBusy = false;  // a job runs or is offered
    bool popupOpen = false;
    bool tutorial = false;
    bool allowed = false;
  };
  Moment TakeMoment();
  bool Calm(const Moment& m, float margin, int plays) const;
  bool TryRatingGift(const Moment& m);
  bool TryFreeCash(const Moment& m);
  bool TryFreeCashAgain(const Moment& m);
  bool TryDailyCash(const Moment& m);
  void MarkNagged(float now);
  /// Stores the records so that the store's next flush (the cash paid) writes the gift's flags.
  static void StoreRecords();
  static void ScheduleReminders();
  engine::Routine RatingPrompt();

  // Runtime state
  float m_timeSincePaused = 0;
  float m_timeSinceMission = 0;
};
