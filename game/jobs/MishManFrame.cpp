// MishMan per frame: the offer timer, the leg clock, the job HUD and the job's transitions from
// acceptance to arrival.

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/ads/AdMob_Manager.h"
#include "game/controls/CameraManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/screens/TargetPointer.h"
#include "game/jobs/ActiveVehicle.h"
#include "game/jobs/ControllerStopTimer.h"
#include "game/jobs/ExtraTimeHandler.h"
#include "game/jobs/FireGroupHandler.h"
#include "game/jobs/GarageManager.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/PedSounds.h"
#include "game/jobs/PedestrianTransporter.h"
#include "game/jobs/TipUpdate.h"
#include "game/vehicles/FlightMonitor.h"

namespace {

constexpr const char* kTag = "jobs";
constexpr float kBoardingTime = 2;       // s the passenger takes to get in
constexpr float kStopBeforeExit = 1.2f;  // s parked before the passenger gets out
constexpr float kExitTime = 2;           // s the passenger takes to walk away
constexpr float kBingBeforeEnd = 1;      // s into the walk-away the pass bing sounds
// Longer than the waits it covers (2 s of boarding, 1.2 s before the exit), so the job replaces or
// clears it at the end of the step.
constexpr float kHold = 8;               // s of boarding hold, released early by the job

float Now() { return engine::Time::time(); }

// Looks at slot 0 only; without an ad manager the answer is no, so the extra-time offer stays
// away.
bool RewardReady() {
  AdMob_Manager* ads = AdMob_Manager::instance.get();
  return ads && ads->rewardIsReady[0];
}

// Prefers the rig's camera and falls back on the engine's main one. Null when there is neither,
// which Measure() treats as a yaw of 0.
engine::Transform* MainCameraTransform() {
  CameraManager* rig = CameraManager::Instance.get();
  engine::Camera* camera = rig && rig->MainCamera ? rig->MainCamera.get() : engine::Camera::main();
  return camera ? camera->transform() : nullptr;
}

}  // namespace

// The prompt is declined before the screen check, so a pause or the garage withdraws an open offer
// even when another screen has replaced the in-game one. EndOfJobStates() then runs ahead of the
// branch, so a job that just went idle can count towards the next offer in the same frame.
void MishMan::Update() {
  GameManager* game = gm();
  if (game && (game->IsPaused || GarageManager::inGarage) && IsMissionPrompted) DeclineMission();
  // Job clocks and transitions stand still under any other screen.
  ScreenManager* screens = screenMan();
  if (!screens || !screens->IsIngame()) return;
  EndOfJobStates();
  // While waiting for the player to return to the vehicle no offer is timed. A job still flagged
  // as running keeps its clock and HUD, but this state lies outside the range that can time out
  // and matches no check in Transitions().
  if (JobState == STATE_FAILED_22) {
    if (IsInMission) JobFrame();
    return;
  }
  if (IsInMission) JobFrame();
  else OfferTiming();
}

// A passed or failed job ends once the player is back in the vehicle.
void MishMan::EndOfJobStates() {
  if (JobState == STATE_PASSED_20) HideTutorials();
  // A pass and a failure share STATE_FAILED_22 as their waiting state, so being in it does not
  // mean the job failed. The state holds for as many frames as the player stays out of vehicle
  // mode, and falls through to idle at once if the player is already in it.
  if (JobState == STATE_PASSED_20 || JobState == STATE_FAILED_21) JobState = STATE_FAILED_22;
  if (JobState != STATE_FAILED_22) return;
  GameManager* game = gm();
  if (game && !game->IsInVehicleMode) return;
  HideTutorials();
  HasCompletedTutorial = true;
  JobState = STATE_IDLE;
}

