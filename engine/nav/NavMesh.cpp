/*
 * Turns loose triangles into a tiled Detour navigation mesh and answers position, path and edge
 * queries on it. Build filters the triangles, sizes the tile grid, runs BuildTile for each tile
 * and creates the query object once there are polygons to search. Each query first snaps its
 * points to a polygon and works on from that polygon's reference. The queries are const but share
 * one dtNavMeshQuery per mesh, which holds working state during a search, so calls on the same
 * mesh must not overlap. The NavMesh functions pass queries on to the meshes registered with the
 * current Runtime.
 */
#include "engine/nav/NavMesh.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {

// BuildTile sets this bit on walkable polygons and FilterFor asks for it; the two must agree or no
// query finds anything.
constexpr unsigned short kWalkFlag = 1;
// A corridor with more polygons than this is cut off, does not end at the target polygon and so
// counts as partial.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 2048;
// Start and end of a path must lie this close to the mesh (m, horizontally; vertically the
// agent height).
constexpr float kPathSnap = 2.0f;
// The edge search stops at the first wall; the node pool bounds its cost, not this radius.
constexpr float kEdgeSearchRadius = 1e4f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Recast objects have to go back through their own free functions, not delete; the pointer type
// picks the overload.
struct RecastDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RecastDeleter>;

// Smallest power of two not below v: 5 gives 8, and anything up to 1 gives 1. Build passes at most
// 1 << 14, far from where the shift would overflow.
int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Rounds down, so it is exact only for powers of two: 8 gives 3, and so does 15.
int Log2(int v) {
  int r = 0;
  while ((1 << (r + 1)) <= v) ++r;
  return r;
}

}  // namespace

