// VehicleController, the per-frame half: wheel and caliper poses, the flight pose, contacts sorted
// into impacts and drags, the throttled impact event, reset, raycasts that ignore the vehicle
// and the developer set-up tools.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleController.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace Tandrel {

// Poses wheels and calipers from the simulated wheel state each frame, and turns raw collision
// contacts into smoothed drags and averaged impacts. PublicUpdate drives the frame work and lets
// drags fade, while the collision callbacks go through ProcessContacts, which adds impacts to
// running sums that HandleImpacts later averages and announces through onImpact. Contact positions
// and velocities are kept in the vehicle's local space, so they stay on the bodywork while the
// vehicle moves on. The raycast helpers share one list of saved layers, so hiding and restoring
// the colliders must come in strict pairs. The set-up tools at the end write wheel and centre of
// mass settings in place.
WingStateHandler* VehicleController::wingHandler() const { return WingStateHandler::Instance.get(); }

// ---------------------------------------------------------------------------------------------
// Per frame

void VehicleController::PublicUpdate() {
  if (!IsReady()) return;
  UpdateWheelsPerFrame();
  // A zero velocity takes the fading branch of UpdateDragState, so a drag dies away unless
  // contacts keep feeding it. Its position and hardness stay as they were.
  if (processContacts) UpdateDragState(Vector3::zero, Vector3::zero, m_localDragHardness);
}

void VehicleController::UpdateWheelsPerFrame() {
  // Accurate positions are posed per frame even when the update rate is OnFixedUpdate; only the
  // Fast ones are left to the physics step.
  const bool poses = wheelUpdateRate == UpdateRate::OnUpdate ||
                     (wheelUpdateRate == UpdateRate::OnFixedUpdate && wheelPositionMode == PositionMode::Accurate);
  if (poses) {
    // The colliders change layer only for an interpolated body with Accurate positions. The same
    // flag guards the restore below, so an early return added between the two would leave the
    // vehicle on the ignore-raycast layer.
    const bool hide = m_cachedRigidbody->interpolation() != engine::RigidbodyInterpolation::None &&
                      wheelPositionMode == PositionMode::Accurate;
    if (hide) DisableCollidersRaycast();
    ComputeSteerAngle();
    for (std::size_t i = 0; i < m_wheelData.size(); ++i) {
      WheelData& wd = m_wheelData[i];
      if (!wd.collider) continue;
      UpdateSteering(wd);
      UpdateWheelPose(wd, static_cast<int>(i));
    }
    if (hide) EnableCollidersRaycast();
  } else if (wheelUpdateRate == UpdateRate::Disabled) {
    // With poses disabled the wheels must still steer, so the angles are computed and applied
    // without moving any visual.
    ComputeSteerAngle();
    for (WheelData& wd : m_wheelData)
      if (wd.collider) UpdateSteering(wd);
  }
  // OnFixedUpdate with Fast positions: the physics step poses the wheels.
}