// The idle time grows only while an offer would be possible: no job state, garage, flight
// tutorial, open prompt or disabled jobs.
void MishMan::OfferTiming() {
  if (JobState != STATE_IDLE || GarageManager::inGarage || FlightMonitor::showingAnyTutorial()) return;
  if (IsMissionPrompted || disabledMissions) return;
  TimeSinceLastMissionPrompt += engine::Time::deltaTime();
  GameManager* game = gm();
  // The idle time above has already been added, so the quiet spell after a pause delays an offer
  // without losing the time counted towards it.
  if (!game || game->TimeSincePaused < kResumeQuiet) return;
  // Two thresholds: the first offer may come at kFirstOfferIdle, and once one has been made only
  // kOfferIdle counts.
  if (TimeSinceLastMissionPrompt >= kOfferIdle ||
      (TimeSinceLastMissionPrompt >= kFirstOfferIdle && !HasHadInitialMissionPrompt)) {
    PromptMission();
    HasHadInitialMissionPrompt = true;
  }
}

void MishMan::JobFrame() {
  // Time left before and after this frame's step, to detect a crossing. With a mark of 10 s, going
  // from 10.01 to 9.99 triggers the offer; the next frame starts at 9.99 and does not. While a
  // reward is processed the clock stands still, both values are equal and nothing can cross.
  const float before = totalMissionTime - timeInMission;
  if (!ExtraTimeHandler::processingReward) timeInMission += engine::Time::deltaTime();
  const float rest = totalMissionTime - timeInMission;
  // Once per downward crossing of the mark, and only with an ad to show.
  if (before > kExtraTimeOffer && rest <= kExtraTimeOffer && RewardReady()) {
    engine::Log::Info(kTag, "Showing extra time");
    if (GameManager* game = gm())
      if (ExtraTimeHandler* offer = game->extraTimeHandler.get()) offer->SetActive(true);
  }
  // Only the legs can run out (states 1 to 7); from the arrival on the clock runs out harmlessly.
  if (rest <= 0 && JobState >= STATE_ACCEPTED_1 && JobState <= STATE_PARK_ON_DROPOFF_7) {
    MissionFailed("Out of time!", false);
    return;
  }
  UpdateClockHud();
  // The target HUD is refreshed even when measuring failed and then shows the last values. The
  // transitions are skipped, because they would act on a stale distance and speed.
  const bool measured = Measure();
  UpdateTargetHud();
  if (measured) Transitions();
}

// --- Measurement and HUD ---------------------------------------------------------------------
bool MishMan::Measure() {
  engine::Transform* vehicle = ActiveVehicle::Transform();
  FireGroupHandler* site = TargetSite();
  if (!vehicle || !site) return false;
  const engine::Vector3 target = site->MedianPosition();
  const engine::Vector3 from = vehicle->position();
  m_distance = (target - from).magnitude();
  engine::Rigidbody* body = ActiveVehicle::Body();
  m_speed = body ? body->velocity().magnitude() : 0.0f;
  engine::Transform* eye = MainCameraTransform();
  const float yaw = eye ? eye->localEulerAngles().y : 0.0f;
  // The angle on the ground plane, turned so that 0 is straight ahead of the camera. With yaw 0, a
  // target along +z gives 90 + 0 - 90 = 0 and one along +x gives 0 - 90 = -90. Once the camera has
  // yaw 90, that +x target gives 0.
  m_direction = std::atan2(target.z - from.z, target.x - from.x) * engine::Mathf::Rad2Deg + (yaw - 90);
  if (TargetPointer* pointer = TargetPointer::Instance.get()) {
    pointer->transform()->SetPosition(target);
    // The world pointer shows only on the two driving legs; inside a parking zone it is off.
    pointer->doDraw = JobState == STATE_GOTOMARKER_3 || JobState == STATE_DELIVER_PED_6;
  }
  return true;
}

void MishMan::UpdateClockHud() {
  if (engine::UISprite* inner = MissionTimeRemainingInner.get()) {
    // The used share of the leg sets the bar's right edge: 15 s of 60 gives 0.25, so the edge sits
    // at 0.75. A limit of 0 counts as fully used, which avoids the division and empties the bar.
    const float used = totalMissionTime > 0 ? timeInMission / totalMissionTime : 1.0f;
    inner->rightAnchor.relative = 1 - used;
    inner->rightAnchor.absolute = 0;
    inner->UpdateAnchors();
  }
  if (MissionTimeRemainingLabel) MissionTimeRemainingLabel->SetText(FormatClock(totalMissionTime - timeInMission));
}

