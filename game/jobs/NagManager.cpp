#include "game/jobs/NagManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/formats/UnixTime.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/MishMan.h"
#include "game/promo/LocalNotificationsManager.h"
#include "game/vehicles/FlightMonitor.h"

engine::Ref<NagManager> NagManager::self;

namespace {
constexpr const char* kTag = "jobs";

void Popup(const std::string& title, const std::string& body, MessagePopupManager::CallbackFunction ok = {}) {
  MessagePopupManager* popup = MonoBase::popupMan();
  if (!popup) {
    if (ok) ok();
    return;
  }
  if (ok) popup->ShowMessage(title, body, std::move(ok));
  else popup->ShowMessage(title, body);
}

std::string CoinBody(int amount, const char* tail) { return ":coin: [sub]x " + std::to_string(amount) + tail; }
}  // namespace

void NagManager::Awake() { self = this; }

// --- Clocks -------------------------------------------------------------------------------------
int32_t NagManager::GetUnixTime() { return engine::UnixTimeSeconds32(); }
int64_t NagManager::timestamp() { return engine::UnixTimeSeconds64(); }

int64_t NagManager::timeSinceLastRatingPrompt() {
  AnalyticsStore* record = settings();
  return timestamp() - (record ? record->lastRatePromptTime : 0);
}

bool NagManager::isPaused() {
  GameManager* game = gm();
  return game && game->IsPaused;
}

// --- Per frame ----------------------------------------------------------------------------------
void NagManager::Update() {
  const float dt = engine::Time::deltaTime();
  if (!isPaused()) m_timeSincePaused += dt;
  MishMan* jobs = mishMan();
  m_timeSinceMission = jobs && jobs->IsInMission ? 0 : m_timeSinceMission + dt;
  if (!settings()) return;

  const Moment m = TakeMoment();
  if (!m.ingameTop) hasNaggedThisPlay = false;
  // The order is the priority; one popup a frame at most.
  if (TryRatingGift(m)) return;
  if (TryFreeCash(m)) return;
  if (TryFreeCashAgain(m)) return;
  TryDailyCash(m);
}

NagManager::Moment NagManager::TakeMoment() {
  Moment m;
  m.now = engine::Time::time();
  ScreenManager* screens = screenMan();
  m.ingameTop = screens && screens->IsScreenTopmost(ScreenManager::ScreenType::Ingame);
  MishMan* jobs = mishMan();
  m.jobBusy = jobs && (jobs->IsInMission || jobs->IsMissionPrompted);
  MessagePopupManager* popup = popupMan();
  m.popupOpen = popup && popup->isOpen();
  m.tutorial = FlightMonitor::showingAnyTutorial();
  m.allowed = m.now > lastNagTime + kNagSpacing && !hasNaggedThisPlay;
  return m;
}

bool NagManager::Calm(const Moment& m, float margin, int plays) const {
  AnalyticsStore* record = settings();
  return m.ingameTop && record && record->totalPlays > plays && m.now >= levelEnterTime + margin &&
         m_timeSincePaused > kCalmSeconds && m_timeSinceMission >= kCalmSeconds && !m.jobBusy && !m.popupOpen;
}

void NagManager::MarkNagged(float now) {
  lastNagTime = now;
  hasNaggedThisPlay = true;
}

void NagManager::StoreRecords() {
  if (SaveDataManager* save = SaveDataManager::Instance.get()) save->SaveData();
}

bool NagManager::TryRatingGift(const Moment& m) {
  AnalyticsStore& record = *settings();
  const bool wanted = record.numRatingsAskedFor == 0 ||
                      (record.numRatingsAskedFor == 1 && !record.firstRatingFavourable &&
                       timeSinceLastRatingPrompt() > 3600 && m.now > 180);
  if (!wanted || !m.allowed || m.tutorial || !m.ingameTop || record.missionsCompleted < 2) return false;
  // Without a fuel manager there is no recent disable to wait for.
  FuelManager* fuel = fuelMan();
  const bool fuelSettled = !fuel || m.now > fuel->lastDisableTime + 3;
  if (m.now < levelEnterTime + 10 || m_timeSincePaused < kCalmSeconds || !fuelSettled ||
      m_timeSinceMission < kCalmSeconds || m.jobBusy || m.popupOpen)
    return false;
  MarkNagged(m.now);
  ShowPreRatingDialog();
  return true;
}

