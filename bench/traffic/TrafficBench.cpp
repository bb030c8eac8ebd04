// The traffic's costs on the default scene's city.
//
// BM_TrafficPass: one per-frame pass and one physics-step pass of the lane manager with 30, 60
// and 120 cars, with the player at one crossing ("player") and with watchers over every block so
// that every car is near and fully simulated ("all_near"). The scene's own frames run between
// the measured passes, untimed. Aim: at most 0.3 ms for 30 cars, growing no worse than linearly.
//
// BM_NavQuery / BM_DetourQuery: the drive back's navigation queries (position sample, path,
// nearest edge) through engine::NavMesh on the city's road mesh, against Detour's own calls for
// the same queries on a mesh built the same way from the same road triangles.

#include <benchmark/benchmark.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/worlds/Worlds.h"
#include "game/content/Maps.h"
#include "game/content/Traffic.h"
#include "game/world/TrafficLaneManager.h"

namespace {

using engine::Vector3;

/// The lane manager with its two passes callable from outside the frame.
class TimedTraffic : public TrafficLaneManager {
  ENGINE_COMPONENT(TimedTraffic)
 public:
  TimedTraffic() = default;
  // One call is the sum of both passes, in frame order. The benchmark times exactly this, so any
  // work added here shows up in its result.
  void Pass() {
    Update();
    FixedUpdate();
  }
};

/// Both maps built as the default scene builds them; the city in play.
struct City {
  // The runtime holds the scene that the two pointers below lead into, so they are good only while
  // this City lives. Whatever must outlast it has to be copied out, as CityRoads does.
  engine::Runtime runtime;
  TimedTraffic* traffic = nullptr;
  engine::SceneObject* map = nullptr;

  // The manager and both map roots are made first, then BuildMapWorlds runs on the same scene. The
  // active map is chosen only after the build is complete.
  City() {
    engine::Log::SetStderr(false);
    engine::AttachWorlds(runtime);
    runtime.Build([&](engine::Scene& s) {
      traffic = s.CreateObject("TrafficLaneManager")->AddComponent<TimedTraffic>();
      for (int i = 0; i < 2; ++i) {
        engine::SceneObject* root = s.CreateObject("Map" + std::to_string(i + 1));
        // The second root stands 2,000 units along x from the first and is inactive, so only the
        // first, kept in map, is in play.
        root->transform()->SetPosition({2000.0f * static_cast<float>(i), 0, 0});
        root->SetActive(i == 0);
        if (i == 0) map = root;
      }
      content::BuildMapWorlds(s);
    });
    traffic->SetActiveMap(0);
  }
};

void BM_TrafficPass(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  const bool allNear = state.range(1) != 0;
  // Seeded before the city is built and the cars are spawned, so that each run of the benchmark
  // starts from the same random sequence.
  engine::Random::InitState(21);
  City city;
  TimedTraffic& traffic = *city.traffic;
  // A spawn may fail to add a car, so the loop goes by the manager's own count and gives up after
  // 40 tries per car: 1,200 tries for 30 cars. Falling short ends the run with an error, as a time
  // for fewer cars would be reported under the wrong count.
  for (int i = 0; i < 40 * cars && traffic.TotalAIVehicles < cars; ++i) traffic.SpawnRandomTrafficVehicle(-1, -1);
  if (traffic.TotalAIVehicles < cars) {
    state.SkipWithError("no room for the cars");
    return;
  }
  if (allNear) {
    // A 6 by 6 grid of 36 watchers, 100 apart. The streets lie at multiples of 100, so each
    // watcher stands in the middle of a block: -250 is halfway between the streets at -300 and
    // -200.
    for (float x : {-250.0f, -150.0f, -50.0f, 50.0f, 150.0f, 250.0f})
      for (float z : {-250.0f, -150.0f, -50.0f, 50.0f, 150.0f, 250.0f}) {
        engine::Transform* t = city.runtime.scene().CreateObject("Watcher")->transform();
        t->SetPosition({x, 1, z});
        traffic.AddMonitoredTransform(t);
      }
  } else {
    engine::Transform* player = city.runtime.scene().CreateObject("Player")->transform();
    player->SetPosition({12, 1, 12});
    traffic.AddMonitoredTransform(player);
  }
  // The runtime keeps stepping the scene; the manager's passes run only when measured.
  for (int i = 0; i < 300; ++i) {
    city.runtime.Frame(1.0 / 60);
    traffic.Pass();
  }
  for (auto _ : state) {
    // The frame moves the scene on between passes, so that each pass meets a changed world. Its
    // cost must stay outside the timer, or it would be added to that of the manager.
    state.PauseTiming();
    city.runtime.Frame(1.0 / 60);
    state.ResumeTiming();
    traffic.Pass();
  }
  state.counters["cars"] = cars;
  // These two are read once, after the last pass: they describe the final state and are not
  // averages over the run.
  state.counters["near"] = traffic.CalcMode0Count + traffic.CalcMode1Count;
  state.counters["rays"] = traffic.RaycastsThisFrame;
}
BENCHMARK(BM_TrafficPass)
    ->ArgNames({"cars", "all_near"})
    ->Args({30, 0})
    ->Args({60, 0})
    ->Args({120, 0})
    ->Args({30, 1})
    ->Args({60, 1})
    ->Args({120, 1})
    ->Unit(benchmark::kMicrosecond);

// --- Navigation -------------------------------------------------------------------------------

/// Road triangles of the city in world space, and query points on them.
struct CityRoads {
  // All the vertices of the roads mesh, including those no road triangle uses, so that the mesh's
  // own indices stay valid in triangles.
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  std::vector<Vector3> points;  // on the roads, as a hit car and its slot are
  std::shared_ptr<engine::NavMeshData> engineMesh;