void MishMan::UpdateTargetHud() {
  if (engine::Transform* arrow = MissionArrowTransform.get()) arrow->SetLocalEulerAngles({0, 0, m_direction});
  if (MissionDistanceLabel) MissionDistanceLabel->SetText(FormatDistance(m_distance));
}

// Falls back on the world origin without a vehicle, so the sounds played from here still have a
// position.
engine::Vector3 MishMan::VehiclePosition() const {
  engine::Transform* vehicle = ActiveVehicle::Transform();
  return vehicle ? vehicle->position() : engine::Vector3::zero;
}

// --- Transitions -----------------------------------------------------------------------------
// In this order within one frame: a transition can lead straight into the next check.
void MishMan::Transitions() {
  FireGroupHandler* pickup = ActiveFireGroup.get();
  if (JobState == STATE_ACCEPTED_1) {
    SetBrief("Follow the [FFFFFF]arrow[-] to [FFAA11]" + (pickup ? pickup->MissionPrompt : "") + "[-]");
    HideTutorials();
    JobState = STATE_GOTOMARKER_3;
    // Inside the zone already, the job carries on and asks for parking in the same frame;
    // otherwise no later check applies.
    if (m_distance >= kParkZone) return;
  }
  if (JobState == STATE_GOTOMARKER_3 && m_distance < kParkZone) {
    PlayRadio(static_cast<int>(SoundManager::SoundList::Radio_OnScene1), 2);
    SetBrief("Park on the pickup marker!");
    HideTutorials();
    JobState = STATE_PARK_ON_PICKUP_4;
  }
  if (JobState == STATE_PARK_ON_PICKUP_4) AtPickup();
  if (JobState == STATE_WAIT_PED_ENTER_5) Boarding();
  // Comes after Boarding(), so the tip label is already up to date on the frame the passenger has
  // got in.
  if (JobState == STATE_DELIVER_PED_6 || JobState == STATE_PARK_ON_DROPOFF_7) {
    UpdateTipValue();
    TipUpdate::setLabelValue(paddedFormattedTip());
  }
  if (JobState == STATE_DELIVER_PED_6 && m_distance < kParkZone) {
    SetBrief("Park on the marker");
    JobState = STATE_PARK_ON_DROPOFF_7;
  }
  if (JobState == STATE_PARK_ON_DROPOFF_7) AtDropoff();
  if (JobState == STATE_FADE_BACK_IN_8) Arriving();
  if (JobState == STATE_PED_EXITING_9) Leaving();
}

void MishMan::AtPickup() {
  PedestrianTransporter* spot = ActiveFireGroup ? ActiveFireGroup->pedestrianTransporter.get() : nullptr;
  // The idle check makes the greeting happen once per approach: SetState() leaves IDLE here, and
  // only driving out of the zone below puts the passenger back to it.
  if (m_distance < kEmoteDistance && spot && spot->currentState == PEDSTATE::IDLE) {
    spot->SetState(PEDSTATE::EMOTE);
    PlayPassengerVoice(SOUNDTYPE::OUCH);
  }
  if (m_distance > kParkZone) {
    SetBrief("Go back to the parking zone!");
    PlayRadio(static_cast<int>(SoundManager::SoundList::Radio_OnScene1), 2);
    HideTutorials();
    JobState = STATE_GOTOMARKER_3;
    if (spot) spot->SetState(PEDSTATE::IDLE);
  }
  // Both conditions are needed: rolling across the marker does not count, nor does stopping
  // elsewhere in the zone.
  if (m_distance < kMarkerRadius && m_speed < kStoppedSpeed) {
    SetBrief("Hang on!");
    HideTutorials();
    JobState = STATE_WAIT_PED_ENTER_5;
    // Start of the boarding wait. Boarding() runs later in this same frame, finds no time elapsed
    // and returns.
    pedStartTime = Now();
    ControllerStopTimer::SetStopTime(kHold);
    Fade(true, false);
    SetBoardingCamera(spot ? spot->transform() : nullptr);
    // From here the spot's own Update() walks towards the vehicle until the boarding time is up;
    // how far it gets does not matter to the job.
    if (spot) spot->SetState(PEDSTATE::WALKING);
  }
}

