#pragma once
// VehicleDamage: dents the visible meshes, the collision meshes and loose parts (nodes) of a
// vehicle on the impacts its VehicleController reports, and repairs them smoothly on request
// (Repair, or the repair key). Visible meshes and nodes repair gradually; collision meshes
// snap back when everything else is back.
//
// Each mesh filter gets its own copy of its mesh and each mesh collider its own working mesh
// at enabling, so a clone never dents the template or its siblings; dents and repairs then
// rewrite those same meshes in place, so a session of crashes allocates no new ones.

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class Mesh;
class MeshFilter;
class MeshCollider;
class Transform;
struct CollisionMesh;
}  // namespace engine

namespace Tandrel {

class VehicleController;

class VehicleDamage : public engine::Behaviour {
  ENGINE_COMPONENT(VehicleDamage)

 public:
  // --- Scene data -----------------------------------------------------------------------------
  std::vector<engine::Ref<engine::MeshFilter>> meshes;      ///< visible meshes that dent
  std::vector<engine::Ref<engine::MeshCollider>> colliders;  ///< collision meshes that dent
  std::vector<engine::Ref<engine::Transform>> nodes;        ///< parts pushed and twisted whole
  float minVelocity = 1.0f;        ///< m/s; slower impacts do nothing
  float multiplier = 1.0f;         ///< impact strength factor
  float damageRadius = 1.0f;       ///< m; reach of a dent around the impact point
  float maxDisplacement = 0.5f;    ///< m; farthest a vertex or node moves from its place
  float maxVertexFracture = 0.1f;  ///< scale of vertex moves and of the nodes' random jitter
  float nodeDamageRadius = 0.5f;   ///< m; reach within which nodes rotate
  float maxNodeRotation = 14.0f;   ///< degrees; per-axis limit of one rotation step
  float nodeRotationRate = 10.0f;  ///< degrees per unit of falloff
  float vertexRepairRate = 0.1f;   ///< m/s; nodes turn back at 50 x this in degrees/s
  bool enableRepairKey = true;
  engine::KeyCode repairKey = engine::KeyCode::R;

  VehicleDamage() = default;

  /// Starts a smooth repair (it runs every frame until everything is back).
  void Repair();
  bool isRepairing() const { return m_repairing; }
  float meshDamage() const { return m_meshDamage; }
  float colliderDamage() const { return m_colliderDamage; }
  float nodeDamage() const { return m_nodeDamage; }

  /// The controller's current impact, as its onImpact event hands it over.
  void ProcessImpact();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  /// Dents `vertices` around `point` by `force` (both world space) as seen through `transform`;
  /// returns the mean move of the vertices in reach (0 for none).
  float DeformVertices(std::vector<engine::Vector3>& vertices, const std::vector<engine::Vector3>& originals,
                       const engine::Transform& transform, const engine::Vector3& point,
                       const engine::Vector3& force) const;
  float DeformMesh(engine::MeshFilter& filter, std::size_t index, const engine::Vector3& point,
                   const engine::Vector3& force);
  float DeformColliders(const engine::Vector3& point, const engine::Vector3& force);
  float DeformNode(engine::Transform& node, std::size_t index, const engine::Vector3& point,
                   const engine::Vector3& force) const;
  void RepairStep(float step);
  void RestoreMeshes();
  void RestoreNodes();
  void RestoreColliders();
  void ClearMeasures();

  // Runtime state
  engine::Ref<VehicleController> m_vehicle;
  std::vector<std::vector<engine::Vector3>> m_originalMeshes;
  std::vector<std::vector<engine::Vector3>> m_originalColliders;
  std::vector<engine::Vector3> m_originalNodePositions;
  std::vector<engine::Quaternion> m_originalNodeRotations;
  /// The mesh each filter draws (its own copy) and each collider's working mesh, one per list
  /// entry; null where the entry had none.
  std::vector<std::shared_ptr<engine::Mesh>> m_meshes;
  std::vector<std::shared_ptr<engine::CollisionMesh>> m_colliderMeshes;
  /// Scratch of the mesh being dented or repaired, kept so impacts do not allocate.
  std::vector<engine::Vector3> m_scratch;
  bool m_repairing = false;
  float m_meshDamage = 0.0f;
  float m_colliderDamage = 0.0f;
  float m_nodeDamage = 0.0f;
};

}  // namespace Tandrel