// Owns the two Detour objects and keeps their types out of the header. The query points into the
// mesh and is therefore freed first; either pointer may still be null when Build gives up early.
struct NavMeshData::Detour {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  ~Detour() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

// Defined here because unique_ptr can only destroy Detour where that type is complete.
NavMeshData::~NavMeshData() = default;

namespace {

// Flat arrays in the layout Recast reads: three floats per vertex, three indices per triangle.
// triMin and triMax run parallel to tris, with x at 2 * i and z at 2 * i + 1 for triangle i, so
// the arrays must grow together.
struct Input {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<float> triMin, triMax;  // x, z bounds per triangle
};

/// Builds one tile: voxelise, filter, regions, contours, polygons, detail, Detour data.
bool BuildTile(rcContext& ctx, const Input& in, const NavMeshBuildSettings& s, const float* bmin, const float* bmax,
               int tx, int ty, float tileWorld, dtNavMesh& nav) {
  // Recast wants these sizes in voxels. Clearance and radius round up and climb rounds down, so
  // the grid never grants the agent more than its settings do: by default 2.0 / 0.2 gives 10 cells
  // of height, 0.4 / 0.2 gives 2 of climb and 0.5 / 0.3 gives 2 of radius.
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Square metres become a cell count: 8 / (0.3 * 0.3) is 88.9, cut to 88 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileSize;
  // The tile is voxelised with a margin of its neighbours' ground, so that erosion and regions at
  // the seam see what lies beyond it. With a radius of 2 cells the border is 5, and a 64-cell tile
  // gets a grid 74 cells wide.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  // Horizontal bounds are the tile's own square widened by the border on each side; vertically
  // every tile spans the whole mesh.
  cfg.bmin[0] = bmin[0] + static_cast<float>(tx) * tileWorld - static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[1] = bmin[1];
  cfg.bmin[2] = bmin[2] + static_cast<float>(ty) * tileWorld - static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmax[0] = bmin[0] + static_cast<float>(tx + 1) * tileWorld + static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmax[1] = bmax[1];
  cfg.bmax[2] = bmin[2] + static_cast<float>(ty + 1) * tileWorld + static_cast<float>(cfg.borderSize) * cfg.cs;

  // Only the triangles that reach into this tile.
  std::vector<int> tris;
  const int nt = static_cast<int>(in.tris.size() / 3);
  for (int i = 0; i < nt; ++i) {
    // Compares bounding rectangles, border included, so a triangle near a seam goes into several
    // tiles. One that passes without really touching the tile does no harm, since rasterising
    // clips it.
    if (in.triMax[i * 2] < cfg.bmin[0] || in.triMin[i * 2] > cfg.bmax[0] || in.triMax[i * 2 + 1] < cfg.bmin[2] ||
        in.triMin[i * 2 + 1] > cfg.bmax[2])
      continue;
    tris.insert(tris.end(), in.tris.begin() + i * 3, in.tris.begin() + i * 3 + 3);
  }
  // A tile without ground is a success, not a failure; otherwise each gap in the map would log a
  // warning.
  if (tris.empty()) return true;
  const int ntris = static_cast<int>(tris.size() / 3);
  const int nverts = static_cast<int>(in.verts.size() / 3);

  RcPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return false;
  // Areas start as unwalkable, and only triangles whose upward normal is within the slope limit
  // get marked. This is why Build turns the triangles face up first.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts.data(), nverts, tris.data(), ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, in.verts.data(), nverts, tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb))
    return false;
  // The order matters: this filter makes low steps walkable again, so running it after the other
  // two could bring back spans they had removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return false;
  // The compact field holds all that the later steps read, so the larger voxel grid can go now to
  // lower the peak memory use.
  solid.reset();
  // Pulls the walkable area in by the agent radius, so that a path for the agent's centre keeps
  // its body clear of edges. It has to come before the distance field and the regions, which are
  // computed from what remains.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
  if (!rcBuildDistanceField(&ctx, *chf)) return false;
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

  RcPtr<rcContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return false;
  if (cset->nconts == 0) return true;
  RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return false;
  RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return false;
  if (pmesh->npolys == 0) return true;
  // Recast leaves the polygon flags at zero, and Detour's filter rejects a polygon that shares no
  // flag with it, so without this step the mesh could not be queried.
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // These three are in metres, unlike the voxel counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  params.tileX = tx;
  params.tileY = ty;
  params.tileLayer = 0;
  // The polygon mesh's bounds no longer include the border, unlike those in cfg; its vertices are
  // stored relative to them.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return false;
  // With DT_TILE_FREE_DATA the mesh takes over the buffer, but only if addTile succeeds; after a
  // failure it is still ours to free.
  if (dtStatusFailed(nav.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
    dtFree(data);
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<NavMeshData> NavMeshData::Build(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                                                const NavMeshBuildSettings& settingsIn) {
  // A copy, because the tile size may be changed below.
  NavMeshBuildSettings s = settingsIn;
  // The comparisons are written negated so that NaN, for which every comparison is false, is
  // refused as well.
  if (!(s.cellSize > 0.01f) || !(s.cellHeight > 0.01f) || s.tileSize < 8 || !(s.agentRadius >= 0) ||
      !(s.agentHeight > 0) || !(s.agentClimb >= 0) || !(s.agentSlope > 0)) {
    Log::Error("nav", "navigation mesh settings out of range, nothing built");
    return nullptr;
  }
  s.tileSize = std::min(s.tileSize, 1024);
  // Usable triangles, each turned to face up: roads come in either winding.
  Input in;
  // All vertices are copied, even unused ones, so that the triangle indices stay valid without
  // remapping.
  in.verts.reserve(vertices.size() * 3);
  for (const Vector3& v : vertices) {
    in.verts.push_back(v.x);
    in.verts.push_back(v.y);
    in.verts.push_back(v.z);
  }
  const int nv = static_cast<int>(vertices.size());
  // One or two leftover indices at the end are ignored, and a bad triangle is skipped without
  // giving up the rest.
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
    const Vector3 &va = vertices[a], &vb = vertices[b], &vc = vertices[c];
    if (!Finite(va) || !Finite(vb) || !Finite(vc)) continue;
    const Vector3 n = Vector3::Cross(vb - va, vc - va);
    // The cross product is twice the triangle's area, so this drops slivers below about 5e-7
    // square metres, whose normal would be unreliable.
    if (n.sqrMagnitude() < 1e-12f) continue;
    // Swapping two corners reverses the normal. For (0,0,0), (1,0,0), (0,0,1) n.y is -1, so the
    // last two trade places. A vertical triangle has n.y of 0 and stays as it is; the slope test
    // rejects it later.
    if (n.y < 0) std::swap(b, c);
    in.tris.insert(in.tris.end(), {a, b, c});
    in.triMin.push_back(std::min({va.x, vb.x, vc.x}));
    in.triMin.push_back(std::min({va.z, vb.z, vc.z}));
    in.triMax.push_back(std::max({va.x, vb.x, vc.x}));
    in.triMax.push_back(std::max({va.z, vb.z, vc.z}));
  }
  if (in.tris.empty()) {
    Log::Error("nav", "navigation mesh input has no usable triangle, nothing built");
    return nullptr;
  }
  float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
  // Goes through the kept triangles rather than the vertex list, so a stray or non-finite vertex
  // cannot stretch the grid.
  for (int t : in.tris)
    for (int k = 0; k < 3; ++k) {
      bmin[k] = std::min(bmin[k], in.verts[t * 3 + k]);
      bmax[k] = std::max(bmax[k], in.verts[t * 3 + k]);
    }
  bmax[1] += s.agentHeight;

  // Tile and polygon ids share 22 bits: a huge area gets bigger tiles rather than no mesh.
  float tileWorld = 0;
  int tw = 0, th = 0;
  for (;;) {
    // Doubles the tile side until at most 4096 tiles remain or the side reaches 1024 cells. With
    // default settings a 2000 m square needs 105 x 105 tiles of 19.2 m, which is too many; at 38.4
    // m it needs 53 x 53 = 2809 and the loop ends.
    tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
    tw = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
    th = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld)));
    if (static_cast<long long>(tw) * th <= (1 << 12) || s.tileSize >= 1024) break;
    s.tileSize *= 2;
  }
  // Reached only when the largest tiles still leave too many. Up to 16384 are accepted, which
  // takes 14 bits and leaves 8, or 256 polygons per tile.
  if (static_cast<long long>(tw) * th > (1 << 14)) {
    Log::Error("nav", "navigation mesh area too large, nothing built");
    return nullptr;
  }
  // The tile count is rounded up to a power of two so that it fits a whole number of bits: 2809
  // tiles become 4096, or 12 bits, and leave 10 bits for 1024 polygons per tile.
  const int tileBits = Log2(NextPow2(tw * th));
  const int polyBits = 22 - tileBits;

