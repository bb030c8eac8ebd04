#pragma once
// VehicleAudio: a player vehicle's sound from its controller's state: a simulated engine with
// gears and revolutions, turbo and dump, transmission whine, tyre skid and off-road rumble by
// surface, body drag and scratches, wind, and one-shot impact sounds on the controller's impact
// event. It also carries the three siren sources, which the vehicle manager plays. Outside the
// in-game screen the vehicle is silent (the sirens excepted). Every source and clip is optional.

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class AudioSource;
class SceneObject;
}  // namespace engine

namespace Tandrel {

class VehicleController;

class VehicleAudio : public engine::Behaviour {
  ENGINE_COMPONENT(VehicleAudio)

 public:
  struct Engine {
    engine::Ref<engine::AudioSource> audioSource;
    float idleRpm = 600;
    float idlePitch = 0.25f;
    float idleVolume = 0.4f;
    float maxRpm = 6000;
    float maxPitch = 1.5f;
    float maxVolume = 0.6f;
    float throttleRpmBoost = 500;
    float throttleVolumeBoost = 0.4f;
    float wheelsToEngineRatio = 16;
    int gears = 5;  ///< below 2 becomes 2 at enabling
    float gearDownRpm = 2500;
    float gearUpRpm = 5000;
    float gearUpRpmRate = 5;    ///< per s
    float gearDownRpmRate = 6;  ///< per s
    float volumeChangeRateUp = 48;
    float volumeChangeRateDown = 16;
  };

  struct EngineExtras {
    engine::Ref<engine::AudioSource> turboAudioSource;
    float turboMinRpm = 3500;
    float turboMaxRpm = 5500;
    float turboMinPitch = 0.8f;
    float turboMaxPitch = 1.5f;
    float turboMaxVolume = 1;
    bool turboRequiresThrottle = true;
    engine::AudioClipPtr turboDumpClip;
    float turboDumpMinRpm = 5000;
    float turboDumpMinInterval = 2;        ///< s
    float turboDumpMinThrottleTime = 0.3f;  ///< s
    float turboDumpVolume = 0.5f;
    engine::Ref<engine::AudioSource> transmissionAudioSource;
    float transmissionMaxRatio = 0.9f;
    float transmissionMinPitch = 0.2f;
    float transmissionMaxPitch = 1.1f;
    float transmissionMinVolume = 0.1f;
    float transmissionMaxVolume = 0.2f;
  };

  struct Wheels {
    engine::Ref<engine::AudioSource> skidAudioSource;
    float skidMinSlip = 2;  ///< m/s
    float skidMaxSlip = 7;  ///< m/s
    float skidMinPitch = 0.9f;
    float skidMaxPitch = 0.8f;
    float skidMaxVolume = 0.75f;
    engine::Ref<engine::AudioSource> offroadAudioSource;
    float offroadMinSpeed = 1;   ///< m/s
    float offroadMaxSpeed = 20;  ///< m/s
    float offroadMinPitch = 0.3f;
    float offroadMaxPitch = 2.5f;
    float offroadMinVolume = 0.3f;
    float offroadMaxVolume = 0.6f;
  };

  struct Impacts {
    engine::AudioClipPtr hardImpactAudioClip;
    engine::AudioClipPtr softImpactAudioClip;
    float minSpeed = 0.1f;  ///< m/s
    float maxSpeed = 10;    ///< m/s
    float minPitch = 0.3f;
    float maxPitch = 0.6f;
    float randomPitch = 0.2f;
    float minVolume = 0.7f;
    float maxVolume = 1;
    float randomVolume = 0.2f;
  };

  struct Drags {
    engine::Ref<engine::AudioSource> hardDragAudioSource;
    engine::Ref<engine::AudioSource> softDragAudioSource;
    float minSpeed = 2;   ///< m/s
    float maxSpeed = 20;  ///< m/s
    float minPitch = 0.6f;
    float maxPitch = 0.8f;
    float minVolume = 0.8f;
    float maxVolume = 1;
    engine::AudioClipPtr scratchAudioClip;
    float scratchRandomThreshold = 0.02f;  ///< chance per frame while dragging hard
    float scratchMinSpeed = 2;             ///< m/s
    float scratchMinInterval = 0.2f;       ///< s
    float scratchMinPitch = 0.7f;
    float scratchMaxPitch = 1.1f;
    float scratchMinVolume = 0.9f;
    float scratchMaxVolume = 1;
  };

  struct Wind {
    engine::Ref<engine::AudioSource> windAudioSource;
    float minSpeed = 3;   ///< m/s
    float maxSpeed = 30;  ///< m/s
    float minPitch = 0.5f;
    float maxPitch = 1;
    float maxVolume = 0.5f;
  };

  // --- Scene data -----------------------------------------------------------------------------
  Engine engine;
  EngineExtras engineExtras;
  Wheels wheels;
  Impacts impacts;
  Drags drags;
  Wind wind;
  /// Siren sources; a vehicle without StingerSiren has no siren.
  engine::Ref<engine::AudioSource> StingerSiren;
  engine::Ref<engine::AudioSource> WailSiren;
  engine::Ref<engine::AudioSource> YelpSiren;
  /// Optional template for one-shot sounds (needs an AudioSource).
  engine::Ref<engine::SceneObject> audioClipTemplate;
  float skidRatioChangeRate = 40;
  float offroadSpeedChangeRate = 20;
  float offroadCutoutSpeed = 0.02f;  ///< m/s
  float dragCutoutSpeed = 0.01f;     ///< m/s
  float turboRatioChangeRate = 8;
  float wheelsRpmChangeRateLimit = 400;  ///< rpm/s
  bool doEngine = true;
  bool doExtra = true;
  bool doDrag = true;
  bool doWindo = true;
  bool doTire = true;

  VehicleAudio() = default;

  // --- Readers --------------------------------------------------------------------------------
  float simulatedEngineRpm() const { return m_engineRpm; }
  /// -1 reverse, 0 neutral, 1.. forward.
  int simulatedGear() const { return m_gear; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void StopAll();
  void StopEngine();
  void StopExtras();
  void StopDrag();
  void StopWind();
  void StopTires();
  void DoEngine(float dt);
  void DoEngineExtras(float dt);
  void DoTires(float dt);
  void DoDrag();
  void DoWind();
  void DoImpact();
  /// Gear and target revolutions for wheel revolutions `wheelsRpm`.
  void ComputeGear(float wheelsRpm, int& gear, float& target) const;
  void PlayOneShot(const engine::AudioClipPtr& clip, const engine::Vector3& position, float volume,
                   float pitch = 1.0f);

  // Runtime state
  engine::Ref<VehicleController> m_vehicle;
  float m_wheelsRpm = 0;
  float m_engineRpm = 0;
  float m_engineThrottleRpm = 0;
  float m_engineRpmDamp = 0;
  int m_gear = 0;
  int m_lastGear = 0;
  float m_skidRatio = 0;
  float m_offroadSpeed = 0;
  float m_turboRatio = 0;
  float m_lastTurboDumpTime = -1000;
  float m_lastThrottleInput = 0;
  float m_lastThrottlePressedTime = 0;
  float m_lastScratchTime = -1000;
};

}  // namespace Tandrel
