/*
 * Takes a passenger job from offer to end. PromptMission draws two sites, makes a passenger and
 * shows the offer; AcceptMission turns the drawn ids into the active sites, draws the base tip and
 * sets the first leg's clock, and DeclineMission returns to idle. MissionFailed and
 * MissionComplete record the result and set the end state. These paths share ResetJob, which
 * clears the HUD, sites, camera and delayed calls but leaves JobState and the tip account alone,
 * so callers set the state themselves and the level-passed screen can still read the tip.
 */
#include "game/jobs/MishMan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UILabel.h"
#include "game/controls/CameraManager.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/framework/feedback/SuperFuntimeFadeScript.h"
#include "game/framework/feedback/TT.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/screens/TargetPointer.h"
#include "game/jobs/ControllerStopTimer.h"
#include "game/jobs/ExtraTimeHandler.h"
#include "game/jobs/FireGroupHandler.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/PedGenerator.h"
#include "game/jobs/PedSounds.h"
#include "game/jobs/StuntManager.h"
#include "game/jobs/TipUpdate.h"
#include "game/world/Pedestrian.h"

engine::Ref<MishMan> MishMan::Instance;

namespace {

constexpr const char* kTag = "jobs";

constexpr std::array<const char*, 3> kFemaleTitles = {"Mrs", "Miss", "Ms"};
constexpr std::array<const char*, 3> kMaleTitles = {"Mr", "Mr", "Mr"};
constexpr std::array<const char*, 15> kSurnames = {"Pennicott", "Ashcombe", "Thornley",  "Mallowby",  "Ferrick",
                                                   "Dunmarsh",  "Quillan",  "Brackley",  "Hollowell", "Venning",
                                                   "Corlow",    "Ambery",   "Stroudley", "Whistlow",  "Garnock"};

// Wraps the text in the label's colour markup; the closing [-] keeps the colour from running into
// the rest of the sentence.
std::string Highlight(const std::string& s) { return "[FFAA11]" + s + "[-]"; }

template <std::size_t N>
const char* Draw(const std::array<const char*, N>& list) {
  // Relies on the integer Range leaving out its upper bound, since N itself would index past the
  // end.
  return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(N)))];
}

// Accepts an empty reference, and leaves an object alone that is already in the wanted state.
void SetShown(const engine::Ref<engine::SceneObject>& o, bool shown) {
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}

}  // namespace

const engine::CallTable* MishMan::Calls() const {
  static const engine::CallTable table = engine::CallTable::Of<MishMan>({
      {"Repeater", &MishMan::Repeater},
      {"ReRepeater", &MishMan::ReRepeater},
      {"PromptMission", &MishMan::PromptMission},
  });
  return &table;
}

// --- Fixed rules -------------------------------------------------------------------------------
float MishMan::LegLimit(float distance) { return 40 + 90 * engine::Mathf::Clamp01(distance / 2000); }

// Cuts fractions and does not wrap at an hour: 125.7 s gives "02:05" and 3725 s gives "62:05".
std::string MishMan::FormatClock(float seconds) {
  const float t = std::max(seconds, 0.0f);
  const int minutes = static_cast<int>(std::floor(t / 60));
  const int secs = static_cast<int>(std::floor(std::fmod(t, 60.0f)));
  return TT::moarZeros(minutes, 2) + ":" + TT::moarZeros(secs, 2);
}

std::string MishMan::FormatDistance(float metres) {
  char text[48];
  std::snprintf(text, sizeof text, metres < 1000 ? "%.1fm" : "%.0fm", static_cast<double>(metres));
  return text;
}

// --- Lifecycle ---------------------------------------------------------------------------------
void MishMan::Awake() {
  if (!Instance) Instance = this;
  // The tip adjuster sleeps until AcceptMission wakes it; ResetJob puts it back to sleep.
  if (StuntManager* stunts = stuntManager.get()) stunts->sceneObject()->SetActive(false);
}

void MishMan::OnDisable() {
  // An open offer counts as declined, analytics included. A job already accepted is not ended
  // here.
  if (IsMissionPrompted) DeclineMission();
}

