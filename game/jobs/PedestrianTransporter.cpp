/*
 * Moves the job manager's single shared passenger through a job by state. SetState() triggers the
 * passenger's matching action once, and Update() then does the continuous work: walking this spot
 * towards or away from the active vehicle, or pinning a driven passenger to the seat marker. The
 * passenger is parented to the spot when idle, so moving the spot carries it along. Since the
 * passenger is shared, a state set on one spot affects the same passenger as on another.
 */
#include "game/jobs/PedestrianTransporter.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/jobs/ActiveVehicle.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/PedGenerator.h"
#include "game/vehicles/SittingPos.h"
#include "game/world/Pedestrian.h"

Pedestrian* PedestrianTransporter::sharedPedestrian() {
  MishMan* jobs = MishMan::Instance.get();
  return jobs ? jobs->basePedestrian.get() : nullptr;
}

void PedestrianTransporter::Awake() { RecordStart(); }

// Records only once, so a later call cannot overwrite the start pose with one the spot has walked
// to.
void PedestrianTransporter::RecordStart() {
  if (hasOriginalPos) return;
  originalStartPos = trans()->localPosition();
  originalStartAngles = trans()->localEulerAngles();
  hasOriginalPos = true;
}

void PedestrianTransporter::prep() {
  if (auto* mesh = GetComponent<engine::MeshRenderer>()) mesh->SetEnabled(false);
  if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(false);
  SetState(PEDSTATE::IDLE);
}

void PedestrianTransporter::SetState(PEDSTATE state) {
  // Stored even when there is no passenger, so Update() still follows the state.
  currentState = state;
  Pedestrian* ped = sharedPedestrian();
  switch (state) {
    case PEDSTATE::IDLE:
      if (!ped) return;
      // Cleaned up before it is parented here, so what an earlier state or another spot left
      // behind does not carry over into the wait.
      ped->cleanup();
      ped->setNewParent(trans());
      ped->Idle(false);
      return;
    case PEDSTATE::EMOTE:
      if (ped) ped->Emote();
      return;
    case PEDSTATE::WALKING:
      if (ped) ped->Walk();
      return;
    case PEDSTATE::DRIVEN:
      if (ped) ped->sit();
      // Called to refill the cache that FollowSeat() reads each frame; the result itself is not
      // needed.
      GetCachedSittingPos();
      return;
    case PEDSTATE::WALKINGAWAY:
      if (ped) ped->WalkAway();
      return;
    case PEDSTATE::OFFLINE:
    case PEDSTATE::FINISHED:
      if (ped) ped->cleanup();
      return;
  }
  // Reached only by a value outside the enum, as each case above returns.
  engine::Log::Info("jobs", "invalid state");
}

void PedestrianTransporter::ReturnToStartPosition() {
  // Covers a reset that comes before Awake(): the current pose then becomes the start pose.
  RecordStart();
  trans()->SetLocalPosition(originalStartPos);
  trans()->SetLocalEulerAngles(originalStartAngles);
}

void PedestrianTransporter::cleanup() {
  if (Pedestrian* ped = sharedPedestrian()) ped->cleanup();
}

SittingPos* PedestrianTransporter::GetCachedSittingPos() {
  engine::SceneObject* vehicle = ActiveVehicle::Object();
  // Searches anew on each call despite the name and overwrites the cache, with null when there is
  // no vehicle or seat. Per-frame code reads the field instead to avoid the search.
  cachedSittingPos = vehicle ? vehicle->GetComponentInChildren<SittingPos>() : nullptr;
  return cachedSittingPos.get();
}

void PedestrianTransporter::Update() {
  switch (currentState) {
    case PEDSTATE::DRIVEN: FollowSeat(); break;
    case PEDSTATE::WALKING: WalkTowardsVehicle(false); break;
    case PEDSTATE::WALKINGAWAY: WalkTowardsVehicle(true); break;
    default: break;
  }
}

void PedestrianTransporter::FollowSeat() {
  SittingPos* seat = cachedSittingPos.get();
  if (!seat) return;
  // A seat that went out of the hierarchy belongs to a vehicle that was changed.
  if (!seat->sceneObject()->activeInHierarchy()) seat = GetCachedSittingPos();
  Pedestrian* ped = sharedPedestrian();
  if (!seat || !ped) return;
  PedGenerator* generator = PedGenerator::Instance.get();
  const float raise = generator ? generator->seatingAdjustment : 0.0f;
  engine::Transform* marker = seat->transform();
  // Raised along the marker's own up axis, not the world's, so the passenger stays on the seat
  // when the vehicle tilts.
  ped->transform()->SetPosition(marker->position() + marker->up() * raise);
  ped->transform()->SetRotation(marker->rotation());
}

void PedestrianTransporter::WalkTowardsVehicle(bool away) {
  engine::Transform* vehicle = ActiveVehicle::Transform();
  if (!vehicle) return;
  engine::Transform* self = trans();
  self->LookAt(vehicle->position());
  engine::Vector3 e = self->eulerAngles();
  // Keeps only the yaw from LookAt(); otherwise a vehicle higher or lower than the spot would tilt
  // the passenger and make it walk up or down.
  self->SetEulerAngles({0, e.y, 0});
  Pedestrian* ped = sharedPedestrian();
  // Such a passenger still turns with the spot but is not moved by it.
  if (ped && ped->doNotMoveWhileWalking) return;
  // 2 * 0.6 is 1.2 m/s, so a 0.02 s frame moves 0.024 m. Walking away uses the same step negated,
  // with the spot still facing the vehicle.
  engine::Vector3 step = self->forward() * (engine::Time::deltaTime() * 2 * 0.6f);
  self->SetPosition(self->position() + (away ? -step : step));
}