  // The city is a local and is gone when the constructor ends. The vertices, triangles and points
  // are copies, and the navigation mesh is held by a shared pointer, so they remain usable.
  CityRoads() {
    City city;
    engine::Transform* roads = city.map->transform()->Find("Roads");
    const engine::Mesh& mesh = *roads->sceneObject()->GetComponent<engine::MeshFilter>()->sharedMesh;
    for (const Vector3& v : mesh.vertices()) vertices.push_back(roads->TransformPoint(v));
    const auto& colors = mesh.colors();
    // Road surface is told from the rest of the mesh by the red channel of its vertex colour
    // alone, within 0.01 of kRoadColor. A triangle counts only if all three corners match, so
    // changing that colour, or giving another surface the same red, changes the mesh that Detour
    // gets.
    auto road = [&](int v) { return std::fabs(colors[static_cast<std::size_t>(v)].r - content::kRoadColor.r) < 0.01f; };
    for (std::size_t t = 0; t + 2 < mesh.triangles().size(); t += 3)
      if (road(mesh.triangles()[t]) && road(mesh.triangles()[t + 1]) && road(mesh.triangles()[t + 2]))
        triangles.insert(triangles.end(), {mesh.triangles()[t], mesh.triangles()[t + 1], mesh.triangles()[t + 2]});
    engineMesh = content::BuildRoadNavMesh(city.map);
    engine::Rng rng(5);
    for (int i = 0; i < 256; ++i) {
      // Along a street every 100 m, somewhere on its width.
      const float along = rng.Range(-290.0f, 290.0f), across = 100.0f * static_cast<float>(rng.Range(-3, 4));
      const float offset = rng.Range(-4.0f, 4.0f);
      // Even points lie on streets along z, odd ones on streets along x. With across 100, offset 2
      // and along -40, an even point is (102, 0.1, -40) and an odd one (-40, 0.1, 102).
      points.push_back(i % 2 == 0 ? Vector3(across + offset, 0.1f, along) : Vector3(along, 0.1f, across + offset));
    }
  }
};

// Built on the first call and shared by both query benchmarks, so that they ask about the same
// points. Both call it before their timed loop, which keeps the build out of the times.
const CityRoads& Roads() {
  static const CityRoads roads;
  return roads;
}

/// The same mesh built straight with Recast and Detour: the engine's tiling and settings.
struct DetourCity {
  // Both are owned here and freed in the destructor, the query first because it refers to the
  // mesh.
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  float agentHeight = 2;