// --- Sites -------------------------------------------------------------------------------------
FireGroupHandler* MishMan::Site(int index) const {
  if (index < 0 || index >= static_cast<int>(FireGroups.size())) return nullptr;
  return FireGroups[static_cast<std::size_t>(index)].get();
}

// Follows JobState alone, so the target switches to the drop-off the moment state 6 is set. The
// end states 20 and up also give the drop-off.
FireGroupHandler* MishMan::TargetSite() const {
  return JobState < STATE_DELIVER_PED_6 ? ActiveFireGroup.get() : ActiveDropGroup.get();
}

// Redraws until the site is neither the last offered nor the last played pickup and allows
// pickups. The loop is bounded because a short list may have no such site; the last draw then
// stands, even if it breaks these rules.
int MishMan::DrawPickup() const {
  const int count = static_cast<int>(FireGroups.size());
  if (count <= 1) return 0;
  int pick = 0;
  for (int draw = 0; draw < kMaxSiteDraws; ++draw) {
    pick = engine::Random::Range(0, count);
    FireGroupHandler* site = Site(pick);
    if (pick != LastPromptedPickupID && pick != LastPlayedPickupID && site && !site->noPickup) break;
  }
  return pick;
}

// A drop-off inside the pickup's parking zone would finish the job where it starts, so it is
// never drawn. When the draw finds nothing (few sites), the repeat rules go first; failing that,
// the site farthest from the pickup stands.
int MishMan::DrawDropoff(int pickup) const {
  const int count = static_cast<int>(FireGroups.size());
  if (count <= 1) return 0;
  FireGroupHandler* from = Site(pickup);
  auto farEnough = [&](int i) {
    FireGroupHandler* site = Site(i);
    // If either site is missing no distance can be measured and the candidate is refused.
    return i != pickup && site && from && (site->MedianPosition() - from->MedianPosition()).magnitude() >= kParkZone;
  };
  for (int draw = 0; draw < kMaxSiteDraws; ++draw) {
    int pick = engine::Random::Range(0, count);
    if (pick != LastPromptedDropId && pick != LastPlayedDropId && farEnough(pick)) return pick;
  }
  // Without the repeat rules the first site far enough away in list order is taken, not a random
  // one.
  for (int i = 0; i < count; ++i)
    if (farEnough(i)) return i;
  // A fallback that differs from the pickup even if no distance can be measured below: pickup 0
  // gives 1, any other gives 0.
  int farthest = pickup == 0 ? 1 : 0;
  // Starts below zero so that a site at distance 0 still counts as found.
  float best = -1;
  for (int i = 0; i < count; ++i) {
    FireGroupHandler* site = Site(i);
    if (i == pickup || !site || !from) continue;
    float d = (site->MedianPosition() - from->MedianPosition()).magnitude();
    if (d > best) {
      best = d;
      farthest = i;
    }
  }
  return farthest;
}

void MishMan::MakePassenger() {
  // The old passenger goes before the new one is made, so the sites never share two. The reference
  // is cleared next because its object no longer exists.
  if (Pedestrian* old = basePedestrian.get()) scene().DestroyImmediate(old->sceneObject());
  basePedestrian = nullptr;
  PedGenerator* generator = PedGenerator::Instance.get();
  engine::SceneObject* made = generator ? generator->GeneratePedUncached(true, true) : nullptr;
  Pedestrian* ped = made ? made->GetComponent<Pedestrian>() : nullptr;
  if (!ped) engine::Log::Warning(kTag, "no passenger could be made; the job runs without one");
  basePedestrian = ped;
  // Without a passenger the name is still drawn, with a male title, because the prompt text needs
  // one.
  const bool female = ped && ped->isFemale;
  pedName = std::string(female ? Draw(kFemaleTitles) : Draw(kMaleTitles)) + " " + Draw(kSurnames);
}