bool NagManager::TryFreeCash(const Moment& m) {
  AnalyticsStore& record = *settings();
  if (record.hasGivenFreeMoney || !m.allowed || !Calm(m, 5, 1) || m.tutorial) return false;
  record.hasGivenFreeMoney = true;
  FirebaseAnalyticsManager::LogEvent("Rewards", "Free Money", 1);
  MarkNagged(m.now);
  Popup("Pssst!", "We like you, so here's some free cash!");
  StoreRecords();
  CashManager::CashRoutine(kFreeCash);
  return true;
}

bool NagManager::TryFreeCashAgain(const Moment& m) {
  AnalyticsStore& record = *settings();
  if (record.hasGivenFreeMoney2 || !record.hasGivenFreeMoney || !m.allowed || !Calm(m, 5, 5) || m.tutorial)
    return false;
  record.hasGivenFreeMoney2 = true;
  FirebaseAnalyticsManager::LogEvent("Rewards", "Free Money (Again)", 1);
  MarkNagged(m.now);
  Popup("Pssst!", CoinBody(kFreeCash, "\n\nSome free cash..."));
  StoreRecords();
  CashManager::CashRoutine(kFreeCash);
  return true;
}

bool NagManager::TryDailyCash(const Moment& m) {
  AnalyticsStore& record = *settings();
  if (gaveThanksForComingBackThisSession) return false;
  // 64-bit arithmetic: the stored stamp is the record's 32-bit field.
  const int64_t now = timestamp();
  const int64_t since = now - static_cast<int64_t>(record.lastDailyCashTime);
  const bool quiet = m_timeSinceMission >= kCalmSeconds && !m.jobBusy && !m.popupOpen && !m.tutorial;
  const bool inGame = m.ingameTop && since > kDaySeconds;
  const bool inGarage = !m.ingameTop && GarageManager::inGarage && since > kGarageDailySeconds &&
                        m.now >= levelEnterTime + 5 && m_timeSincePaused > kCalmSeconds;
  if (!quiet || !(inGame || inGarage) || !m.allowed || !record.hasGivenFreeMoney) return false;
  const int old = record.lastDailyCashTime;
  record.lastDailyCashTime = engine::TruncateUnixSeconds(now);
  gaveThanksForComingBackThisSession = true;
  if (old == 0) {
    // The first stamp only starts the count.
    StoreRecords();
    return false;
  }
  MarkNagged(m.now);
  const int amount = record.dailyCashGiven * 100 + 100;
  Popup("Woohoo!", CoinBody(amount, "\n\nIt's all yours!"));
  FirebaseAnalyticsManager::LogEvent("Rewards", "Num daily cash rewards", record.dailyCashGiven);
  ++record.dailyCashGiven;
  StoreRecords();
  CashManager::CashRoutine(amount);
  ScheduleReminders();
  return true;
}

// The reminder notifications belong to the promo subsystem, which is not in this build yet.
void NagManager::ScheduleReminders() {
  if (LocalNotificationsManager* reminders = LocalNotificationsManager::instance.get()) reminders->ScheduleReminders();
  else engine::Log::Info(kTag, "daily gift paid; no reminders manager to schedule the reminders");
}

// --- Rating -------------------------------------------------------------------------------------
void NagManager::ShowPreRatingDialog() {
  engine::Ref<NagManager> nag(this);
  Popup("Woohoo!", CoinBody(kRatingGift, "\n\nIt's all yours!"), [nag] {
    if (NagManager* n = nag.get()) n->ShowRatingDialog();
  });
  CashManager::CashRoutine(kRatingGift);
}

void NagManager::ShowRatingDialog() { StartRoutine(RatingPrompt()); }

// The rating screen counts the prompt when it closes, so the count rises once per prompt.
engine::Routine NagManager::RatingPrompt() {
  co_await engine::Wait::Seconds(kRatingDelay);
  if (AnalyticsStore* record = settings()) record->lastRatePromptTime = timestamp();
  StoreRecords();
  if (engine::SceneObject* screen = ratingHandler.get()) screen->SetActive(true);
  else engine::Log::Warning(kTag, "no rating screen; the rating prompt is skipped");
}