  // The constructor is private, out of make_shared's reach. From here on an early return releases
  // everything through this pointer.
  auto data = std::shared_ptr<NavMeshData>(new NavMeshData());
  // Stores the adjusted copy, so settings() reports the tile size really used.
  data->m_settings = s;
  data->m_detour = std::make_unique<Detour>();
  Detour& d = *data->m_detour;
  d.mesh = dtAllocNavMesh();
  dtNavMeshParams params{};
  rcVcopy(params.orig, bmin);
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << polyBits;
  if (!d.mesh || dtStatusFailed(d.mesh->init(&params))) {
    Log::Error("nav", "navigation mesh could not be set up");
    return nullptr;
  }
  // The argument turns off Recast's own logging and timers.
  rcContext ctx(false);
  // A tile that fails leaves a hole and a warning; the others are still built.
  for (int ty = 0; ty < th; ++ty)
    for (int tx = 0; tx < tw; ++tx)
      if (!BuildTile(ctx, in, s, bmin, bmax, tx, ty, tileWorld, *d.mesh))
        Log::Warning("nav", "navigation tile " + std::to_string(tx) + "," + std::to_string(ty) + " failed to build");
  // Needed because BuildTile also returns true for empty tiles, so a run without failures may
  // still have produced no polygon.
  if (data->tileCount() == 0) {
    Log::Error("nav", "navigation mesh has no walkable area, nothing built");
    return nullptr;
  }
  d.query = dtAllocNavMeshQuery();
  // The second argument is the size of the search node pool. A search that runs out of nodes stops
  // with the best result so far, which CalculatePath reports as partial.
  if (!d.query || dtStatusFailed(d.query->init(d.mesh, 4096))) {
    Log::Error("nav", "navigation query could not be set up");
    return nullptr;
  }
  return data;
}

int NavMeshData::tileCount() const {
  if (!m_detour || !m_detour->mesh) return 0;
  const dtNavMesh* mesh = m_detour->mesh;
  int n = 0;
  // getMaxTiles() is the number of slots, a power of two, so many may be empty and have no header.
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (tile && tile->header && tile->header->polyCount > 0) ++n;
  }
  return n;
}