// --- Offer -------------------------------------------------------------------------------------
void MishMan::PromptMission() {
  if (GarageManager::inGarage) return;
  if (FireGroups.empty()) {
    engine::Log::Warning(kTag, "no job sites; no job offered");
    return;
  }
  // Must run before anything is shown: it hides the camera frame and the tutorials, cleans up the
  // sites and cancels delayed calls.
  ResetJob();
  IsMissionPrompted = true;

  const int pickup = DrawPickup();
  const int dropoff = DrawDropoff(pickup);
  // These ids carry the offer: AcceptMission, DeclineMission and Repeater look the sites up
  // through them.
  LastPromptedPickupID = pickup;
  LastPromptedDropId = dropoff;
  FireGroupHandler* from = Site(pickup);
  FireGroupHandler* to = Site(dropoff);

  SetShown(MissionPromptContainer, true);
  MakePassenger();
  for (const auto& site : FireGroups)
    if (site) site->cleanup();
  if (from) from->Prompt();
  SetShown(UICameraBorder, true);

  if (MissionPromptLabel) {
    MissionPromptLabel->SetText("Take " + Highlight(pedName) + " from " + Highlight(from ? from->MissionPrompt : "") +
                                " to " + Highlight(to ? to->MissionPrompt : "") + "?");
  }
  FirebaseAnalyticsManager::LogEvent("Job Prompted", "Type", "Job ID: " + std::to_string(pickup));
  if (!HasCompletedTutorial) ShowTutorial(TUTORIAL_ACCEPT_MISSION_0);

  JobState = STATE_PROMPT_0;
  PlayRadio(static_cast<int>(SoundManager::SoundList::Radio_PromptJob1), 4);
  ShowJobHud(false);
}

void MishMan::AcceptMission() {
  // Both sites are checked before any state changes, so an accept without a valid offer leaves
  // everything as it was.
  FireGroupHandler* pickup = Site(LastPromptedPickupID);
  FireGroupHandler* dropoff = Site(LastPromptedDropId);
  if (!pickup || !dropoff) {
    engine::Log::Warning(kTag, "no job offered; nothing to accept");
    return;
  }
  // Drops delayed calls still pending, so that none of them brings the offer back during the job.
  CancelInvoke();
  if (GameManager* game = gm()) SetShown(game->tipContainer, true);
  TipUpdate::setAdditionLabel("");
  TipUpdate::setAdditionValue("");

  ActiveFireGroup = pickup;
  ActiveDropGroup = dropoff;
  startTipValue = engine::Random::Range(minTipValue, maxTipValue);
  tipBonusValue = 0;
  cachedTipValue = 0;
  // Shows a tip of 0 for now; the base tip drawn above enters the cached value when UpdateTipValue
  // runs.
  TipUpdate::setLabelValue(paddedFormattedTip());

  SetShown(MissionPromptContainer, false);
  TimeSinceLastMissionPrompt = 0;
  IsMissionPrompted = false;
  IsInMission = true;
  timeInMission = 0;
  HideTutorials();
  MissionFailsInRow = 0;
  SetShown(UICameraBorder, false);

  pickup->Accept();
  dropoff->cleanup();
  if (StuntManager* stunts = stuntManager.get()) stunts->sceneObject()->SetActive(true);
  FirebaseAnalyticsManager::LogEvent("Job Accepted", "Type", "Job ID: " + std::to_string(LastPromptedPickupID));

  JobState = STATE_ACCEPTED_1;
  // Remembered apart from the offered ids, so that later draws avoid the sites last played as well
  // as those last offered.
  LastPlayedPickupID = LastPromptedPickupID;
  LastPlayedDropId = LastPromptedDropId;
  m_passBingPlayed = false;
  PlayRadio(static_cast<int>(SoundManager::SoundList::Radio_AcceptJob1), 2);

  // Needs the active sites and JobState set above, as they decide the target. The leg limit below
  // is then based on the fresh distance: 1000 m gives 40 + 45 = 85 s.
  Measure();
  UpdateTargetHud();
  totalMissionTime = LegLimit(m_distance);
  TipUpdate::setAdditionLabel("Drive Safely");
  TipUpdate::setAdditionValue("");
  ShowJobHud(true);
}