// Works out how far the wheel hangs below its collider centre, places the caliper and the visual
// there, then lets the flight pose override the visual's rotation. Either transform may be
// missing.
void VehicleController::UpdateWheelPose(WheelData& wd, int index) {
  engine::Transform* visual = wd.wheel->wheelTransform;
  engine::Transform* caliper = wd.wheel->caliperTransform;
  if (!visual && !caliper) return;
  engine::WheelCollider& collider = *wd.collider;
  // A wheel whose collider is off is hidden with its caliper. The SetActive(true) calls further
  // down bring them back once the collider is on again.
  if (!collider.enabled() || !collider.sceneObject()->activeInHierarchy()) {
    if (visual) visual->sceneObject()->SetActive(false);
    if (caliper) caliper->sceneObject()->SetActive(false);
    return;
  }

  // The angle is wrapped to one turn so that it does not grow without limit and lose float
  // precision. fmod keeps the sign, so a wheel rolling backwards stays between minus one turn and
  // zero.
  wd.angularPosition = std::fmod(wd.angularPosition + wd.angularVelocity * engine::Time::deltaTime(), 2.0f * Mathf::PI);

  // Estimates the drop from the compression alone. With 0.2 of travel, a compression of 0.25 and a
  // radius of 0.4 it is 0.15 + 0.02 = 0.17; off the ground the same wheel hangs at the full 0.2 +
  // 0.02 = 0.22.
  const float fastDrop = collider.suspensionDistance * (1.0f - wd.suspensionCompression) + collider.radius * 0.05f;
  float drop;
  if (!wd.grounded) {
    drop = collider.suspensionDistance + collider.radius * 0.05f;
  } else if (wheelPositionMode == PositionMode::Fast || !wd.hit.collider ||
             engine::Physics::GetIgnoreLayerCollision(collider.sceneObject()->layer(),
                                                      wd.hit.collider->sceneObject()->layer())) {
    drop = fastDrop;
  } else {
    // Measures the drop from the real contact point. A hit 0.55 below the collider centre with a
    // radius of 0.4 gives 0.15, which rests the tyre on the surface.
    const Vector3 local = wd.transform->InverseTransformPoint(wd.hit.point) - collider.center;
    drop = -local.y - collider.radius;
  }
  const Quaternion colliderRotation = wd.transform->rotation();
  const Vector3 wheelPoint = wd.transform->TransformPoint(collider.center) - wd.transform->up() * drop;

  if (caliper) {
    caliper->sceneObject()->SetActive(true);
    // The caliper gets the steering angle but no spin.
    caliper->SetPositionAndRotation(wheelPoint, colliderRotation * Quaternion::AngleAxis(wd.steerAngle, Vector3::up));
  }

  // The recorded flight pose stays as it was; the jitter is a separate small turn.
  wd.flightJitter = Quaternion::AngleAxis(engine::Random::Range(0.0f, 1.0f), Vector3::right);

  if (!visual) return;
  visual->sceneObject()->SetActive(true);
  const float spin = wd.angularPosition * Mathf::Rad2Deg;
  // A wheel mounted under its caliper already inherits position and steering from it, so it needs
  // only its own spin; adding the steering here would apply it twice.
  if (wd.isWheelChildOfCaliper)
    visual->SetLocalRotation(Quaternion::AngleAxis(spin, Vector3::right));
  else
    visual->SetPositionAndRotation(wheelPoint, colliderRotation * Quaternion::Euler(spin, wd.steerAngle, 0.0f));

  WingStateHandler* wings = wingHandler();
  // With a grounded wheel, on a bike or without deployed wings, the rolling pose set above stands.
  if (isBike || !wings || !wings->IsWingsDeployed || groundedWheels > 0) return;
  const int wheelCount = static_cast<int>(m_wheelData.size());
  // The first four wheels fold, and the fifth and sixth too when there are at least six. On a
  // five-wheeled vehicle index 4 therefore takes the recorded flight rotation instead.
  const bool folds = wd.isWheelChildOfCaliper && (index < 4 || (index < 6 && wheelCount >= 6));
  if (folds)
    visual->SetLocalEulerAngles(Vector3(0.0f, 0.0f, index % 2 == 0 ? 45.0f : -45.0f));
  else
    visual->SetLocalRotation(wd.wheel->flyingRotation * wd.flightJitter);
}

// ---------------------------------------------------------------------------------------------
// Own colliders out of the way of raycasts

void VehicleController::DisableCollidersRaycast() {
  // Saves each collider's layer in the slot of the same index before overwriting it. Calling this
  // again before EnableCollidersRaycast would save the ignore-raycast layer as the original and
  // lose the real one.
  m_colliderLayers.resize(m_colliders.size(), 0);
  for (std::size_t i = 0; i < m_colliders.size(); ++i) {
    engine::Collider* c = m_colliders[i];
    if (!c) continue;
    m_colliderLayers[i] = c->sceneObject()->layer();
    c->sceneObject()->SetLayer(engine::LayerMasks::kIgnoreRaycastLayer);
  }
}

// Needs a preceding DisableCollidersRaycast, which sizes and fills the saved layers.
void VehicleController::EnableCollidersRaycast() {
  for (std::size_t i = 0; i < m_colliders.size(); ++i)
    if (engine::Collider* c = m_colliders[i]) c->sceneObject()->SetLayer(m_colliderLayers[i]);
}

// ---------------------------------------------------------------------------------------------
// Contacts, drags and impacts