  // Takes its settings from the engine's finished mesh, so a change to the engine's build settings
  // carries over to this side of the comparison.
  explicit DetourCity(const CityRoads& roads) {
    const engine::NavMeshBuildSettings s = roads.engineMesh->settings();
    agentHeight = s.agentHeight;
    std::vector<float> verts;
    for (const Vector3& v : roads.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    std::vector<int> tris = roads.triangles;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
      const Vector3 &a = roads.vertices[tris[i]], &b = roads.vertices[tris[i + 1]], &c = roads.vertices[tris[i + 2]];
      // Recast marks only triangles facing up as walkable, so those wound the other way are
      // flipped in the local copy. For corners (0,0,0), (1,0,0), (0,0,1) the cross product has y =
      // -1, and the last two are swapped.
      if (Vector3::Cross(b - a, c - a).y < 0) std::swap(tris[i + 1], tris[i + 2]);
    }
    // The bounds go by the vertices that road triangles use, not by the whole vertex list, which
    // would stretch the tile grid over places without roads.
    float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
    for (int t : tris)
      for (int k = 0; k < 3; ++k) {
        bmin[k] = std::min(bmin[k], verts[t * 3 + k]);
        bmax[k] = std::max(bmax[k], verts[t * 3 + k]);
      }
    // Leaves room for an agent standing on the highest road.
    bmax[1] += s.agentHeight;
    const float tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
    const int tw = static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld));
    const int th = static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld));
    // The smallest power of two that holds all tiles. A 5 by 5 grid has 25 tiles, which gives 5
    // bits, 32 tiles and 2^17 polygons per tile. Tile and polygon share 22 bits, because Detour's
    // 32-bit references need the other 10 for the salt and init refuses fewer.
    int tileBits = 0;
    while ((1 << tileBits) < tw * th) ++tileBits;
    dtNavMeshParams params{};
    rcVcopy(params.orig, bmin);
    params.tileWidth = params.tileHeight = tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    mesh = dtAllocNavMesh();
    mesh->init(&params);
    rcContext ctx(false);
    for (int ty = 0; ty < th; ++ty)
      for (int tx = 0; tx < tw; ++tx) BuildTile(ctx, s, verts, tris, bmin, bmax, tx, ty, tileWorld);
    query = dtAllocNavMeshQuery();
    // 4096 is the limit on search nodes; a search that runs out of them returns only a partial
    // result.
    query->init(mesh, 4096);
    // Matches the flag that BuildTile gives walkable polygons. If the two differed, each query
    // would find nothing.
    filter.setIncludeFlags(1);
    filter.setExcludeFlags(0);
  }
  ~DetourCity() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }

  // Runs the Recast steps for one tile and hands the result to the mesh. Each tile gets the full
  // triangle list and relies on its own box to clip it.
  void BuildTile(rcContext& ctx, const engine::NavMeshBuildSettings& s, const std::vector<float>& verts,
                 const std::vector<int>& tris, const float* bmin, const float* bmax, int tx, int ty, float tileWorld) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Sizes become whole cells on the cautious side: height and radius round up, climb rounds
    // down. A radius of 0.5 with cells of 0.2 gives 3 cells, not 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are divided by the area of a cell, since Recast counts regions in cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // The tile is built with a margin of its neighbours' ground. Without it, erosion would treat
    // the tile's edge as a wall and leave gaps between tiles.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // With tiles of 40 and a border of 2, tile 1 covers x from 38 to 82 past the origin of the
    // grid, though only 40 to 80 is its own.
    cfg.bmin[0] = bmin[0] + static_cast<float>(tx) * tileWorld - border;
    cfg.bmin[1] = bmin[1];
    cfg.bmin[2] = bmin[2] + static_cast<float>(ty) * tileWorld - border;
    cfg.bmax[0] = bmin[0] + static_cast<float>(tx + 1) * tileWorld + border;
    cfg.bmax[1] = bmax[1];
    cfg.bmax[2] = bmin[2] + static_cast<float>(ty + 1) * tileWorld + border;
    const int nt = static_cast<int>(tris.size() / 3), nv = static_cast<int>(verts.size() / 3);
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    rcHeightfield* solid = rcAllocHeightfield();
    rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
    rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid, cfg.walkableClimb);
    // The filters work on the solid spans, so they must come before the compact field is built
    // from them.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
    rcFreeHeightField(solid);
    // Erosion comes before the distance field and the regions, so that these see only ground where
    // the agent's centre may be. rcBuildRegions in turn needs the distance field.
    rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    rcBuildDistanceField(&ctx, *chf);
    rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    // A tile without roads yields no contours and is simply left out of the mesh. The order of the
    // conditions matters, as the detail mesh is built from the polygon mesh.
    if (cset->nconts > 0 && rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) &&
        rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh) &&
        pmesh->npolys > 0) {
      // Recast leaves the flags at zero, which the query filter would reject.
      for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
      dtNavMeshCreateParams p{};
      p.verts = pmesh->verts;
      p.vertCount = pmesh->nverts;
      p.polys = pmesh->polys;
      p.polyAreas = pmesh->areas;
      p.polyFlags = pmesh->flags;
      p.polyCount = pmesh->npolys;
      p.nvp = pmesh->nvp;
      p.detailMeshes = dmesh->meshes;
      p.detailVerts = dmesh->verts;
      p.detailVertsCount = dmesh->nverts;
      p.detailTris = dmesh->tris;
      p.detailTriCount = dmesh->ntris;
      p.walkableHeight = s.agentHeight;
      p.walkableRadius = s.agentRadius;
      p.walkableClimb = s.agentClimb;
      p.tileX = tx;
      p.tileY = ty;
      rcVcopy(p.bmin, pmesh->bmin);
      rcVcopy(p.bmax, pmesh->bmax);
      p.cs = cfg.cs;
      p.ch = cfg.ch;
      p.buildBvTree = true;
      unsigned char* data = nullptr;
      int size = 0;
      // With DT_TILE_FREE_DATA the mesh takes ownership of the data once the tile is added. If
      // adding fails, the data still belongs to this function and is freed here.
      if (dtCreateNavMeshData(&p, &data, &size) && dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr)))
        dtFree(data);
    }
    rcFreePolyMeshDetail(dmesh);
    rcFreePolyMesh(pmesh);
    rcFreeContourSet(cset);
    rcFreeCompactHeightfield(chf);
  }
};

