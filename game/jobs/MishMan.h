#pragma once
// MishMan: the passenger-job manager. Now and then, while the player drives, it offers a job: a
// passenger waits at one job site (the pickup) and wants to go to another (the drop-off).
// Accepting runs a timed leg to the pickup, the boarding, a timed leg to the drop-off and the
// arrival; the job then passes onto the level-passed screen, or fails when a leg's time runs out.
// It owns the job state, the two leg clocks, the site draw, the passenger's name, the job HUD,
// the boarding camera and fades, the job's voice and radio lines, the tip account and the job's
// analytics. MishMan.cpp holds the offer and the ways a job ends; MishManFrame.cpp the
// per-frame clock, HUD and transitions.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
class Transform;
class UILabel;
class UISprite;
}  // namespace engine
class FireGroupHandler;
class Pedestrian;
class StuntManager;
enum class SOUNDTYPE;

class MishMan : public MonoBase {
  ENGINE_COMPONENT(MishMan)

 public:
  // --- Job states (JobState) ------------------------------------------------------------------
  static constexpr int STATE_IDLE = -1;  // no offer, no job
  static constexpr int STATE_PROMPT_0 = 0;
  static constexpr int STATE_ACCEPTED_1 = 1;
  static constexpr int JOBSTATE_DEFAULTSET_2 = 2;  // never entered
  static constexpr int STATE_GOTOMARKER_3 = 3;
  static constexpr int STATE_PARK_ON_PICKUP_4 = 4;
  static constexpr int STATE_WAIT_PED_ENTER_5 = 5;
  static constexpr int STATE_DELIVER_PED_6 = 6;
  static constexpr int STATE_PARK_ON_DROPOFF_7 = 7;
  static constexpr int STATE_FADE_BACK_IN_8 = 8;
  static constexpr int STATE_PED_EXITING_9 = 9;
  static constexpr int STATE_EXIT_MESSAGE_10 = 10;  // never entered
  static constexpr int STATE_PASSED_20 = 20;
  static constexpr int STATE_FAILED_21 = 21;
  static constexpr int STATE_FAILED_22 = 22;

  static constexpr int TUTORIAL_ACCEPT_MISSION_0 = 0;

  // --- Fixed rules ----------------------------------------------------------------------------
  static constexpr float kParkZone = 40;        // m: inside it, park on the marker
  static constexpr float kMarkerRadius = 2;     // m: close enough to board or leave
  static constexpr float kStoppedSpeed = 0.5f;  // m/s: slow enough to board or leave
  static constexpr float kEmoteDistance = 5;    // m: the waiting passenger cheers
  static constexpr float kFirstOfferIdle = 10;  // s of idle in-game time before the first offer
  static constexpr float kOfferIdle = 45;       // s before each later offer
  static constexpr float kResumeQuiet = 5;      // s after a resume without an offer
  static constexpr float kExtraTimeOffer = 8;   // s left when the extra-time offer shows
  static constexpr int kMaxSiteDraws = 201;
  static constexpr float kNoTipPay = 100;  // paid for a passed job whose tip is 0

  /// The time limit of a leg of `distance` metres: 40 s at 0 m, 130 s from 2000 m on.
  static float LegLimit(float distance);
  /// "mm:ss" of a time in seconds (negative counts as 0).
  static std::string FormatClock(float seconds);
  /// The distance label: one decimal below 1000 m, none from there, then "m".
  static std::string FormatDistance(float metres);

  /// The first instance.
  static engine::Ref<MishMan> Instance;

  // --- Scene data -----------------------------------------------------------------------------
  /// The job sites; a site's index here is its job id.
  std::vector<engine::Ref<FireGroupHandler>> FireGroups;
  engine::Ref<engine::SceneObject> MissionTimeContainer;
  engine::Ref<engine::UILabel> MissionTimeRemainingLabel;
  /// Its right anchor shows the share of the leg's time left.
  engine::Ref<engine::UISprite> MissionTimeRemainingInner;
  engine::Ref<engine::SceneObject> MissionArrowContainer;
  engine::Ref<engine::Transform> MissionArrowTransform;
  engine::Ref<engine::UILabel> MissionDistanceLabel;
  engine::Ref<engine::SceneObject> MissionBriefContainer;
  engine::Ref<engine::UILabel> MissionBriefLabel;
  /// The offer with its accept and decline buttons.
  engine::Ref<engine::SceneObject> MissionPromptContainer;
  engine::Ref<engine::UILabel> MissionPromptLabel;
  /// Frame around the offered site's camera view.
  engine::Ref<engine::SceneObject> UICameraBorder;
  /// Fade the screen at boarding and at arrival.
  bool doFades = false;
  /// Job tutorial overlays for touch and for controller play; only entry 0 is shown.
  std::vector<engine::Ref<engine::SceneObject>> TutorialsTouch, TutorialsController;
  /// The tip adjuster; its object is active only during a job.
  engine::Ref<StuntManager> stuntManager;
  float minTipValue = 25;
  float maxTipValue = 40;

