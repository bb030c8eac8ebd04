// VehicleDamage: impacts dent meshes, collision meshes and nodes; a repair moves them back.

#include "game/vehicles/physics/VehicleDamage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputDevices.h"
#include "engine/math/Matrix4x4.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/vehicles/physics/VehicleController.h"

using engine::Quaternion;
using engine::Vector3;

namespace Tandrel {

namespace {

// Closer than this (m, and degrees for nodes) to its original a part counts as repaired.
constexpr float kRepaired = 0.002f;

// Degrees into (-180, 180].
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Enabling

void VehicleDamage::OnEnable() {
  m_vehicle = GetComponent<VehicleController>();
  if (VehicleController* vehicle = m_vehicle.get()) {
    // The controller skips contacts while this is off, and then no impact would ever reach
    // ProcessImpact.
    vehicle->processContacts = true;
    vehicle->onImpact.Add(this, &VehicleDamage::ProcessImpact);
  } else {
    engine::Log::Warning("vehicles", name() + ": no VehicleController beside the damage; impacts are not received");
  }

  // The working lists run parallel to the public ones. Unusable entries stay null, so one index
  // addresses the same part in each list.
  m_meshes.assign(meshes.size(), nullptr);
  m_originalMeshes.assign(meshes.size(), {});
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    engine::MeshFilter* filter = meshes[i].get();
    if (!filter || !filter->sharedMesh) continue;
    // Its own copy: the shared mesh may be drawn by the template and by other vehicles.
    std::shared_ptr<engine::Mesh> mesh = filter->mesh();
    mesh->MarkDynamic();
    // The shape at enabling is what repairs return to. It is copied before the pointer is moved
    // away on the next line.
    m_originalMeshes[i] = mesh->vertices();
    m_meshes[i] = std::move(mesh);
  }

  m_colliderMeshes.assign(colliders.size(), nullptr);
  m_originalColliders.assign(colliders.size(), {});
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    engine::MeshCollider* collider = colliders[i].get();
    if (!collider || !collider->sharedMesh()) continue;
    // One working mesh per collider for the whole session, rewritten by every dent and repair;
    // the one it held before is freed once nothing else shares it.
    auto working = std::make_shared<engine::CollisionMesh>(*collider->sharedMesh());
    m_originalColliders[i] = working->vertices;
    // The collider takes the working mesh before the move below empties the local pointer.
    collider->SetSharedMesh(working);
    m_colliderMeshes[i] = std::move(working);
  }

  // Home poses are kept in the parent's space, so they stay valid while the vehicle drives about.
  m_originalNodePositions.assign(nodes.size(), Vector3::zero);
  m_originalNodeRotations.assign(nodes.size(), Quaternion::identity);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (engine::Transform* node = nodes[i].get()) {
      m_originalNodePositions[i] = node->localPosition();
      m_originalNodeRotations[i] = node->localRotation();
    }
  }
  m_repairing = false;
  ClearMeasures();
}

void VehicleDamage::OnDisable() {
  // Unsubscribing comes first, so no impact reaches a disabled component. The restores that follow
  // matter for the next OnEnable, which would otherwise take the dented shape as the original.
  if (VehicleController* vehicle = m_vehicle.get()) vehicle->onImpact.Remove(this, &VehicleDamage::ProcessImpact);
  RestoreMeshes();
  RestoreNodes();
  RestoreColliders();
  m_repairing = false;
  ClearMeasures();
}

