/*
 * Looks for a waypoint position across a road, starting from an edge of the navigation mesh. Probe
 * samples the ground on a ring around that edge and sums up the spots that lie off the mesh; Step
 * then uses those sums to look across the mesh for the opposite edge. Probe calls must therefore
 * come first, and Step fails if none of them found ground off the mesh.
 */
#include "game/world/RoadSideSearch.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"

using engine::Mathf;
using engine::NavMesh;
using engine::NavMeshHit;
using engine::Vector3;

namespace {

constexpr const char* kTag = "world";
constexpr float kProbeRadius = 2;
// Metres to look across, indexed by Step's k; its range check of 0 to 3 must match the size.
constexpr float kSteps[4] = {5, 10, 15, 20};

Vector3 FlatNormalized(Vector3 v) { return Vector3(v.x, 0, v.z).normalized(); }

}  // namespace

bool DropOntoMesh(Vector3 point, Vector3& snapped) {
  const int layer = engine::Layers::NameToLayer("Road");
  const int mask = layer >= 0 ? 1 << layer : 0;
  engine::RaycastHit hit;
  // Looks upwards only when there is no road below, which serves a point lying under the surface.
  // If neither ray hits, the mesh is sampled around the point as given.
  if (engine::Physics::Raycast(point, Vector3::down, hit, 50, mask) ||
      engine::Physics::Raycast(point, Vector3::up, hit, 50, mask))
    point = hit.point;
  NavMeshHit onMesh;
  if (!NavMesh::SamplePosition(point, onMesh, 50, NavMesh::AllAreas)) {
    engine::Log::Warning(kTag, "Failed to SamplePosition D:");
    return false;
  }
  snapped = onMesh.position;
  return true;
}

bool NearestMeshEdge(Vector3 point, Vector3& edge) {
  NavMeshHit near, found;
  // The edge search starts from a point on the mesh, so the input is snapped first; on failure
  // `edge` is left untouched.
  if (!NavMesh::SamplePosition(point, near, 10, NavMesh::AllAreas) ||
      !NavMesh::FindClosestEdge(near.position, found, NavMesh::AllAreas))
    return false;
  edge = found.position;
  return true;
}

float ProbeDistance(Vector3 origin, float radius, Vector3 direction, float length, int layerMask,
                    const engine::Rigidbody* self) {
  // -1 means nothing was hit. Hits at 7 and 4 m give 4, and a hit at distance 0 is kept as the
  // nearest.
  float nearest = -1;
  for (const engine::RaycastHit& hit : engine::Physics::SphereCastAll(origin, radius, direction, length, layerMask)) {
    if (self && hit.rigidbody == self) continue;
    if (nearest < 0 || hit.distance < nearest) nearest = hit.distance;
  }
  return nearest;
}

// The reference is flattened so the ring lies level, and at least one probe is kept because Probe
// divides by the count.
RoadSideSearch::RoadSideSearch(Vector3 edge, Vector3 reference, int probes)
    : m_edge(edge), m_reference(FlatNormalized(reference)), m_probes(probes < 1 ? 1 : probes) {}

void RoadSideSearch::Probe(int i) {
  // With 8 probes, i = 2 looks 90 degrees round from the reference, 2 m from the edge.
  const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(m_probes);
  const Vector3 at = m_edge + engine::Quaternion::AngleAxis(angle, Vector3::up) * m_reference * kProbeRadius;
  engine::RaycastHit ground;
  if (!engine::Physics::Raycast(at + Vector3(0, 5, 0), Vector3::down, ground, 50,
                                engine::LayerMasks::kDefaultRaycastLayers)) {
    engine::Log::Warning(kTag, "Failed to hit ground alignment raycast!");
    return;
  }
  NavMeshHit onMesh;
  // Mesh within 1 m of the ground point means this spot is not off the road, so it adds nothing to
  // the sums.
  if (NavMesh::SamplePosition(ground.point, onMesh, 1, NavMesh::AllAreas)) return;
  m_offSum += ground.point;
  m_sinSum += Mathf::Sin(angle * Mathf::Deg2Rad);
  m_cosSum += Mathf::Cos(angle * Mathf::Deg2Rad);
  ++m_offCount;
}

bool RoadSideSearch::Step(int k, Vector3& waypoint, bool& placed) {
  placed = false;
  // The count check also guards the division by m_offCount below.
  if (m_offCount == 0 || k < 0 || k > 3) return false;
  // Headings average on the circle: 350 and 10 degrees mean 0, not 180.
  float mean = Mathf::Atan2(m_sinSum, m_cosSum) * Mathf::Rad2Deg;
  // Atan2 gives -180 to 180; -90 becomes 270, so the test against 180 below splits the circle into
  // two halves.
  if (mean < 0) mean += 360;
  // Points from the centre of the off-mesh spots through the edge, towards the mesh.
  const Vector3 across = FlatNormalized(m_edge - m_offSum / static_cast<float>(m_offCount));
  NavMeshHit step, stepEdge, opposite;
  // For k = 1 this looks 10 m across, snaps to the mesh within 5 m and takes the closest edge
  // there. A result under 5 m from the starting edge is not accepted as the opposite side.
  if (!NavMesh::SamplePosition(m_edge + across * kSteps[k], step, 5, NavMesh::AllAreas) ||
      !NavMesh::FindClosestEdge(step.position, stepEdge, NavMesh::AllAreas) ||
      !NavMesh::SamplePosition(stepEdge.position, opposite, 10, NavMesh::AllAreas) ||
      Vector3::Distance(opposite.position, m_edge) < 5)
    return false;
  NavMeshHit onMesh;
  // On a 12 m crossing the waypoint is aimed 3 m or 9 m from the starting edge.
  const Vector3 at = Vector3::Lerp(m_edge, opposite.position, mean < 180 ? 0.25f : 0.75f);
  if (NavMesh::SamplePosition(at, onMesh, 15, NavMesh::AllAreas)) {
    waypoint = onMesh.position;
    placed = true;
  }
  // True with `placed` false means the opposite edge was found but no mesh near the chosen spot;
  // `waypoint` is then unchanged.
  return true;
}