  // --- Runtime state --------------------------------------------------------------------------
  int JobState = STATE_IDLE;
  bool IsMissionPrompted = false;
  bool IsInMission = false;
  float timeInMission = 0;               // s of the current leg
  float totalMissionTime = 0;            // s, the current leg's limit
  float TimeSinceLastMissionPrompt = 0;  // s of idle in-game time
  /// False until the first job has ended; until then each offer shows tutorial 0.
  bool HasCompletedTutorial = false;
  bool HasHadInitialMissionPrompt = false;
  /// Failures since the last accepted job.
  int MissionFailsInRow = 0;
  /// The one passenger, shared by all sites.
  engine::Ref<Pedestrian> basePedestrian;
  std::string pedName = "Roveroraridov";
  engine::Ref<FireGroupHandler> ActiveFireGroup, ActiveDropGroup;
  int LastPromptedPickupID = -1, LastPromptedDropId = -1;
  int LastPlayedPickupID = -1, LastPlayedDropId = -1;
  float pedStartTime = 0;  // game time the current timed step of boarding or arrival began
  /// No offers at all.
  bool disabledMissions = false;
  // The tip account: the base tip, the bonus (never below 0) and the tip as shown and paid.
  float startTipValue = 0;
  float tipBonusValue = 0;
  int cachedTipValue = 0;

  MishMan() = default;

  // --- Jobs (virtual so tests can record the calls) -------------------------------------------
  /// Offers a job; nothing while the garage is open.
  virtual void PromptMission();
  virtual void AcceptMission();
  virtual void DeclineMission();
  virtual void MissionFailed(const std::string& Reason, bool Silent);
  virtual void MissionComplete();
  /// Resets the job, its sites and its HUD.
  virtual void Cleanup();
  /// Parking on the pickup marker (read by the flight tutorials).
  bool isLandingOnMarker() const { return JobState == STATE_PARK_ON_PICKUP_4; }
  /// Shows the offered site again (scene events).
  void Repeater();
  /// Hides the frame of the site camera (scene events).
  void ReRepeater();
  /// Editor tool: FireGroups from the children of the object named "Fires".
  void AutoFill();

  // --- Tip account ----------------------------------------------------------------------------
  /// The passenger is aboard (states 6 and 7).
  bool canDoTips() const;
  void addTip(float v);
  void subtractTip(float v);
  void UpdateTipValue();
  /// The tip as the HUD shows it.
  std::string paddedFormattedTip() const;

  // --- Last measurement (read by tests and the HUD) -------------------------------------------
  float TargetDistance() const { return m_distance; }  // m
  float TargetSpeed() const { return m_speed; }        // m/s
  /// Where the job leads now: the pickup below state 6, the drop-off from there.
  FireGroupHandler* TargetSite() const;

  const engine::CallTable* Calls() const override;

 protected:
  void Awake() override;
  void OnDisable() override;
  void Update() override;

 private:
  // Offer
  int DrawPickup() const;
  int DrawDropoff(int pickup) const;
  void MakePassenger();
  FireGroupHandler* Site(int index) const;
  // The cleanup itself; the virtual Cleanup is the public way in.
  void ResetJob();

  // Per frame (MishManFrame.cpp)
  void EndOfJobStates();
  void OfferTiming();
  void JobFrame();
  /// Measures distance, speed and direction to the target; false without a vehicle.
  bool Measure();
  void UpdateClockHud();
  void UpdateTargetHud();
  void Transitions();
  void AtPickup();
  void Boarding();
  void AtDropoff();
  void Arriving();
  void Leaving();

  // Helpers
  void SetBrief(const std::string& text);
  void ShowJobHud(bool shown);
  void HideTutorials();
  void ShowTutorial(int index);
  void PlayRadio(int first, int count);
  void PlayPassengerVoice(SOUNDTYPE kind);
  void Fade(bool in, bool flipped);
  void SetBoardingCamera(engine::Transform* target);
  engine::Vector3 VehiclePosition() const;

  // Runtime state
  float m_distance = 0;           // m to the target, last measurement
  float m_speed = 0;              // m/s of the vehicle, last measurement
  float m_direction = 0;          // degrees of the HUD arrow
  bool m_passBingPlayed = false;  // this job's cash bing has sounded during the walk-away
};
