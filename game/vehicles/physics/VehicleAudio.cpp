/*
 * Turns the vehicle controller's state into pitch and volume for looping sources, and fires short
 * sounds for single events. Update runs one step per sound group each frame; the engine step comes
 * first because its simulated gear, wheel and engine revolutions feed the turbo, dump and
 * transmission sounds. Several raw targets are eased into member state before they reach a source,
 * so those sounds glide between frames. Impacts arrive through the controller's event instead, and
 * share PlayOneShot with the dump and scratch sounds.
 */
#include "game/vehicles/physics/VehicleAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "game/controls/InputManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/vehicles/FlightHandler.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/GroundMaterial.h"
#include "game/vehicles/physics/VehicleController.h"

namespace Tandrel {
namespace {

using engine::AudioSource;
using engine::Mathf;

// (value - from) / (to - from), clamped to 0..1; 0 when the range is empty.
float Ratio(float value, float from, float to) { return to == from ? 0.0f : Mathf::Clamp01((value - from) / (to - from)); }

void Stop(AudioSource* source) {
  if (source && source->isPlaying()) source->Stop();
}

// Called every frame, so a source that already plays is left alone; playing it again would restart
// the loop.
void StartLooping(AudioSource& source) {
  if (source.isPlaying() || !source.isActiveAndEnabled()) return;
  source.loop = true;
  source.Play();
}

// Leaves the volume to the caller: DoEngine eases it separately through VolumeApproach.
void ContinuousPitch(AudioSource* source, float ratio, float minPitch, float maxPitch) {
  if (!source) return;
  source->pitch = Mathf::Lerp(minPitch, maxPitch, Mathf::Clamp01(ratio));
  StartLooping(*source);
}

// The minimum may be above the maximum: the default skid pitch falls from 0.9 to 0.8 as the ratio
// rises.
void Continuous(AudioSource* source, float ratio, float minPitch, float maxPitch, float minVolume, float maxVolume) {
  if (!source) return;
  const float r = Mathf::Clamp01(ratio);
  source->volume = Mathf::Lerp(minVolume, maxVolume, r);
  ContinuousPitch(source, r, minPitch, maxPitch);
}

// Closes a share of the gap per frame, with separate rates for rising and falling. At a rate of 16
// and dt 0.02 the share is 0.32; the clamp keeps a long frame from overshooting the target.
void VolumeApproach(AudioSource* source, float target, float rateUp, float rateDown, float dt) {
  if (!source) return;
  const float rate = source->volume < target ? rateUp : rateDown;
  source->volume = Mathf::Lerp(source->volume, target, Mathf::Clamp01(rate * dt));
}

// Below the cut-out the source stops; up to the min speed it fades in from the cut-out pitch
// and silence; from min to max speed it goes from the min to the max values.
void SpeedBased(AudioSource* source, float speed, float cutoutSpeed, float cutoutPitch, float minSpeed, float maxSpeed,
                float minPitch, float maxPitch, float minVolume, float maxVolume) {
  if (!source) return;
  if (speed < cutoutSpeed) {
    Stop(source);
    return;
  }
  // The fade-in ends on the values where the next range begins, so crossing minSpeed makes no
  // jump. For the off-road defaults, speed 0.51 between 0.02 and 1 gives r = 0.5, hence pitch 0.15
  // and volume 0.15.
  if (speed < minSpeed) {
    const float r = Ratio(speed, cutoutSpeed, minSpeed);
    Continuous(source, r, cutoutPitch, minPitch, 0.0f, minVolume);
  } else {
    Continuous(source, Ratio(speed, minSpeed, maxSpeed), minPitch, maxPitch, minVolume, maxVolume);
  }
}

// Without a screen manager this is false, so Update keeps the vehicle silent.
bool IngameOnTop() {
  const ScreenManager* screens = ScreenManager::self.get();
  return screens && screens->IsIngame();
}

}  // namespace

// --- Lifecycle ----------------------------------------------------------------------------------

void VehicleAudio::OnEnable() {
  m_vehicle = GetComponent<VehicleController>();
  if (VehicleController* vehicle = m_vehicle.get()) {
    vehicle->processContacts = true;
    vehicle->computeExtendedTireData = true;
    // Paired with the Remove in OnDisable; both must name the same handler.
    vehicle->onImpact.Add(this, &VehicleAudio::DoImpact);
  }
  // ComputeGear's upper range starts at gear 2 and subtracts gears - 2 spans, so it relies on at
  // least two gears.
  if (engine.gears < 2) engine.gears = 2;
  m_wheelsRpm = 0;
  // A starting rate is needed because DoEngine replaces it only on a gear change; at zero the
  // revolutions would stay put until the first shift.
  m_engineRpmDamp = engine.gearUpRpmRate;
}

void VehicleAudio::OnDisable() {
  if (VehicleController* vehicle = m_vehicle.get()) vehicle->onImpact.Remove(this, &VehicleAudio::DoImpact);
  StopAll();
}

void VehicleAudio::Update() {
  VehicleController* vehicle = m_vehicle.get();
  if (!vehicle || !IngameOnTop()) {
    StopAll();
    return;
  }
  const float dt = engine::Time::deltaTime();
  if (doEngine) DoEngine(dt);
  else StopEngine();
  if (doExtra) DoEngineExtras(dt);
  else StopExtras();
  if (doDrag) DoDrag();
  else StopDrag();
  if (doWindo) DoWind();
  else StopWind();
  if (doTire) DoTires(dt);
  else StopTires();
  // Saved after all the steps: DoEngine and DoEngineExtras compare this frame's gear and throttle
  // with the last frame's, and saving earlier would hide shifts and throttle releases.
  m_lastGear = m_gear;
  m_lastThrottleInput = vehicle->throttleInput;
}

void VehicleAudio::StopAll() {
  StopEngine();
  StopExtras();
  // Stopped here separately because StopExtras leaves the transmission alone.
  Stop(engineExtras.transmissionAudioSource.get());
  StopDrag();
  StopWind();
  StopTires();
}

void VehicleAudio::StopEngine() { Stop(engine.audioSource.get()); }
// The switch of the extras silences the turbo only; the transmission keeps its last state.
void VehicleAudio::StopExtras() { Stop(engineExtras.turboAudioSource.get()); }
void VehicleAudio::StopDrag() {
  Stop(drags.hardDragAudioSource.get());
  Stop(drags.softDragAudioSource.get());
}
void VehicleAudio::StopWind() { Stop(wind.windAudioSource.get()); }
void VehicleAudio::StopTires() {
  Stop(wheels.skidAudioSource.get());
  Stop(wheels.offroadAudioSource.get());
}

// --- Engine -------------------------------------------------------------------------------------

void VehicleAudio::ComputeGear(float wheelsRpm, int& gear, float& target) const {
  // Engine revolutions before idle is added; the sign carries the direction of travel.
  const float r = wheelsRpm * engine.wheelsToEngineRatio;
  const float U = engine.gearUpRpm, D = engine.gearDownRpm, I = engine.idleRpm;
  const int G = engine.gears;
  // Less than one wheel revolution per minute either way counts as neutral, so tiny movements at
  // rest do not flip between first and reverse.
  if (std::fabs(wheelsRpm) < 1) {
    gear = 0;
    target = std::fabs(r) + I;
  } else if (r < 0) {
    gear = -1;
    target = std::fabs(r) + I;
  } else if (r < U - I) {
    gear = 1;
    target = r + I;
  } else {
    // Above first gear, each gear covers one span from D up to U, then drops back to D. With the
    // defaults, r = 7500 gives above = 3100, span = 2500 and x = 1.24, so gear 3 and a target of
    // 2500 + 3100 - 2500 = 3100. An empty span gives gear 2 at D.
    const float span = U - D;
    const float above = r - (U - I);
    const float x = span != 0 ? above / span : 0.0f;
    gear = static_cast<int>(x) + 2;
    if (gear > G) {
      // The top gear keeps revving up to the limit.
      gear = G;
      // Continues the top gear's own line past U without a drop. With five gears, above = 10000
      // gives 2500 + 10000 - 7500 = 5000, and further speed raises it until the maxRpm cap below.
      target = D + above - span * static_cast<float>(G - 2);
    } else {
      target = D + Mathf::Clamp(above - span * std::floor(x), 0.0f, span);
    }
  }
  target = target < 10 ? 10 : std::min(target, engine.maxRpm);
}

void VehicleAudio::DoEngine(float dt) {
  VehicleController& vehicle = *m_vehicle;
  float sum = 0;
  int driven = 0;
  for (const VehicleController::WheelData& wd : vehicle.wheelData()) {
    if (!wd.wheel || !wd.wheel->drive) continue;
    sum += wd.angularVelocity;
    ++driven;
  }
  // With no driven wheel there is no average to take; the simulated gear and revolutions keep
  // their last values.
  if (driven == 0) {
    StopEngine();
    return;
  }
  // Averages the driven wheels, then converts radians per second to degrees per second and divides
  // by 6 for revolutions per minute: 10 rad/s is about 95.5 rpm.
  const float targetWheelsRpm = sum / static_cast<float>(driven) * 57.29578f / 6.0f;
  // The limit keeps wheelspin or a locked wheel from throwing the gear about: at 400 rpm/s and dt
  // 0.02 the wheels move at most 8 rpm, or 128 at the engine with a ratio of 16.
  m_wheelsRpm = Mathf::MoveTowards(m_wheelsRpm, targetWheelsRpm, wheelsRpmChangeRateLimit * dt);

  float target = 0;
  ComputeGear(m_wheelsRpm, m_gear, target);
  // The rate chosen at a shift stays in force until the next one, so revolutions keep settling at
  // the pace of the latest shift direction.
  float rate = m_engineRpmDamp;
  if (m_gear != m_lastGear) {
    rate = m_gear > m_lastGear ? engine.gearUpRpmRate : engine.gearDownRpmRate;
    m_engineRpmDamp = rate;
  }
  m_engineRpm = Mathf::Lerp(m_engineRpm, target, Mathf::Clamp01(rate * dt));
  // Kept apart from m_engineRpm, so the boost colours the engine's pitch and volume but does not
  // trigger the turbo or its dump.
  m_engineThrottleRpm = Mathf::Lerp(m_engineThrottleRpm, vehicle.throttleInput * engine.throttleRpmBoost,
                                    Mathf::Clamp01(m_engineRpmDamp * dt));

  const float I = engine.idleRpm;
  const float ratio = engine.maxRpm == I ? 0.0f : Mathf::Clamp01((m_engineRpm + m_engineThrottleRpm - I) / (engine.maxRpm - I));
  AudioSource* source = engine.audioSource.get();
  ContinuousPitch(source, ratio, engine.idlePitch, engine.maxPitch);
  // Throttle adds volume on top of the revolutions, in either direction: at ratio 0.5 and full
  // throttle the defaults give 0.5 + 0.4 = 0.9.
  const float volume = engine.idleVolume + (engine.maxVolume - engine.idleVolume) * ratio +
                       std::fabs(vehicle.throttleInput) * engine.throttleVolumeBoost;
  VolumeApproach(source, volume, engine.volumeChangeRateUp, engine.volumeChangeRateDown, dt);
}

void VehicleAudio::DoEngineExtras(float dt) {
  VehicleController& vehicle = *m_vehicle;
  const EngineExtras& x = engineExtras;
  const float throttle = vehicle.throttleInput;

  float turbo = Ratio(m_engineRpm, x.turboMinRpm, x.turboMaxRpm);
  // Reverse throttle clamps to 0 and so lets the turbo fade out.
  if (x.turboRequiresThrottle) turbo *= Mathf::Clamp01(throttle);
  m_turboRatio = Mathf::Lerp(m_turboRatio, turbo, Mathf::Clamp01(turboRatioChangeRate * dt));
  Continuous(x.turboAudioSource.get(), m_turboRatio, x.turboMinPitch, x.turboMaxPitch, 0.0f, x.turboMaxVolume);

  const float now = engine::Time::time();
  // Holds the last time the throttle was below 0.2, so the time since then is how long it has been
  // held; a dump needs that to exceed turboDumpMinThrottleTime.
  if (throttle < 0.2f) m_lastThrottlePressedTime = now;
  if (x.turboDumpClip && now - m_lastTurboDumpTime > x.turboDumpMinInterval && m_engineRpm > x.turboDumpMinRpm) {
    // The fall is compared as a distance over the frame: a frame of no time has no rate, and
    // divided by it would read as an endless fall.
    const bool released = throttle < 0.5f && dt > 0 && m_lastThrottleInput - throttle > 20.0f * dt;
    // Leaving neutral or reverse is not an upshift: 1 to 2 counts, 0 to 1 does not.
    const bool upshift = m_gear > m_lastGear && m_lastGear > 0;
    if ((released || upshift) && now - m_lastThrottlePressedTime > x.turboDumpMinThrottleTime) {
      AudioSource* at = x.turboAudioSource.get();
      PlayOneShot(x.turboDumpClip, at ? at->transform()->position() : transform()->position(), x.turboDumpVolume);
      // Starts the minimum interval, which release and upshift dumps share.
      m_lastTurboDumpTime = now;
    }
  }

  // Defaults give 6000 * 5 * 0.9 = 27000, so 13500 in either direction is ratio 0.5; Continuous
  // clamps anything beyond full.
  const float full = engine.maxRpm * static_cast<float>(engine.gears) * x.transmissionMaxRatio;
  const float ratio = full == 0 ? 0.0f : std::fabs(m_wheelsRpm * engine.wheelsToEngineRatio) / full;
  Continuous(x.transmissionAudioSource.get(), ratio, x.transmissionMinPitch, x.transmissionMaxPitch,
             x.transmissionMinVolume, x.transmissionMaxVolume);
}

// --- Tyres, drag, wind ----------------------------------------------------------------------------

void VehicleAudio::DoTires(float dt) {
  float skid = 0, offroad = 0;
  int offroadWheels = 0;
  for (const VehicleController::WheelData& wd : m_vehicle->wheelData()) {
    const GroundMaterial* ground = wd.groundMaterial;
    // A wheel with no ground material takes the skid branch, as on a hard surface.
    if (ground && ground->surfaceType == GroundMaterial::SurfaceType::Soft) {
      if (wd.grounded) {
        offroad += wd.velocity.magnitude() + std::fabs(wd.tireSlip.y);
        ++offroadWheels;
      }
    } else {
      // Skid is summed, not averaged: two wheels slipping at 4.5 with limits 2 and 7 add 0.5 each
      // and reach full skid sound.
      skid += Ratio(wd.combinedTireSlip, wheels.skidMinSlip, wheels.skidMaxSlip);
    }
  }
  m_skidRatio = Mathf::Lerp(m_skidRatio, skid, Mathf::Clamp01(skidRatioChangeRate * dt));
  Continuous(wheels.skidAudioSource.get(), m_skidRatio, wheels.skidMinPitch, wheels.skidMaxPitch, 0.0f,
             wheels.skidMaxVolume);

  // Off-road speed is an average over the grounded wheels on soft ground; with none the sum is
  // already 0 and no division happens.
  const float speed = offroadWheels > 1 ? offroad / static_cast<float>(offroadWheels) : offroad;
  m_offroadSpeed = Mathf::Lerp(m_offroadSpeed, speed, Mathf::Clamp01(offroadSpeedChangeRate * dt));
  SpeedBased(wheels.offroadAudioSource.get(), m_offroadSpeed, offroadCutoutSpeed, 0.0f, wheels.offroadMinSpeed,
             wheels.offroadMaxSpeed, wheels.offroadMinPitch, wheels.offroadMaxPitch, wheels.offroadMinVolume,
             wheels.offroadMaxVolume);
}

void VehicleAudio::DoDrag() {
  VehicleController& vehicle = *m_vehicle;
  const float s = vehicle.localDragVelocity().magnitude();
  const bool hard = vehicle.isHardDrag();
  const Drags& d = drags;
  // Both sources are updated every frame. The one that does not match the contact gets speed 0,
  // which is under the default cut-out and stops it, so hard and soft drag swap without extra
  // state.
  SpeedBased(d.hardDragAudioSource.get(), hard ? s : 0.0f, dragCutoutSpeed, 0.0f, d.minSpeed, d.maxSpeed, d.minPitch,
             d.maxPitch, d.minVolume, d.maxVolume);
  SpeedBased(d.softDragAudioSource.get(), hard ? 0.0f : s, dragCutoutSpeed, 0.0f, d.minSpeed, d.maxSpeed, d.minPitch,
             d.maxPitch, d.minVolume, d.maxVolume);

  const float now = engine::Time::time();
  // The random draw is made once per frame, so scratches depend on frame rate: at 50 frames per
  // second a chance of 0.02 succeeds about once a second, before the minimum interval is applied.
  if (d.scratchAudioClip && s > d.scratchMinSpeed && hard && engine::Random::value() < d.scratchRandomThreshold &&
      now - m_lastScratchTime > d.scratchMinInterval) {
    PlayOneShot(d.scratchAudioClip, transform()->TransformPoint(vehicle.localDragPosition()),
                engine::Random::Range(d.scratchMinVolume, d.scratchMaxVolume),
                engine::Random::Range(d.scratchMinPitch, d.scratchMaxPitch));
    m_lastScratchTime = now;
  }
}

void VehicleAudio::DoWind() {
  AudioSource* source = wind.windAudioSource.get();
  const VehicleController& vehicle = *m_vehicle;
  const engine::Rigidbody* body = vehicle.cachedRigidbody();
  if (!source || !body) return;
  const engine::Vector3 v = body->velocity();
  const float speed = v.magnitude();
  const float ratio = Ratio(speed, wind.minSpeed, wind.maxSpeed);
  // Climbing raises the factor by up to 10 percent, a steer input of 1 by 40 percent once speed
  // reaches 1 m/s, and net throttle scales it between 0.4 at full throttle and 1.6 at full brake.
  const float factor = (1 + 0.1f * Mathf::Clamp(v.y, -1.0f, 1.0f)) *
                       (1 + 0.4f * std::fabs(vehicle.steerInput) * std::min(speed, 1.0f)) *
                       (1 - 0.6f * Mathf::Clamp(vehicle.throttleInput - vehicle.brakeInput, -1.0f, 1.0f));
  // The factor acts on the ratio and on both pitch ends. At 16.5 m/s and full throttle, level and
  // straight, ratio 0.5 becomes 0.2, giving pitch 0.24 and volume 0.1.
  Continuous(source, ratio * factor, wind.minPitch * factor, wind.maxPitch * factor, 0.0f, wind.maxVolume);
}

// --- One-shots ------------------------------------------------------------------------------------

void VehicleAudio::DoImpact() {
  // Runs from the controller's event, outside Update's null check, so it makes its own.
  VehicleController* vehicle = m_vehicle.get();
  if (!vehicle || (!impacts.hardImpactAudioClip && !impacts.softImpactAudioClip)) return;
  const float speed = vehicle->localImpactVelocity().magnitude();
  if (speed <= impacts.minSpeed) return;
  const float ratio = Ratio(speed, impacts.minSpeed, impacts.maxSpeed);
  // A soft impact falls back to the hard clip when there is no soft one. A hard impact does not
  // borrow the soft clip; PlayOneShot then ignores the empty one.
  const engine::AudioClipPtr& clip = impacts.softImpactAudioClip && !vehicle->isHardImpact()
                                         ? impacts.softImpactAudioClip
                                         : impacts.hardImpactAudioClip;

  // A bump on the way up after a take-off with the throttle held is not heard.
  const WingStateHandler* wingSet = WingStateHandler::Instance.get();
  InputManager* input = InputManager::Instance.get();
  const FlightHandler* flight = FlightHandler::Instance.get();
  // All conditions must hold to mute the bump, so a missing handler or input manager lets the
  // sound play.
  if (wingSet && wingSet->IsWingsDeployed && input && input->GetAcceleration(InputManager::MovementType::Both) > 0 &&
      flight && flight->timeOffGround < 5)
    return;

  // At 5.05 m/s the default ratio is 0.5, so volume is 0.85 plus or minus 0.2.
  const float volume = Mathf::Lerp(impacts.minVolume, impacts.maxVolume, ratio) +
                       engine::Random::Range(-impacts.randomVolume, impacts.randomVolume);
  const float pitch = Mathf::Lerp(impacts.minPitch, impacts.maxPitch, ratio) +
                      engine::Random::Range(-impacts.randomPitch, impacts.randomPitch);
  PlayOneShot(clip, transform()->TransformPoint(vehicle->localImpactPosition()), volume, pitch);
}

void VehicleAudio::PlayOneShot(const engine::AudioClipPtr& clip, const engine::Vector3& position, float volume,
                               float pitch) {
  // The pitch floor also protects the division by pitch that sets the object's lifetime.
  if (!clip || volume < 0.01f || pitch < 0.01f) return;
  engine::Scene& scene = sceneObject()->scene();
  engine::SceneObject* object = nullptr;
  AudioSource* source = nullptr;
  if (const engine::SceneObject* original = audioClipTemplate.get()) {
    // The copy goes under the template's own parent and is activated explicitly, so the template
    // itself can stay inactive in the scene.
    object = scene.Instantiate(original, original->transform()->parent());
    object->SetActive(true);
    object->transform()->SetPosition(position);
    source = object->GetComponent<AudioSource>();
  }
  // Reached with no template, or with one that lacks an AudioSource; in the second case the source
  // is added to the copy already made.
  if (!source) {
    if (!object) {
      object = scene.CreateObject("One shot audio", transform());
      object->transform()->SetPosition(position);
    }
    source = object->AddComponent<AudioSource>();
    source->spatialBlend = 1;
    // Through the engine's mixer where it has one, so pause and mute reach the one-shots too.
    if (const AudioSource* engineSource = engine.audioSource.get())
      source->outputAudioMixerGroup = engineSource->outputAudioMixerGroup;
  }
  source->clip = clip;
  source->volume = volume;
  source->pitch = pitch;
  source->dopplerLevel = 0;
  source->loop = false;
  source->Play();
  // Pitch changes the playing time: a 1 s clip at pitch 0.5 needs 2 s before its object may go.
  scene.Destroy(object, clip->length() / pitch);
}

}  // namespace Tandrel