// The values are passed as benchmark arguments and also index kQueryNames, so the two must keep
// the same order.
enum Query { kSample = 0, kPath = 1, kEdge = 2 };
const char* kQueryNames[] = {"sample", "path", "edge"};

void BM_NavQuery(benchmark::State& state) {
  const CityRoads& roads = Roads();
  const engine::NavMeshData& mesh = *roads.engineMesh;
  const Query kind = static_cast<Query>(state.range(0));
  std::size_t i = 0;
  int found = 0;
  for (auto _ : state) {
    const Vector3& a = roads.points[i % roads.points.size()];
    // The next point lies on a street of the other direction, so a path usually has to turn. The
    // list has an even length, so this also holds where it wraps from 255 to 0.
    const Vector3& b = roads.points[(i + 1) % roads.points.size()];
    ++i;
    // Made anew for each query, so constructing and destroying them is part of the measured time.
    engine::NavMeshHit hit;
    engine::NavMeshPath path;
    bool ok = false;
    if (kind == kSample) ok = mesh.SamplePosition(a + Vector3(0, 3, 0), hit, 50);
    else if (kind == kPath) ok = mesh.CalculatePath(a, b, engine::NavMesh::AllAreas, path);
    else ok = mesh.FindClosestEdge(a, hit);
    found += ok ? 1 : 0;
    benchmark::DoNotOptimize(hit);
    benchmark::DoNotOptimize(path);
  }
  state.SetLabel(kQueryNames[kind]);
  // Averaged over the iterations: 1 means that every query succeeded, which makes it easy to see
  // whether both sides answer alike.
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NavQuery)->Arg(kSample)->Arg(kPath)->Arg(kEdge)->Unit(benchmark::kMicrosecond);