void MishMan::DeclineMission() {
  SetShown(MissionPromptContainer, false);
  IsMissionPrompted = false;
  if (AnalyticsStore* record = settings()) {
    ++record->missionsSkipped;
    FirebaseAnalyticsManager::LogEvent("Job Declined", "Total", record->missionsSkipped);
  }
  HideTutorials();
  FirebaseAnalyticsManager::LogEvent("Job Declined", "Type", "Job ID: " + std::to_string(LastPromptedPickupID));
  IsInMission = false;
  JobState = STATE_IDLE;
  // Restarts the idle count, so the next offer has to wait again.
  TimeSinceLastMissionPrompt = 0;
  ShowJobHud(false);
  if (FireGroupHandler* site = Site(LastPromptedPickupID)) site->Decline();
  SetShown(UICameraBorder, false);
  ResetJob();
}

// --- Ends --------------------------------------------------------------------------------------
void MishMan::MissionFailed(const std::string& Reason, bool Silent) {
  // Silent suppresses the message and the passenger's voice; the failure is still counted and
  // logged.
  if (!Silent) {
    if (IngameMessageManager* messages = messageMan()) messages->ShowMessage("Job Failed!\n" + Reason, 5, 1);
  }
  ++MissionFailsInRow;
  const std::string jobId = "Job ID: " + std::to_string(LastPlayedPickupID);
  FirebaseAnalyticsManager::LogEvent("Job Failed", jobId, Reason);
  if (AnalyticsStore* record = settings()) {
    ++record->missionsFailed;
    FirebaseAnalyticsManager::LogEvent("Job Failed", "Total: ", record->missionsFailed);
  }
  FirebaseAnalyticsManager::LogEvent("Job Failed", "InARow: ", MissionFailsInRow);
  JobState = STATE_FAILED_21;
  // Leaving the level fails the job without a word, so the passenger says nothing either.
  if (!Silent && ActiveFireGroup && basePedestrian) PlayPassengerVoice(SOUNDTYPE::FAIL);
  ResetJob();
}

void MishMan::MissionComplete() {
  // The pause that follows mutes the game; a bing still due would sound only after the claim.
  if (!m_passBingPlayed) {
    if (SoundManager* sounds = soundMan())
      sounds->PlaySound(SoundManager::SoundList::CashBing, VehiclePosition(), 1, 1);
  }
  m_passBingPlayed = false;
  if (AnalyticsStore* record = settings()) {
    ++record->missionsCompleted;
    FirebaseAnalyticsManager::LogEvent("Job Complete", "Total: ", record->missionsCompleted);
  }
  JobState = STATE_PASSED_20;
  // Must be settled before the level-passed screen opens, as that reads the cached tip when
  // enabled. A tip of 0 becomes 100.
  if (cachedTipValue == 0) cachedTipValue = static_cast<int>(kNoTipPay);
  if (ScreenManager* screens = screenMan()) screens->SetScreen(ScreenManager::ScreenType::LevelPassed, false);
  if (GameManager* game = gm()) game->SetPausedState(true);
  // Clears the tip display but not cachedTipValue, which the level-passed screen still has to
  // double or pay.
  ResetJob();
}

void MishMan::Cleanup() { ResetJob(); }

// Can be called in any job state and more than once, since it just hides, clears and cancels. It
// does not touch JobState, IsMissionPrompted or the offer panel; DeclineMission and AcceptMission
// handle those themselves.
void MishMan::ResetJob() {
  if (GameManager* game = gm())
    if (ExtraTimeHandler* offer = game->extraTimeHandler.get()) offer->Cleanup();
  if (TargetPointer* pointer = TargetPointer::Instance.get()) pointer->doDraw = false;
  IsInMission = false;
  ShowJobHud(false);
  CancelInvoke();
  for (const auto& site : FireGroups)
    if (site) site->cleanup();
  SetBoardingCamera(nullptr);
  ControllerStopTimer::SetStopTime(0);
  if (GameManager* game = gm()) SetShown(game->tipContainer, false);
  HideTutorials();
  TipUpdate::clear();
  SetShown(UICameraBorder, false);
  if (StuntManager* stunts = stuntManager.get()) {
    stunts->Clear();
    stunts->sceneObject()->SetActive(false);
  }
}