void VehicleController::OnCollisionEnter(const engine::Collision& collision) {
  // Compares squares to avoid a root: a hit faster than 4 counts as strong. The time is noted even
  // when contact processing is off.
  if (collision.relativeVelocity.sqrMagnitude() > 4.0f * 4.0f) m_lastStrongImpactTime = engine::Time::time();
  if (processContacts) ProcessContacts(collision, true);
}

void VehicleController::OnCollisionStay(const engine::Collision& collision) {
  if (processContacts) ProcessContacts(collision, false);
}

// Sorts the contacts of one collision and averages each group. Impacts are added to the sums for
// HandleImpacts, while drags go straight to the smoothed drag state.
void VehicleController::ProcessContacts(const engine::Collision& collision, bool entering) {
  if (!IsReady()) return;
  const int hardness = GetHardness(collision.collider);
  // Only a new collision can be fast enough; a lasting one must pass the test per contact. When
  // this is true, all contacts of the collision count as impacts, whatever their own normal speed.
  const bool fastEnough = entering && collision.relativeVelocity.sqrMagnitude() > impactMinSpeed * impactMinSpeed;

  int impactCount = 0;
  Vector3 impactPosition, impactVelocity;
  int impactHardness = 0;
  int dragCount = 0;
  Vector3 dragPosition, dragVelocity;
  int dragHardness = 0;
  for (const engine::ContactPoint& contact : collision.contacts) {
    Vector3 vp = m_cachedRigidbody->GetPointVelocity(contact.point);
    if (collision.rigidbody) vp -= collision.rigidbody->GetPointVelocity(contact.point);
    // Negative means the surfaces close in on each other. With a threshold of 0.6, a value of -0.9
    // is an impact, -0.3 is a drag, and 0.8 is parting and is ignored.
    const float dn = Vector3::Dot(vp, contact.normal);
    if (dn < -impactThreeshold || fastEnough) {
      ++impactCount;
      impactPosition += contact.point;
      impactVelocity += collision.relativeVelocity;
      impactHardness += hardness;
    } else if (dn < impactThreeshold) {
      ++dragCount;
      dragPosition += contact.point;
      dragVelocity += vp;
      dragHardness += hardness;
    }
  }

  if (impactCount > 0) {
    const float n = static_cast<float>(impactCount);
    // One collision adds one to the count however many contacts it has, because its position and
    // velocity are already averaged. Hardness is summed per contact and never divided, so its sign
    // tells whether hard or soft contacts prevail.
    ++m_sumImpactCount;
    m_sumImpactPosition += m_cachedTransform->InverseTransformPoint(impactPosition / n);
    m_sumImpactVelocity += m_cachedTransform->InverseTransformDirection(impactVelocity / n);
    m_sumImpactHardness += impactHardness;
  }
  if (dragCount > 0) {
    const float n = static_cast<float>(dragCount);
    UpdateDragState(m_cachedTransform->InverseTransformPoint(dragPosition / n),
                    m_cachedTransform->InverseTransformDirection(dragVelocity / n), dragHardness);
  }
}

void VehicleController::UpdateDragState(const Vector3& position, const Vector3& velocity, int hardness) {
  const float dt = engine::Time::deltaTime();
  // Below a speed of about 0.03 the contact counts as no drag, and only the velocity fades.
  if (velocity.sqrMagnitude() > 0.001f) {
    // At a frame time of 0.02 the position moves a fifth of the way and the velocity two fifths.
    // The clamp keeps a long frame from overshooting the target.
    m_localDragPosition = Vector3::Lerp(m_localDragPosition, position, Mathf::Clamp01(dt * 10.0f));
    m_localDragVelocity = Vector3::Lerp(m_localDragVelocity, velocity, Mathf::Clamp01(dt * 20.0f));
    m_localDragHardness = hardness;
  } else {
    m_localDragVelocity = Vector3::Lerp(m_localDragVelocity, Vector3::zero, Mathf::Clamp01(dt * 10.0f));
  }
}