namespace {

// Only bit 0 of the mask counts: AllAreas (-1) has it set, while a mask of 2 leaves no flag to
// match and every polygon is rejected.
dtQueryFilter FilterFor(int areaMask) {
  dtQueryFilter f;
  // One walkable area (0); a mask without its bit finds nothing.
  f.setIncludeFlags((areaMask & 1) ? kWalkFlag : 0);
  f.setExcludeFlags(0);
  return f;
}

}  // namespace

bool NavMeshData::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask) const {
  hit = NavMeshHit();
  if (!Finite(source) || !(maxDistance > 0) || !m_detour || !m_detour->query) return false;
  // The cap keeps the search box finite when the caller passes infinity as the distance.
  const float r = std::min(maxDistance, 1e5f);
  const dtQueryFilter filter = FilterFor(areaMask);
  const float centre[3] = {source.x, source.y, source.z};
  const float extents[3] = {r, r, r};
  dtPolyRef ref = 0;
  float nearest[3];
  // Finding nothing is not an error to Detour: the call succeeds with a reference of 0, so both
  // have to be checked.
  if (dtStatusFailed(m_detour->query->findNearestPoly(centre, extents, &filter, &ref, nearest)) || !ref) return false;
  const Vector3 p(nearest[0], nearest[1], nearest[2]);
  const float dist = (p - source).magnitude();
  // The search area is a box, not a sphere. With a radius of 1, a point offset by 0.9 in both x
  // and z lies inside the box but 1.27 away, and is refused here.
  if (dist > maxDistance) return false;
  hit.position = p;
  hit.normal = Vector3::up;
  hit.distance = dist;
  hit.mask = 1;
  hit.hit = true;
  return true;
}

// Works in three stages: snap both ends to polygons, find the corridor of polygons between them,
// then pull a straight line through the corridor to get the corners. Any failure returns with the
// path already cleared and invalid.
bool NavMeshData::CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) const {
  path.ClearCorners();
  if (!Finite(source) || !Finite(target) || !m_detour || !m_detour->query) return false;
  dtNavMeshQuery& q = *m_detour->query;
  const dtQueryFilter filter = FilterFor(areaMask);
  const float extents[3] = {kPathSnap, m_settings.agentHeight, kPathSnap};
  const float s[3] = {source.x, source.y, source.z};
  const float t[3] = {target.x, target.y, target.z};
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  if (dtStatusFailed(q.findNearestPoly(s, extents, &filter, &startRef, start)) || !startRef) return false;
  if (dtStatusFailed(q.findNearestPoly(t, extents, &filter, &endRef, end)) || !endRef) return false;

  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int npolys = 0;
  const dtStatus status = q.findPath(startRef, endRef, start, end, &filter, polys.data(), &npolys, kMaxPathPolys);
  if (dtStatusFailed(status) || npolys == 0) return false;
  // When the target cannot be reached, Detour still succeeds and ends the corridor at the polygon
  // it found closest, so the last polygon has to be compared with the wanted one.
  const bool partial = polys[npolys - 1] != endRef || dtStatusDetail(status, DT_PARTIAL_RESULT);
  float last[3];
  if (partial) {
    // The nearest reachable point to the target.
    if (dtStatusFailed(q.closestPointOnPoly(polys[npolys - 1], end, last, nullptr))) return false;
  } else {
    rcVcopy(last, end);
  }
  std::vector<float> straight(kMaxCorners * 3);
  std::vector<unsigned char> flags(kMaxCorners);
  std::vector<dtPolyRef> refs(kMaxCorners);
  int ncorners = 0;
  if (dtStatusFailed(q.findStraightPath(start, last, polys.data(), npolys, straight.data(), flags.data(), refs.data(),
                                        &ncorners, kMaxCorners)) ||
      ncorners == 0)
    return false;
  path.m_corners.reserve(static_cast<std::size_t>(ncorners));
  for (int i = 0; i < ncorners; ++i)
    path.m_corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  // Set last, so that a path never claims a usable status without its corners.
  path.m_status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return true;
}

