#pragma once
// Navigation meshes built from walkable triangles (the road surfaces of a map) for one agent
// size, and the queries the driving agents use: position sampling, paths with a status and
// corners, and the nearest edge. Queries far from the mesh answer "not found" or an invalid
// path; they never fail harder than that.
//
// NavMeshData is one built mesh. NavMesh answers for the meshes added to the current Runtime
// (NavMesh::AddNavMeshData), as the game code calls it.

#include <memory>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class Runtime;

struct NavMeshBuildSettings {
  float agentRadius = 0.5f;    ///< m; the mesh keeps this far from edges
  float agentHeight = 2.0f;    ///< m of clearance needed
  float agentClimb = 0.4f;     ///< m of step the agent may climb
  float agentSlope = 45.0f;    ///< degrees of the steepest walkable slope
  float cellSize = 0.3f;       ///< m, horizontal voxel size
  float cellHeight = 0.2f;     ///< m, vertical voxel size
  int tileSize = 64;           ///< cells per tile side; larger areas are split into tiles
  float minRegionArea = 8.0f;  ///< m^2; smaller islands are dropped
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

class NavMeshPath {
 public:
  NavMeshPathStatus status() const { return m_status; }
  /// From the start point (on the mesh) to the end (or, for a partial path, the nearest
  /// reachable point to it).
  const std::vector<Vector3>& corners() const { return m_corners; }
  void ClearCorners() {
    m_corners.clear();
    m_status = NavMeshPathStatus::PathInvalid;
  }

 private:
  friend class NavMeshData;
  NavMeshPathStatus m_status = NavMeshPathStatus::PathInvalid;
  std::vector<Vector3> m_corners;
};

struct NavMeshHit {
  Vector3 position;       ///< on the mesh (or on its edge)
  Vector3 normal;         ///< edge queries: away from the edge, in the mesh plane
  float distance = 0.0f;  ///< m from the query point
  int mask = 0;           ///< area mask of the polygon found
  bool hit = false;
};

class NavMeshData {
 public:
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  /// Builds from triangles (either winding); null with an error line when nothing walkable
  /// comes out or the input is unusable.
  static std::shared_ptr<NavMeshData> Build(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                                            const NavMeshBuildSettings& settings = {});

  /// Nearest point of the mesh within maxDistance of `source`.
  bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask = -1) const;
  /// A path between two points on (or within a small distance of) the mesh. True for a complete
  /// or partial path; false with an invalid path when either end is off the mesh.
  bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) const;
  /// Nearest boundary edge of the mesh to `source`.
  bool FindClosestEdge(const Vector3& source, NavMeshHit& hit, int areaMask = -1) const;

  int tileCount() const;
  const NavMeshBuildSettings& settings() const { return m_settings; }

 private:
  NavMeshData() = default;
  struct Detour;
  std::unique_ptr<Detour> m_detour;
  NavMeshBuildSettings m_settings;
};

/// The navigation of the current Runtime.
class NavMesh {
 public:
  static constexpr int AllAreas = -1;

  static void AddNavMeshData(std::shared_ptr<NavMeshData> data);
  static void RemoveAllNavMeshData();

  static bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask);
  static bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path);
  static bool FindClosestEdge(const Vector3& source, NavMeshHit& hit, int areaMask);
};

}  // namespace engine