void MishMan::Boarding() {
  if (Now() <= pedStartTime + kBoardingTime) return;
  pedStartTime = 0;
  Fade(false, false);
  // Ends the longer hold set in AtPickup(), giving the controls back as soon as the passenger is
  // in.
  ControllerStopTimer::SetStopTime(0);
  SetBoardingCamera(nullptr);
  JobState = STATE_DELIVER_PED_6;
  PlayPassengerVoice(SOUNDTYPE::LETSGO);
  if (ActiveFireGroup) ActiveFireGroup->Driven();
  FireGroupHandler* dropoff = ActiveDropGroup.get();
  SetBrief("Get the passenger to [FFAA11]" + (dropoff ? dropoff->MissionPrompt : "") + "[-]");
  if (dropoff) dropoff->BecomeDropPoint();
  // The second leg and the checks after this one measure to the drop-off from here on.
  Measure();
  totalMissionTime = LegLimit(m_distance);
  timeInMission = 0;
  if (CameraManager* rig = camMan()) rig->ResetManualCameraMovement(true);
}

void MishMan::AtDropoff() {
  if (m_distance > kParkZone) {
    SetBrief("Go back to the marker!");
    JobState = STATE_DELIVER_PED_6;
  }
  // The state is tested again because the block above may just have sent the job back to driving.
  if (JobState == STATE_PARK_ON_DROPOFF_7 && m_distance < kMarkerRadius && m_speed < kStoppedSpeed) {
    JobState = STATE_FADE_BACK_IN_8;
    pedStartTime = Now();
    ControllerStopTimer::SetStopTime(kHold);
    Fade(true, true);
    SetBrief("Great job!");
  }
}

void MishMan::Arriving() {
  if (Now() <= pedStartTime + kStopBeforeExit) return;
  // pedStartTime is reused: until now it marked the stop, from here it marks the start of the
  // walk-away that Leaving() times.
  pedStartTime = Now();
  ControllerStopTimer::SetStopTime(kExitTime);
  Fade(false, false);
  // The pickup's spot is used again at the drop-off, since it is what carries the passenger. It is
  // activated and placed 2 m to the vehicle's right before it starts walking away.
  PedestrianTransporter* spot = ActiveFireGroup ? ActiveFireGroup->pedestrianTransporter.get() : nullptr;
  SetBoardingCamera(spot ? spot->transform() : nullptr);
  if (spot) {
    spot->sceneObject()->SetActive(true);
    engine::Transform* vehicle = ActiveVehicle::Transform();
    if (vehicle) spot->transform()->SetPosition(vehicle->position() + vehicle->right() * 2);
    spot->SetState(PEDSTATE::WALKINGAWAY);
  }
  PlayPassengerVoice(SOUNDTYPE::THANKS);
  // Now rather than later: the level-passed screen pauses, and a sound still due would wait
  // behind the claim.
  if (SoundManager* sounds = soundMan())
    sounds->PlaySound(SoundManager::SoundList::LevelPassed, VehiclePosition(), 1, 1);
  JobState = STATE_PED_EXITING_9;
  SetBrief("Great job!");
}

void MishMan::Leaving() {
  // Tested ahead of the exit time, so one long frame that jumps past both marks still plays the
  // bing. The flag keeps it to once while the walk-away lasts.
  if (!m_passBingPlayed && Now() > pedStartTime + kBingBeforeEnd) {
    if (SoundManager* sounds = soundMan())
      sounds->PlaySound(SoundManager::SoundList::CashBing, VehiclePosition(), 1, 1);
    m_passBingPlayed = true;
  }
  if (Now() <= pedStartTime + kExitTime) return;
  pedStartTime = Now();
  ControllerStopTimer::SetStopTime(0);
  SetBoardingCamera(nullptr);
  SetBrief("");
  if (CameraManager* rig = camMan()) rig->ResetManualCameraMovement(true);
  // Last, after the controls, camera and brief have been put back, so completion starts from a
  // normal driving view.
  MissionComplete();
}