void VehicleController::HandleImpacts() {
  const float now = engine::Time::time();
  // Until the interval has passed, impacts keep collecting in the sums, so none is dropped by the
  // throttle.
  if (now - m_lastImpactTime < impactInterval || m_sumImpactCount < 1) return;
  const float n = static_cast<float>(m_sumImpactCount);
  m_sumImpactPosition /= n;
  m_sumImpactVelocity /= n;
  // current names the sending vehicle only while the listeners run. The sums hold the averages
  // during the call and must not be cleared before it.
  current = this;
  onImpact.Invoke();
  current = nullptr;
  m_sumImpactCount = 0;
  m_sumImpactPosition = Vector3::zero;
  m_sumImpactVelocity = Vector3::zero;
  m_sumImpactHardness = 0;
  // Shifting the stored time varies the next wait. With an interval of 0.2 and a random share of
  // 0.4 the shift is up to 0.08 either way, so the wait lies between 0.12 and 0.28.
  m_lastImpactTime = now + impactInterval * engine::Random::Range(-impactIntervalRandom, impactIntervalRandom);
}

// Gives 1 for a hard surface, -1 for any other known one and 0 when no ground material is found.
// The lookup is cached for the last material, so repeated contacts with one surface do not ask the
// manager again.
int VehicleController::GetHardness(const engine::Collider* other) {
  const engine::PhysicMaterial* material = other ? other->sharedMaterial().get() : nullptr;
  if (material != m_lastImpactedMaterial.get()) {
    if (other)
      m_lastImpactedMaterial = other->sharedMaterial();
    else
      m_lastImpactedMaterial.reset();
    m_impactedGroundMaterial = m_groundMaterialManager ? m_groundMaterialManager->GetGroundMaterial(material) : nullptr;
  }
  if (!m_impactedGroundMaterial) return 0;
  return m_impactedGroundMaterial->surfaceType == GroundMaterial::SurfaceType::Hard ? 1 : -1;
}

// ---------------------------------------------------------------------------------------------
// Reset and raycasts

void VehicleController::ResetVehicle() {
  if (!IsReady()) return;
  // The heading is kept while pitch and roll are dropped, which puts an overturned vehicle back on
  // its wheels.
  const float yaw = m_cachedTransform->localEulerAngles().y;
  m_cachedRigidbody->SetRotation(Quaternion::Euler(0.0f, yaw, 0.0f));
  m_cachedRigidbody->SetPosition(m_cachedRigidbody->position() + Vector3::up * 1.6f);
  // Without clearing both velocities the lifted vehicle would carry on with its old motion.
  m_cachedRigidbody->SetVelocity(Vector3::zero);
  m_cachedRigidbody->SetAngularVelocity(Vector3::zero);
}

Vector3 VehicleController::RaycastOthers(const Vector3& origin, const Vector3& end, int layerMask) {
  DisableCollidersRaycast();
  engine::RaycastHit hit;
  const bool found = engine::Physics::Linecast(origin, end, hit, layerMask);
  EnableCollidersRaycast();
  // A miss returns the end point, so the caller always gets a usable position but cannot tell a
  // miss from a hit right there.
  return found ? hit.point : end;
}

float VehicleController::SphereRaycastOthers(const Vector3& origin, const Vector3& direction, float radius,
                                             float maxDistance, int layerMask) {
  DisableCollidersRaycast();
  engine::RaycastHit hit;
  const bool found = engine::Physics::SphereCast(origin, radius, direction, hit, maxDistance, layerMask);
  EnableCollidersRaycast();
  return found ? hit.distance : maxDistance;
}

// ---------------------------------------------------------------------------------------------
// Developer set-up tools

void VehicleController::recordWheelFlyingPositions() {
  for (Wheel& wheel : wheels) {
    if (!wheel.wheelTransform) continue;
    // The rotation must be read before the wheel is set straight. Running this again without
    // posing the wheels first would record the straight rotation over the flight pose.
    wheel.flyingRotation = wheel.wheelTransform->localRotation();
    wheel.wheelTransform->SetLocalEulerAngles(Vector3::zero);
  }
}

void VehicleController::CopyWheelFlightPOsitionsToOtherVehicles() {
  for (VehicleController* other : scene().FindObjectsOfType<VehicleController>(true)) {
    if (other == this) continue;
    // Slot by slot, as far as both vehicles have wheels.
    const std::size_t count = std::min(wheels.size(), other->wheels.size());
    for (std::size_t i = 0; i < count; ++i) other->wheels[i].flyingRotation = wheels[i].flyingRotation;
  }
}

