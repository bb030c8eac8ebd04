#pragma once
// WingStateHandler: one wing set of a flying vehicle. It unfolds and folds its panels, flaps and
// fins through five stages with their sounds, grows the panels over a second, ramps the jet
// effect, moves the flaps with steering and throttle, runs the trails and, for the player's set,
// widens the camera's field of view. Its IsWingsDeployed is the game's one flight flag.

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/framework/MonoBase.h"

namespace engine {
class AudioSource;
class ParticleSystem;
class Transform;
}  // namespace engine
class FlightHandler;

class WingStateHandler : public MonoBase {
  ENGINE_COMPONENT(WingStateHandler)

 public:
  /// Unfolding runs 1 -> 4, folding 3 -> 0.
  enum class FOLDSTATE { tucked = 0, extending1 = 1, extending2 = 2, extending3 = 3, extended = 4 };

  /// The set enabled last (the active vehicle's selected set); null once that set is destroyed.
  static engine::Ref<WingStateHandler> Instance;

  // --- Scene references -----------------------------------------------------------------------
  engine::Ref<engine::Transform> LeftWing, RightWing;                  ///< scaled along z; optional
  engine::Ref<engine::Transform> foldingWingRight, foldingWingLeft;    ///< inner panels; required
  engine::Ref<engine::Transform> foldingWingRight2, foldingWingLeft2;  ///< outer panels; optional
  engine::Ref<engine::Transform> vertLeft, vertRight;                  ///< fins, scaled in y; optional
  engine::Ref<engine::Transform> flapLeft, flapRight;                  ///< required
  engine::Ref<engine::ParticleSystem> newParticle1, newParticle2;      ///< trails; optional
  engine::Ref<engine::ParticleSystem> JetEngineParticlesLeft, JetEngineParticlesRight;
  engine::Ref<engine::AudioSource> CachedNitroLoop;  ///< the jet's engine loop
  engine::Ref<FlightHandler> flightHandler;          ///< inputs and engine value come from it

  // --- Flags ----------------------------------------------------------------------------------
  /// Only the player's set folds with sounds and sets the camera's field of view.
  bool IsPlayerWingHandler = false;
  bool IsWingsDeployed = false;  ///< the flight flag
  bool IsJetEngineEnabled = false;
  bool flipLeft = false;  ///< the left side is a mirrored copy (x scale and outer roll negated)
  bool doesScale = true;  ///< the slide also scales the panels
  bool gotInitialWingsPos = false;
  bool doSlideOut = false;  // not read

  // --- Animation state ------------------------------------------------------------------------
  float ZWingScale = 0;                  ///< 0..1
  float JetEngineActivationPercent = 0;  ///< 0..1
  float innerWingYawTarg = 0, innerWingYawVal = 0;
  float outerWingYawTarg = 0, outerWingYawPercent = 0;
  float innerWingRollTarg = 0, innerWingRollPercent = 0;
  float outerWingRollTarg = 0, outerWingRollPercent = 0;
  float slideOutTarg = 0, slideOutVal = 0;    ///< inner panels
  float slideOutTarg2 = 0, slideOutVal2 = 0;  ///< flaps
  float slideOutTarg3 = 0, slideOutVal3 = 0;  ///< fins
  float flapLeftTarg = 0, flapLeftVal = 0;    ///< degrees
  float flapRightTarg = 0, flapRightVal = 0;  ///< degrees
  FOLDSTATE foldstate = FOLDSTATE::tucked;
  FOLDSTATE targetState = FOLDSTATE::tucked;
  engine::Vector3 leftWingOriginalPos, rightWingOriginalPos;
  engine::Vector3 leftFlapOriginalPos{1, 1, 1}, rightFlapOriginalPos{1, 1, 1};

  // --- Tuning ---------------------------------------------------------------------------------
  float foldSpeed1 = 1;                 ///< per second, inner yaw
  float foldSpeed2 = 2;                 ///< per second, outer yaw and roll
  float wingAngleInsideRight = 90;      ///< degrees of yaw, folded
  float wingAngleInsideLeft = -90;      ///< degrees of yaw, folded
  float wingAngleOutside = 0;           ///< degrees of yaw, unfolded
  float leftWingZAngleInside = 0;       ///< degrees of outer roll, folded
  float rightWingZAngleInside = 0;
  float leftWingZAngleOutside = -12.8f;  ///< degrees of outer roll, unfolded
  float rightWingZAngleOutside = 12.8f;
  float flapPitchMax = 24;              ///< degrees at full input
  float flapSpeed = 12;                 ///< per second
  float wingSlideSpeed = 1.1f;          ///< per second, before each stage's factor
  float leftWingInsideOffset = 0.8f;    ///< local units a retracted part sits inward
  float rightWingInsideOffset = 0.8f;
  float leftFlapInsideOffset = 0.8f;
  float rightFlapInsideOffset = 0.8f;
  float particleSystemBaseSpeed = 0.28f;  ///< s of trail lifetime
  float particleSystemFullSize = 0.28f;   ///< s of trail lifetime at full engine
  float unfoldedScale = 1;                // not read

  /// Delay between the jet's start sound and its loop, s.
  static constexpr float kNitroLoopDelay = 1.063f;

  WingStateHandler() = default;

  /// Deploys when `force`, else flips the flag; the player's set then runs the fold sequence,
  /// with the button sounds when `viaPlayerInteraction`.
  virtual void ToggleWingState(bool force, bool viaPlayerInteraction);
  void FoldOut();
  void FoldIn();
  /// Toggles (not forced, not by the player) when `State` differs from the flag.
  void SetWingState(bool State);
  void SetJetEngineState(bool State, engine::AudioSource* NitroLoopSFX);
  void ToggleJetEngineState(engine::AudioSource* NitroLoopSFX);
  void ToggleJetEngineState();
  void UpdateWingScale();
  /// One fold update over this frame's time; `instant` jumps the yaws and the inner slide to
  /// their targets.
  void UpdateWingFolds(bool instant);
  /// Authoring tool: rebuilds the left parts as mirrored copies of the right ones.
  void FlipRight();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  FlightHandler* Flight() const;
  void UpdatePoses();
  void UpdateVisibility();
  void UpdateScales();
  void UpdateFlaps(float dt);
  void UpdateTrails();
  void UnfoldStages(float dt);
  void FoldStages(float dt);
  void UpdateSlides();
  bool HasRequiredParts() const;

  // Runtime state
  bool m_warnedMissing = false;
};