// --- Scene events ------------------------------------------------------------------------------
void MishMan::Repeater() {
  if (FireGroupHandler* site = Site(LastPromptedPickupID)) site->Prompt();
}

void MishMan::ReRepeater() { SetShown(UICameraBorder, false); }

void MishMan::AutoFill() {
  engine::SceneObject* fires = scene().Find("Fires");
  if (!fires) {
    engine::Log::Warning(kTag, "AutoFill: no object named Fires");
    return;
  }
  // The list is emptied only once "Fires" is found, so a failed search keeps the old sites. Job
  // ids follow the order of the children; those without a handler are skipped and take no id.
  FireGroups.clear();
  for (engine::Transform* child : fires->transform()->children())
    if (auto* site = child->sceneObject()->GetComponent<FireGroupHandler>()) FireGroups.emplace_back(site);
}

// --- Tip account -------------------------------------------------------------------------------
bool MishMan::canDoTips() const { return JobState == STATE_DELIVER_PED_6 || JobState == STATE_PARK_ON_DROPOFF_7; }

void MishMan::addTip(float v) {
  if (canDoTips()) tipBonusValue += v;
}

void MishMan::subtractTip(float v) {
  // Stops at 0, so penalties eat up the bonus but not the base tip: a bonus of 3 less 5 leaves 0.
  if (canDoTips()) tipBonusValue = std::max(tipBonusValue - v, 0.0f);
}

void MishMan::UpdateTipValue() {
  // The cast cuts the fraction: a base of 30 with a bonus of 7.8 gives 37. The result is held at
  // no less than a tenth of the base, here 3.
  cachedTipValue = static_cast<int>(std::max(startTipValue + tipBonusValue, startTipValue * 0.1f));
}

std::string MishMan::paddedFormattedTip() const { return "[sm1]x[/sm1]" + TT::price(cachedTipValue); }

// --- Helpers -----------------------------------------------------------------------------------
void MishMan::SetBrief(const std::string& text) {
  if (MissionBriefLabel) MissionBriefLabel->SetText(text);
}

void MishMan::ShowJobHud(bool shown) {
  SetShown(MissionTimeContainer, shown);
  SetShown(MissionArrowContainer, shown);
  SetShown(MissionBriefContainer, shown);
}

// Hides both lists, because the player may have switched between touch and controller since the
// overlay was shown.
void MishMan::HideTutorials() {
  for (const auto& t : TutorialsTouch) SetShown(t, false);
  for (const auto& t : TutorialsController) SetShown(t, false);
}

void MishMan::ShowTutorial(int index) {
  InputManager* input = InputManager::Instance.get();
  const auto& list = input && input->IsControllerActive() ? TutorialsController : TutorialsTouch;
  // An index beyond the list shows nothing, so a scene may leave the lists empty.
  if (index >= 0 && index < static_cast<int>(list.size())) SetShown(list[static_cast<std::size_t>(index)], true);
}

void MishMan::PlayRadio(int first, int count) {
  SoundManager* sounds = soundMan();
  if (!sounds) return;
  // Needs the variants to stand in a row in SoundList: a count of 4 picks the first entry or one
  // of the three after it.
  auto line = static_cast<SoundManager::SoundList>(first + engine::Random::Range(0, count));
  sounds->PlaySound(line, VehiclePosition(), 1, 1);
}

void MishMan::PlayPassengerVoice(SOUNDTYPE kind) {
  Pedestrian* ped = basePedestrian.get();
  PedSounds* voices = pedSounds();
  if (ped && voices) voices->PlayClip(ped->transform(), kind, ped->isFemale);
}

void MishMan::Fade(bool in, bool flipped) {
  // With doFades off this does nothing, so callers need not check the setting. The flipped
  // argument matters just for a fade in.
  if (!doFades) return;
  SuperFuntimeFadeScript* fade = SuperFuntimeFadeScript::Instance.get();
  if (!fade) return;
  if (in) fade->startFadeIn(flipped);
  else fade->startFadeOut();
}

// The override is static and would outlast the job, so ResetJob passes null to release the camera.
void MishMan::SetBoardingCamera(engine::Transform* target) { CameraManager::overrideObject = target; }
