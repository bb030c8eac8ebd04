#pragma once
// StuntManager: the tip adjuster. While a passenger rides, fast driving earns a bonus and hits
// on pedestrians, cars or buildings cost part of it; each change shows on the tip display. Its
// object is active only while a job runs.

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class Pedestrian;
enum class SOUNDTYPE;

class StuntManager : public MonoBase {
  ENGINE_COMPONENT(StuntManager)

 public:
  static constexpr float kFastMph = 80;           // above it the bonus grows
  static constexpr float kBonusPerFrame = 0.01f;  // per fast frame
  static constexpr float kBonusCap = 5;           // per job

  /// The last instance created.
  static engine::Ref<StuntManager> Instance;
  /// The passenger whose voice reacts.
  static inline engine::Ref<Pedestrian> lastCarriedPedestrian;

  // --- Runtime state --------------------------------------------------------------------------
  float currSpeedTimer = 0;         // s left of the current fast stretch
  float currSpeedAccumulator = 0;   // bonus of the current fast stretch
  float totalSpeedAccumulator = 0;  // bonus collected in this job, capped
  // s left of each penalty window; a hit while its window is open only extends it.
  float hitPedestrianTime = 0;
  float hitAnotherCarTime = 0;
  float hitBuildingTime = 0;

  StuntManager() = default;

  // Virtual so tests can record the hits.
  virtual void HitPedestrian();
  virtual void HitAnotherCar();
  virtual void HitBuilding();
  /// The windows (but the pedestrian one, which runs down) and the bonus back to 0.
  void Clear();
  /// The job manager, its pickup site, that site's spot and the passenger all exist; the
  /// passenger is then remembered as the one whose voice reacts.
  bool hasPed();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Hit(float penalty, float window, float& timer);
  void CountSpeed();
  void ShowWindow(float& timer, const char* what, const char* amount);
  void ShowSpeed();
  bool PassengerAboard() const;
  void Voice(SOUNDTYPE kind);
};