void VehicleDamage::ClearMeasures() {
  m_meshDamage = 0.0f;
  m_colliderDamage = 0.0f;
  m_nodeDamage = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Impacts

void VehicleDamage::ProcessImpact() {
  // Turns the averaged impact into a world-space push and hands it to meshes, colliders and nodes
  // in turn.
  const VehicleController* vehicle = m_vehicle.get();
  if (!vehicle) return;
  const Vector3 velocity = vehicle->localImpactVelocity();
  if (velocity.magnitude() <= minVelocity) return;
  // At a multiplier of 1, an impact of 10 gives a push of length 0.2. TransformDirection ignores
  // scale, so the strength does not depend on the size of the vehicle.
  const Vector3 impact = transform()->TransformDirection(velocity) * (multiplier * 0.02f);
  // A zero multiplier ends here, since a push without length has no direction to dent along.
  if (impact.sqrMagnitude() == 0.0f) return;
  // The controller sits on the same object, so its local position can be converted through this
  // transform.
  const Vector3 point = transform()->TransformPoint(vehicle->localImpactPosition());

  for (std::size_t i = 0; i < meshes.size(); ++i)
    if (engine::MeshFilter* filter = meshes[i].get()) m_meshDamage += DeformMesh(*filter, i, point, impact);
  m_colliderDamage = DeformColliders(point, impact);
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (engine::Transform* node = nodes[i].get()) m_nodeDamage += DeformNode(*node, i, point, impact * 0.5f);
}

// Dents the vertices in place and returns the mean push of those within reach, or 0 if there were
// none. The push is measured before the limits below shorten it, so the result tells the strength
// of the hit rather than the distance moved.
float VehicleDamage::DeformVertices(std::vector<Vector3>& vertices, const std::vector<Vector3>& originals,
                                    const engine::Transform& frame, const Vector3& point, const Vector3& force) const {
  // The radius is divided by below, and written this way the test also turns away a value that is
  // not a number. The two lists must match because each vertex is held near its own original.
  if (!(damageRadius > 0.0f) || vertices.size() != originals.size()) return 0.0f;
  // In world units, so a scaled mesh dents by metres as an unscaled one does.
  const engine::Matrix4x4& toWorld = frame.localToWorldMatrix();
  const engine::Matrix4x4 toLocal = frame.worldToLocalMatrix();
  const Vector3 origin = frame.position();
  const Vector3 along = force.normalized();
  int count = 0;
  float sum = 0.0f;
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    const Vector3 at = toWorld.MultiplyPoint3x4(vertices[k]);
    const float d = Vector3::Distance(point, at);
    if (d >= damageRadius) continue;
    // The push fades linearly to nothing at the radius. With a radius of 0.8, a distance of 0.2, a
    // force of 0.2 and a fracture factor of 0.1 it is 0.2 * 0.75 * 0.1 = 0.015.
    Vector3 move = force * ((damageRadius - d) / damageRadius * maxVertexFracture);
    const float m = move.magnitude();
    // Pushed along the impact, never through the mesh's origin: a hard hit flattens the panel
    // up to the middle rather than turning it inside out.
    const float room = std::max(0.0f, Vector3::Dot(origin - at, along));
    // If only 0.01 is left before the middle, a push of 0.015 is cut to 0.01. A vertex already
    // past the middle has no room and stays.
    if (m > room) move = along * room;
    Vector3 moved = at + move;
    const Vector3 home = toWorld.MultiplyPoint3x4(originals[k]);
    const Vector3 offset = moved - home;
    // The limit is measured from the original place, not from the last dent, so repeated hits
    // cannot add up beyond it.
    if (offset.magnitude() > maxDisplacement) moved = home + offset.normalized() * maxDisplacement;
    vertices[k] = toLocal.MultiplyPoint3x4(moved);
    ++count;
    sum += m;
  }
  return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

// Dents a copy in the scratch buffer and uploads it only when something was hit, which spares
// distant meshes the cost. The index must belong to the given filter, as it selects both the
// working mesh and its originals.
float VehicleDamage::DeformMesh(engine::MeshFilter& filter, std::size_t index, const Vector3& point,
                                const Vector3& force) {
  engine::Mesh* mesh = m_meshes[index].get();
  if (!mesh) return 0.0f;
  m_scratch = mesh->vertices();
  const float damage = DeformVertices(m_scratch, m_originalMeshes[index], *filter.transform(), point, force);
  if (damage <= 0.0f) return 0.0f;
  mesh->SetVertices(m_scratch);
  // Normals and bounds still describe the old shape after the vertices change; stale ones would
  // spoil the lighting and the culling.
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return damage;
}

float VehicleDamage::DeformColliders(const Vector3& point, const Vector3& force) {
  if (colliders.empty()) return 0.0f;
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  // The centre of mass is saved before the shapes change and written back afterwards, so a rebuild
  // that recomputes it cannot alter the handling.
  const Vector3 centre = body ? body->centerOfMass() : Vector3::zero;
  float sum = 0.0f;
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    engine::MeshCollider* collider = colliders[i].get();
    const std::shared_ptr<engine::CollisionMesh>& working = m_colliderMeshes[i];
    if (!collider || !working) continue;
    // Unlike the drawn meshes, the working mesh is changed directly, and the collider learns of it
    // only when the mesh is assigned again.
    const float damage = DeformVertices(working->vertices, m_originalColliders[i], *collider->transform(), point, force);
    sum += damage;
    // The same mesh again: the collider rebuilds its shape from it.
    if (damage > 0.0f) collider->SetSharedMesh(working);
  }
  if (body) body->SetCenterOfMass(centre);
  return sum;
}