void BM_DetourQuery(benchmark::State& state) {
  const CityRoads& roads = Roads();
  // Static, because the library may call this function several times per query kind and the mesh
  // need be built only once.
  static DetourCity detour(roads);
  const Query kind = static_cast<Query>(state.range(0));
  dtNavMeshQuery& q = *detour.query;
  // Allocated once outside the loop, so the timed part holds no allocation for results. The sizes
  // must match the 2048 passed to the calls below, with three floats per corner.
  std::vector<dtPolyRef> polys(2048), refs(2048);
  std::vector<float> straight(2048 * 3);
  std::vector<unsigned char> flags(2048);
  std::size_t i = 0;
  int found = 0;
  for (auto _ : state) {
    const Vector3& a = roads.points[i % roads.points.size()];
    const Vector3& b = roads.points[(i + 1) % roads.points.size()];
    ++i;
    dtPolyRef start = 0, end = 0;
    float nearest[3], last[3];
    if (kind == kSample) {
      // Starts 3 above the point, as the engine's sample does. The extents are half sizes, so the
      // box reaches 50 each way.
      const float centre[3] = {a.x, a.y + 3, a.z}, extents[3] = {50, 50, 50};
      q.findNearestPoly(centre, extents, &detour.filter, &start, nearest);
      found += start ? 1 : 0;
    } else if (kind == kPath) {
      // A path takes three steps in Detour: snap both ends to polygons, find the corridor between
      // them, then pull it straight into corners.
      const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z}, extents[3] = {2, detour.agentHeight, 2};
      q.findNearestPoly(pa, extents, &detour.filter, &start, nearest);
      q.findNearestPoly(pb, extents, &detour.filter, &end, last);
      int npolys = 0, ncorners = 0;
      // If either end has no polygon nearby, ncorners stays 0 and the query counts as not found. A
      // partial path does have corners and counts as found.
      if (start && end) {
        q.findPath(start, end, nearest, last, &detour.filter, polys.data(), &npolys, 2048);
        if (npolys > 0)
          q.findStraightPath(nearest, last, polys.data(), npolys, straight.data(), flags.data(), refs.data(), &ncorners,
                             2048);
      }
      found += ncorners > 0 ? 1 : 0;
    } else {
      const float pa[3] = {a.x, a.y, a.z}, extents[3] = {2, detour.agentHeight, 2};
      q.findNearestPoly(pa, extents, &detour.filter, &start, nearest);
      float distance = 0, wall[3], normal[3];
      // The wall search starts from the snapped point and needs its polygon. The radius of 10,000
      // is far wider than the streets, so it does not cut the search short.
      if (start) q.findDistanceToWall(start, nearest, 1e4f, &detour.filter, &distance, wall, normal);
      found += start ? 1 : 0;
      benchmark::DoNotOptimize(wall);
    }
    benchmark::DoNotOptimize(nearest);
  }
  state.SetLabel(kQueryNames[kind]);
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DetourQuery)->Arg(kSample)->Arg(kPath)->Arg(kEdge)->Unit(benchmark::kMicrosecond);

}  // namespace