bool NavMeshData::FindClosestEdge(const Vector3& source, NavMeshHit& hit, int areaMask) const {
  hit = NavMeshHit();
  if (!Finite(source) || !m_detour || !m_detour->query) return false;
  dtNavMeshQuery& q = *m_detour->query;
  const dtQueryFilter filter = FilterFor(areaMask);
  const float extents[3] = {kPathSnap, m_settings.agentHeight, kPathSnap};
  const float s[3] = {source.x, source.y, source.z};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(q.findNearestPoly(s, extents, &filter, &ref, nearest)) || !ref) return false;
  float dist = 0;
  // Detour leaves the point unwritten when no wall lies within reach of its search.
  float pos[3] = {NAN, NAN, NAN}, normal[3] = {0, 0, 0};
  if (dtStatusFailed(q.findDistanceToWall(ref, nearest, kEdgeSearchRadius, &filter, &dist, pos, normal))) return false;
  // A NaN in any one component makes the sum NaN, so a single test covers all three.
  if (!std::isfinite(pos[0] + pos[1] + pos[2])) return false;
  hit.position = Vector3(pos[0], pos[1], pos[2]);
  hit.normal = Vector3(normal[0], normal[1], normal[2]);
  // Detour measures from the snapped point, so the distance is taken again from the caller's own
  // position.
  hit.distance = (hit.position - source).magnitude();
  hit.mask = 1;
  hit.hit = true;
  return true;
}

// --- The runtime's meshes -----------------------------------------------------------------------
namespace {

// Holding the list in a system of the Runtime rather than in a global gives each Runtime its own
// meshes.
class NavMeshSystem final : public RuntimeSystem {
 public:
  std::vector<std::shared_ptr<NavMeshData>> meshes;
};

// Returns null without a current Runtime. Only adding a mesh passes true; queries and removal
// treat a missing system as an empty list.
NavMeshSystem* System(bool create) {
  Runtime* r = Runtime::CurrentOrNull();
  if (!r) return nullptr;
  if (auto* s = r->GetSystem<NavMeshSystem>()) return s;
  if (!create) return nullptr;
  auto s = std::make_shared<NavMeshSystem>();
  NavMeshSystem* raw = s.get();
  r->AddSystem(std::move(s));
  return raw;
}

}  // namespace

// Without a current Runtime the mesh is not kept. Null is refused here because the query loops
// dereference every entry unchecked.
void NavMesh::AddNavMeshData(std::shared_ptr<NavMeshData> data) {
  if (!data) return;
  if (NavMeshSystem* s = System(true)) s->meshes.push_back(std::move(data));
}

void NavMesh::RemoveAllNavMeshData() {
  // Drops only this list's references; a mesh that a caller still holds stays usable.
  if (NavMeshSystem* s = System(false)) s->meshes.clear();
}

bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask) {
  hit = NavMeshHit();
  NavMeshSystem* s = System(false);
  if (!s) return false;
  bool found = false;
  for (const auto& m : s->meshes) {
    NavMeshHit h;
    // Keeps the closest hit over all meshes; on equal distances the mesh added first wins.
    if (m->SamplePosition(source, h, maxDistance, areaMask) && (!found || h.distance < hit.distance)) {
      hit = h;
      found = true;
    }
  }
  return found;
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) {
  path.ClearCorners();
  NavMeshSystem* s = System(false);
  if (!s) return false;
  // Meshes are tried in the order they were added, and the first to give a complete or partial
  // path ends the search. Meshes are not joined, so both ends must lie near the same one.
  for (const auto& m : s->meshes)
    if (m->CalculatePath(source, target, areaMask, path)) return true;
  return false;
}

bool NavMesh::FindClosestEdge(const Vector3& source, NavMeshHit& hit, int areaMask) {
  hit = NavMeshHit();
  NavMeshSystem* s = System(false);
  if (!s) return false;
  bool found = false;
  for (const auto& m : s->meshes) {
    NavMeshHit h;
    // Picks among the meshes as SamplePosition does, which works because each distance is measured
    // from the same source point.
    if (m->FindClosestEdge(source, h, areaMask) && (!found || h.distance < hit.distance)) {
      hit = h;
      found = true;
    }
  }
  return found;
}

}  // namespace engine
