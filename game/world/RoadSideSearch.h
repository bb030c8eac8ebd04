#pragma once
// Helpers of the cars that find their own way over the navigation mesh (AICarHandler's drive
// back, AINavAgent's routes): path points dropped onto the road and the mesh, and the search for
// a waypoint kept to one side of the road near a path point. Probes on a 2 m circle round the
// nearest mesh edge tell which way is off the mesh; steps away from that side find the opposite
// edge; the waypoint lies a quarter or three quarters of the way across. Each call is one step,
// so a caller can spread the search over frames.

#include "engine/math/Vector3.h"

namespace engine {
class Rigidbody;
}

/// `point` dropped onto the "Road" layer (down 50 m, else up 50 m) and snapped to the mesh within
/// 50 m; false, logging "Failed to SamplePosition D:", when no mesh is near.
bool DropOntoMesh(engine::Vector3 point, engine::Vector3& snapped);

/// The mesh edge point nearest to `point` (snapped to the mesh within 10 m first).
bool NearestMeshEdge(engine::Vector3 point, engine::Vector3& edge);

/// Metres to the nearest obstacle a sphere probe meets, or -1. Colliders of `self` (the probing
/// car's body) do not count: a probe starts inside the car and may touch it at once.
float ProbeDistance(engine::Vector3 origin, float radius, engine::Vector3 direction, float length, int layerMask,
                    const engine::Rigidbody* self);

class RoadSideSearch {
 public:
  /// Probes `probes` directions evenly round `edge`, the first along `reference` (horizontal).
  RoadSideSearch(engine::Vector3 edge, engine::Vector3 reference, int probes);

  int ProbeCount() const { return m_probes; }
  /// Casts probe `i`; logs "Failed to hit ground alignment raycast!" when the ground is missed.
  void Probe(int i);
  /// Some probe found ground off the mesh; without one there is no side to keep away from.
  bool HasOffMeshProbe() const { return m_offCount > 0; }
  /// Step `k` (0 to 3: 5, 10, 15 and 20 m) across the road. True once an opposite edge at least
  /// 5 m away is found (the search ends there); `placed` tells whether the waypoint lies on the mesh.
  bool Step(int k, engine::Vector3& waypoint, bool& placed);

 private:
  engine::Vector3 m_edge;
  engine::Vector3 m_reference;
  int m_probes;
  engine::Vector3 m_offSum;
  float m_sinSum = 0, m_cosSum = 0;
  int m_offCount = 0;
};
