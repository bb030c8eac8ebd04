#pragma once
// PedestrianTransporter: the spot of a job site where the passenger stands, and what carries the
// passenger: it parents the passenger while waiting, walks it to the vehicle and away from it,
// and keeps a seated passenger on the vehicle's seat marker.

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/framework/MonoBase.h"

class Pedestrian;
class SittingPos;

enum class PEDSTATE { OFFLINE = 0, IDLE = 1, EMOTE = 2, WALKING = 3, DRIVEN = 4, WALKINGAWAY = 5, FINISHED = 6 };

class PedestrianTransporter : public MonoBase {
  ENGINE_COMPONENT(PedestrianTransporter)

 public:
  /// m/s of a walking passenger.
  static constexpr float kWalkSpeed = 1.2f;

  // --- Runtime state --------------------------------------------------------------------------
  /// Local pose recorded once, when created or first reset.
  engine::Vector3 originalStartPos;
  engine::Vector3 originalStartAngles;  // degrees
  bool hasOriginalPos = false;
  PEDSTATE currentState = PEDSTATE::OFFLINE;
  /// The seat marker of the vehicle the passenger sits in.
  engine::Ref<SittingPos> cachedSittingPos;

  PedestrianTransporter() = default;

  /// The passenger it moves: the job manager's one passenger.
  static Pedestrian* sharedPedestrian();

  /// Hides the spot's own mesh and collider, then the passenger waits here.
  void prep();
  void SetState(PEDSTATE state);
  void ReturnToStartPosition();
  /// Puts the passenger away.
  void cleanup();
  /// The first seat marker among the active vehicle's children, or null.
  SittingPos* GetCachedSittingPos();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void RecordStart();
  void FollowSeat();
  void WalkTowardsVehicle(bool away);
};