// Pushes and turns a node under two separate radii, so a hit may do either, both or neither. The
// result adds the push length to the turn, with 45 degrees counting as 1.
float VehicleDamage::DeformNode(engine::Transform& node, std::size_t index, const Vector3& point,
                                const Vector3& force) const {
  const float d = Vector3::Distance(point, node.position());
  const float r = damageRadius > 0.0f ? (damageRadius - d) / damageRadius : 0.0f;
  float result = 0.0f;
  if (d < damageRadius) {
    // The random part is not scaled by distance, so a node just inside the radius still gets a
    // visible knock.
    const Vector3 push = force * r + engine::Random::onUnitSphere() * maxVertexFracture;
    node.SetPosition(node.position() + push);
    const Vector3 home = m_originalNodePositions[index];
    const Vector3 offset = node.localPosition() - home;
    // The limit is applied in the parent's space, where the home position is stored.
    if (offset.magnitude() > maxDisplacement) node.SetLocalPosition(home + offset.normalized() * maxDisplacement);
    result = push.magnitude();
  }
  if (d < nodeDamageRadius) {
    const Vector3 e = node.localEulerAngles();
    // Euler angles may be read as 0 to 360; 350 becomes -10, which keeps small tilts close to
    // zero.
    const Vector3 angles(Signed(e.x), Signed(e.y), Signed(e.z));
    const Vector3 turn = engine::Random::onUnitSphere() * (r * nodeRotationRate);
    // The limit is taken from the angle the node has now: from -10, a turn of 20 with a limit of
    // 14 ends at 4. maxNodeRotation must not be negative, or std::clamp gets its bounds the wrong
    // way round.
    auto limited = [&](float a, float t) { return std::clamp(a + t, a - maxNodeRotation, a + maxNodeRotation); };
    node.SetLocalEulerAngles(Vector3(limited(angles.x, turn.x), limited(angles.y, turn.y), limited(angles.z, turn.z)));
    result += turn.magnitude() / 45.0f;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Repair

void VehicleDamage::Repair() { m_repairing = true; }

// The key and Repair only set the flag. The work is then spread over the following frames until
// RepairStep clears it.
void VehicleDamage::Update() {
  if (enableRepairKey && engine::Input::GetKeyDown(repairKey)) m_repairing = true;
  if (m_repairing) RepairStep(vertexRepairRate * engine::Time::deltaTime());
}

// Moves meshes and nodes one step towards their originals and finishes only when none of them
// reports more to do. The step is a distance, already scaled by the frame time.
void VehicleDamage::RepairStep(float step) {
  bool done = true;
  for (std::size_t i = 0; i < m_meshes.size(); ++i) {
    engine::Mesh* mesh = m_meshes[i].get();
    if (!mesh) continue;
    const std::vector<Vector3>& originals = m_originalMeshes[i];
    // An undamaged mesh is passed over without an upload.
    if (mesh->vertices() == originals) continue;
    m_scratch = mesh->vertices();
    if (m_scratch.size() != originals.size()) continue;
    bool meshDone = true;
    for (std::size_t k = 0; k < m_scratch.size(); ++k) {
      // MoveTowards stops at the target, so a large step on a slow frame cannot overshoot.
      m_scratch[k] = Vector3::MoveTowards(m_scratch[k], originals[k], step);
      if (Vector3::Distance(m_scratch[k], originals[k]) >= kRepaired) meshDone = false;
    }
    mesh->SetVertices(m_scratch);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    done = done && meshDone;
  }

  for (std::size_t i = 0; i < nodes.size(); ++i) {
    engine::Transform* node = nodes[i].get();
    if (!node) continue;
    const Vector3 home = m_originalNodePositions[i];
    const Quaternion homeRotation = m_originalNodeRotations[i];
    const Vector3 position = Vector3::MoveTowards(node->localPosition(), home, step);
    const Quaternion current = node->localRotation();
    const float angle = Quaternion::Angle(current, homeRotation);
    // Nodes turn back by 50 degrees per unit of step. A step of 0.01 covers 0.5 degrees, so at 5
    // degrees off t is 0.1. A zero angle gives 1 and avoids the division.
    const float t = angle > 0.0f ? std::min(1.0f, 50.0f * step / angle) : 1.0f;
    // The last step lands exactly: the angle between nearly equal rotations reads a few
    // hundredths of a degree in floats, which would keep the repair running for ever.
    const Quaternion rotation = t >= 1.0f ? homeRotation : Quaternion::Slerp(current, homeRotation, t);
    node->SetLocalPosition(position);
    node->SetLocalRotation(rotation);
    const bool rotated = t >= 1.0f || Quaternion::Angle(rotation, homeRotation) < kRepaired;
    if (Vector3::Distance(position, home) >= kRepaired || !rotated) done = false;
  }

  // Collision meshes do not follow the gradual repair; they return to their original shape in one
  // go here, which avoids rebuilding them each frame. RestoreNodes removes the small remainder the
  // tolerance allows.
  if (!done) return;
  m_repairing = false;
  ClearMeasures();
  RestoreNodes();
  RestoreColliders();
}

void VehicleDamage::RestoreMeshes() {
  for (std::size_t i = 0; i < m_meshes.size(); ++i) {
    engine::Mesh* mesh = m_meshes[i].get();
    // A mesh that still equals its original is skipped, which saves the upload and the
    // recalculation.
    if (!mesh || mesh->vertices() == m_originalMeshes[i]) continue;
    mesh->SetVertices(m_originalMeshes[i]);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
  }
}

void VehicleDamage::RestoreNodes() {
  // Both sizes are checked because the list of nodes may have grown since the poses were recorded.
  for (std::size_t i = 0; i < nodes.size() && i < m_originalNodePositions.size(); ++i) {
    if (engine::Transform* node = nodes[i].get()) {
      node->SetLocalPosition(m_originalNodePositions[i]);
      node->SetLocalRotation(m_originalNodeRotations[i]);
    }
  }
}

void VehicleDamage::RestoreColliders() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  // As when denting, the centre of mass is held across the rebuild, and written back only if a
  // collider really changed.
  const Vector3 centre = body ? body->centerOfMass() : Vector3::zero;
  bool any = false;
  for (std::size_t i = 0; i < m_colliderMeshes.size(); ++i) {
    engine::MeshCollider* collider = i < colliders.size() ? colliders[i].get() : nullptr;
    const std::shared_ptr<engine::CollisionMesh>& working = m_colliderMeshes[i];
    // Comparing the vertices first keeps undented colliders from being rebuilt for nothing.
    if (!collider || !working || working->vertices == m_originalColliders[i]) continue;
    // Back to the original vertices in the same storage, with the triangles it has now.
    working->vertices = m_originalColliders[i];
    collider->SetSharedMesh(working);
    any = true;
  }
  if (body && any) body->SetCenterOfMass(centre);
}

}  // namespace Tandrel
