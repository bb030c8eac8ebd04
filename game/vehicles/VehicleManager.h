#pragma once
// VehicleManager: the player's vehicles. It keeps the roster of vehicle templates (the list
// index is the vehicle id everywhere), the one live clone (activeVehicle), spawning with the
// settling of a fresh clone, availability for the garage, mileage with its stored keys, the fuel
// and hose-water drain, the speed and distance HUD, sirens, the voice line and fine of a
// collision with traffic or a pedestrian, and the velocity snapshot that lets a traffic car undo
// what a collision did to the player. Every other part reaches the player's vehicle through it.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/framework/MonoBase.h"
#include "game/vehicles/SirenTypes.h"
#include "game/vehicles/SpawnLoc.h"
#include "game/vehicles/VStatus.h"

namespace engine {
class Rigidbody;
class SceneObject;
class UILabel;
class UISprite;
class UIWidget;
}  // namespace engine
class VehicleHandler;

class VehicleManager : public MonoBase {
  ENGINE_COMPONENT(VehicleManager)

 public:
  using SirenTypes = ::SirenTypes;

  /// Slots of the bought-key cache, and so the most roster entries there can be.
  static constexpr int kMaxVehicles = 20;
  /// mph per m/s.
  static constexpr float kMph = 2.23694f;

  /// The first instance created.
  static engine::Ref<VehicleManager> Instance;
  /// Roster index the developer reordering tools work on.
  static inline int shuffleTarg = 0;

  // --- Scene data ---------------------------------------------------------------------------
  /// The roster of vehicle templates; the index is the vehicle id. At most kMaxVehicles.
  std::vector<engine::Ref<VehicleHandler>> sourceVehicles;
  engine::Ref<engine::UILabel> IngameSpeedometerLabel;
  engine::Ref<engine::UIWidget> IngameSpeedometerInnerBar;
  engine::Ref<engine::UILabel> IngameTotalDriveDistanceLabel;
  engine::Ref<engine::UILabel> IngameHoseLengthLabel;
  engine::Ref<engine::UIWidget> IngameHoseLengthInnerBar;
  engine::Ref<engine::UISprite> SpecialActionButton;
  engine::Ref<engine::SceneObject> RepairTrailerButton;
  engine::Ref<engine::SceneObject> UnlinkTrailerButton;
  /// Shown for 5 s after a collision fine.
  engine::Ref<engine::SceneObject> AngryComment;

  // --- Runtime state ------------------------------------------------------------------------
  /// The one live clone; null when none is spawned.
  engine::Ref<VehicleHandler> activeVehicle;
  /// Roster index of the current vehicle (also the garage's choice).
  int ActiveVehicleId = 0;
  /// The world pose a vehicle returns to from the garage.
  engine::Vector3 lastWorldPosition;
  engine::Quaternion lastWorldRotation = engine::Quaternion::identity;
  float TotalDriveDistance = 0;         // miles, stored as "DriveDistance"
  float TotalDriveDistanceSession = 0;  // miles since the app started
  float lastSpeed = 0;                  // mph last shown
  float lastDistance = 0;               // miles last shown
  /// The active vehicle's velocities at the last in-game physics step.
  engine::Vector3 LastVelocity;
  engine::Vector3 LastAngularVelocity;
  /// Speed times frame time (mph s) since the last flush, then the flushed miles.
  float DriveDistanceSinceLastFlush = 0;
  float WaterAmountSinceLastFlush = 0;
  int FramesSinceLastFlush = 0;
  float lastReverseTime = 0;          // s of game time
  float TimeSinceAngryOnScreen = 16;  // s since the angry comment was hidden
  float AngryOnScreenTime = 0;        // s the angry comment has shown
  bool IsAngryOnScreen = false;
  /// "vehicle_unlocked_" keys, built once per index.
  std::array<std::string, kMaxVehicles> lookupTable;

  VehicleManager() = default;

  bool hasActiveVehicle() const { return static_cast<bool>(activeVehicle); }

  // Virtual so tests can record the calls.
  /// Spawns the saved vehicle choice at SpawnLoc::AUTO.
  virtual void LoadSavedVehicleSelection();
  /// Spawns a roster entry (overrideID -1: the active id) at the garage or the world pose.
  virtual void SimpleSpawn(const std::string& logSource, SpawnLoc inLoc, int overrideID);
  /// Stores the mileage keys and flushes; nothing while the total is 0 or not a number.
  virtual void SaveDriveDistance();
  /// The active vehicle's audio has a StingerSiren source.
  virtual bool HasActiveVehicleGotSiren();
  /// Signed speed in mph, negative when reversing; 0 without a vehicle.
  virtual float GetSpeed() const;
  /// Sets the active vehicle's siren (None without a siren) and plays it alone.
  virtual void ChangeSirenType(SirenTypes type);

  /// Replaces the active vehicle by a clone of roster entry `id` at the pose, and settles it.
  void SpawnVehicle(int id, const engine::Vector3& position, const engine::Quaternion& rotation);
  /// Removes the active clone.
  void HideAllVehicles(const std::string& callLog);
  void RecordPlayerPosition();
  /// The world pose becomes the active map's spawn point.
  void ResetPlayerPosition();

  // Availability.
  VStatus GetCarStatus(int id);
  int CashNeededVehicle(int id) const;
  bool UnlocksWithCash(int id) const;
  bool HasEnoughCash(int id) const;
  bool GetBoughtWithInGameCash(int id);
  void SetBoughtWithIngameCash(int id);
  bool hasBoughtIfRequired(int id);

  /// A traffic car or pedestrian the player hit: a voice line, and at most every 25 s a fine.
  virtual void PlayerCollisionRegistered(engine::SceneObject* other);
  /// The active vehicle's velocities back to the last snapshot.
  virtual void RestoreLastPlayerVelocities();

  // Sirens.
  bool IsActiveVehicleSirenOn() const;
  /// None, Stinger, Wail, Yelp, None...
  void NextSiren();

  // HUD.
  void UpdateSpeedLabel(float mph);
  void UpdateSpeedBar(float speed, float max);
  void UpdateDriveDistanceLabel(float miles);
  void UpdateHoseLengthLabel(const std::string& length);
  void UpdateHoseLengthBar(float length, float max);
  void SetTrailerRepairButton(bool active);
  void SetSpecialActionButtonSprite(const std::string& sprite);

  void RepairVehicle();
  void FlipVehicle();

  // Developer roster tools.
  void TargetUp();
  void TargetDown();
  void MoveUp();
  void MoveDown();
  void InsertAtZero();
  void SwapVehicle(int a, int b);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  bool ValidId(int id) const;
  VehicleHandler* RosterEntry(int id) const;
  engine::Rigidbody* ActiveBody() const;
  const std::string& UnlockKey(int id);
  void CountMileage();
  void FlushMileage(float mph);
  void DrainFuel(float miles);
  void UpdateAngryComment(float dt);
  void StopSirens(VehicleHandler& vehicle, SirenTypes keep);
  engine::Routine bugFix(engine::Ref<engine::SceneObject> clone, engine::Ref<engine::Rigidbody> body);
};