// Fits each wheel collider's radius and mounting point to the wheel's meshes. A wheel without a
// transform or meshes is reported and left as it is.
void VehicleController::AdjustWheelColliders() {
  const std::string& vehicleName = sceneObject()->name();
  for (Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    if (!wheel.wheelTransform) {
      engine::Log::Warning("vehicles", vehicleName + ": A Wheel transform is required");
      continue;
    }
    engine::WheelCollider& collider = *wheel.wheelCollider;
    engine::Transform* frame = collider.transform();
    // Bounds of every mesh below the wheel, in the collider's axes.
    Vector3 lo(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity);
    // Starting from opposite infinities lets the first corner set both limits. Without any mesh
    // they would stay infinite, which the flag below catches.
    Vector3 hi(Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity);
    bool any = false;
    for (engine::MeshFilter* filter : wheel.wheelTransform->sceneObject()->GetComponentsInChildren<engine::MeshFilter>(true)) {
      if (!filter->sharedMesh) continue;
      const engine::Bounds b = filter->sharedMesh->bounds();
      for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the index choose minimum or maximum per axis: corner 5 takes the
        // largest x, the smallest y and the largest z. All eight are needed because the mesh may
        // be rotated against the collider.
        const Vector3 c(corner & 1 ? b.max().x : b.min().x, corner & 2 ? b.max().y : b.min().y,
                        corner & 4 ? b.max().z : b.min().z);
        const Vector3 p = frame->InverseTransformPoint(filter->transform()->TransformPoint(c));
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
      }
      any = true;
    }
    if (!any) {
      engine::Log::Warning("vehicles", vehicleName +
                                           ": Couldn't calculate radius. There are no meshes in the Wheel "
                                           "transform or its children");
      continue;
    }
    const Vector3 size = hi - lo;
    // The axle runs along x, so height and length give two radii. At 0.70 by 0.72 they are 0.35
    // and 0.36, which differ by more than one percent: a warning is logged and 0.36 is used.
    const float radiusY = size.y * 0.5f;
    const float radiusZ = size.z * 0.5f;
    if (Mathf::Abs(radiusY - radiusZ) > 0.01f * Mathf::Max(radiusY, radiusZ))
      engine::Log::Warning("vehicles", vehicleName +
                                           ": The Wheel mesh might not be a correct wheel. The calculated radius is "
                                           "different along forward and vertical axis.");
    collider.radius = Mathf::Max(radiusY, radiusZ);
    // Mount the wheel so that at the spring's rest point it sits where the mesh is modelled.
    const Vector3 meshCentre = frame->TransformPoint((lo + hi) * 0.5f);
    // With 0.2 of travel and a target position of 0.5, the collider centre is mounted 0.1 above
    // the mesh centre. Its own centre offset is taken off because it is the frame that moves.
    const float restDrop = collider.suspensionDistance * (1.0f - collider.suspensionSpring.targetPosition);
    frame->SetPosition(meshCentre + frame->up() * restDrop - frame->TransformVector(collider.center));
  }
}

void VehicleController::FromTransformToParametricCoM() {
  if (!centerOfMassTransform) return;
  m_cachedTransform = transform();
  // The wheelbase and base height used below come from this, so it must run before they are read.
  ComputeVehicleFrame();
  const Vector3 local = m_cachedTransform->InverseTransformPoint(centerOfMassTransform->position());
  const VehicleFrame& f = m_vehicleFrame;
  const float wheelbase = f.frontPosition - f.rearPosition;
  // 0 is the rear axle and 1 the front. With axles at -1.2 and 1.4, a z of 0.1 gives 1.3 / 2.6 =
  // 0.5. A zero wheelbase falls back to the middle instead of dividing by zero.
  centerOfMassPosition = wheelbase != 0.0f ? (local.z - f.rearPosition) / wheelbase : 0.5f;
  centerOfMassHeightOffset = local.y - f.baseHeight;
  centerOfMassMode = CenterOfMassMode::Parametric;
}

}  // namespace Tandrel
