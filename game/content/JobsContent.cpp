/*
 * Builds the passenger jobs into the scene: the shared managers and HUD once, then a set of pickup
 * and drop sites under each map root. Each site is assembled from a table entry giving a parking
 * spot and the direction of its kerb, from which the passenger's place and the camera's view are
 * derived. A holder on each map keeps that map's sites and passes them to the job manager when it
 * is enabled, so the manager works with one map's list at a time. The job manager must already
 * exist, and the map roots must be registered with the game manager first.
 */
#include "game/content/JobsContent.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "game/content/Maps.h"
#include "game/framework/GameManager.h"
#include "game/jobs/ControllerStopTimer.h"
#include "game/jobs/FireGroupHandler.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/PedestrianTransporter.h"
#include "game/jobs/StuntManager.h"
#include "game/jobs/TeamArrow.h"

namespace content {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;

// Road height of both maps, m.
constexpr float kRoadY = 0.06f;
// The passenger waits this far from the parking spot, on the pavement.
constexpr float kSpotToKerb = 4;

engine::MaterialPtr Paint(const std::string& name, const Color& c, int queue = 2000) {
  auto m = std::make_shared<engine::Material>();
  m->name = name;
  m->color = c;
  m->renderQueue = queue;
  return m;
}

SceneObject* Primitive(engine::Scene& scene, engine::PrimitiveType type, const std::string& name,
                       engine::Transform* parent, Vector3 at, Vector3 size, const engine::MaterialPtr& material) {
  SceneObject* o = engine::CreatePrimitive(scene, type, name, parent);
  o->transform()->SetLocalPosition(at);
  o->transform()->SetLocalScale(size);
  o->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  return o;
}

// Shared by the sites of a map.
struct SiteMaterials {
  // The disc is the one translucent material, so it takes a later render queue than the default
  // 2000 and blends over the road already drawn.
  engine::MaterialPtr disc = Paint("PickupDisc", {1.0f, 0.67f, 0.07f, 0.45f}, 3000);
  engine::MaterialPtr arrow = Paint("PickupArrow", {1.0f, 0.75f, 0.1f, 1});
  engine::MaterialPtr post = Paint("PassengerSpot", {0.95f, 0.95f, 0.95f, 1});
};

// The parking marker: a see-through disc of the boarding radius and an arrow bobbing above it.
SceneObject* BuildMarker(engine::Scene& scene, engine::Transform* site, const SiteMaterials& paint) {
  const engine::MaterialPtr& disc = paint.disc;
  const engine::MaterialPtr& arrow = paint.arrow;
  SceneObject* marker = scene.CreateObject("PickupMarker", site);
  // The scale is a diameter, so the radius is doubled. Taking it from the manager's constant keeps
  // the drawn disc in step with the marker radius used there.
  const float d = MishMan::kMarkerRadius * 2;
  Primitive(scene, engine::PrimitiveType::Cylinder, "Disc", marker->transform(), {0, 0.03f, 0}, {d, 0.02f, d}, disc);
  SceneObject* bob = scene.CreateObject("Arrow", marker->transform());
  // Head and shaft hang from this empty object, so one component moves both and the disc stays on
  // the ground.
  bob->transform()->SetLocalPosition({0, 3.2f, 0});
  bob->AddComponent<TeamArrow>()->sinAmplitude = 0.4f;
  // A diamond: a cube stood on its corner, stretched downwards like an arrow head.
  SceneObject* head =
      Primitive(scene, engine::PrimitiveType::Cube, "Head", bob->transform(), {}, {0.9f, 0.9f, 0.9f}, arrow);
  head->transform()->SetLocalEulerAngles({45, 0, 45});
  Primitive(scene, engine::PrimitiveType::Cylinder, "Shaft", bob->transform(), {0, 1.0f, 0}, {0.35f, 0.6f, 0.35f},
            arrow);
  return marker;
}

// The site object is placed but never rotated, so its local axes are the map's and the kerb
// direction can be used directly for local offsets. That direction must have length 1, or the
// passenger's distance and the camera's offset scale with it.
FireGroupHandler* BuildSite(engine::Scene& scene, engine::Transform* fires, const JobSitePlace& place,
                            const SiteMaterials& paint) {
  SceneObject* siteObject = scene.CreateObject("JobSite " + place.name, fires);
  siteObject->transform()->SetLocalPosition({place.spot.x, kRoadY, place.spot.z});
  auto* site = siteObject->AddComponent<FireGroupHandler>();
  site->MissionPrompt = place.name;
  site->pickupSpot = BuildMarker(scene, siteObject->transform(), paint);

  // The spot: a post the editor would see, hidden when the site is offered.
  SceneObject* spot = Primitive(scene, engine::PrimitiveType::Cylinder, "PassengerSpot", siteObject->transform(),
                                place.kerb * kSpotToKerb, {0.3f, 0.05f, 0.3f}, paint.post);
  // Facing the road, where the vehicle will stop.
  spot->transform()->SetForward(-place.kerb);
  spot->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
  site->pedestrianTransporter = spot->AddComponent<PedestrianTransporter>();

  // The site camera: along the road from the spot, a little up, looking at the passenger.
  SceneObject* eye = scene.CreateObject("SiteCamera", siteObject->transform());
  // For Market Square the kerb is (0, 0, -1), so this gives (-1, 0, 0). The passenger is at local
  // (0, 0, -4) and the camera at (-6.5, 2.2, -1.5), looking back along the road. The target goes
  // through TransformPoint because LookAt needs a world position, while the eye's own position is
  // set locally.
  const Vector3 along = Vector3::Cross(Vector3::up, place.kerb);
  const Vector3 spotAt = siteObject->transform()->TransformPoint(place.kerb * kSpotToKerb);
  eye->transform()->SetLocalPosition(place.kerb * 1.5f + along * 6.5f + Vector3(0, 2.2f, 0));
  eye->transform()->LookAt(spotAt + Vector3(0, 1.1f, 0));
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->rect = JobSiteViewRect();
  camera->depth = 1;
  camera->fieldOfView = 50;
  camera->nearClipPlane = 0.2f;
  camera->farClipPlane = 400;
  camera->backgroundColor = kSkyColor;
  site->pedCamera = camera;
  // Switched off separately from the site, so offering the site does not by itself start its
  // camera.
  eye->SetActive(false);

  // A site is inactive until it is offered.
  siteObject->SetActive(false);
  return site;
}

// The height stays 0 because BuildSite reads only x and z and sets the road height itself.
JobSitePlace Along(const char* name, float x, float z, Vector3 kerb) { return {name, {x, 0, z}, kerb}; }

}  // namespace

// Parking spots sit in the nearside lane, the passenger on the pavement beside them.
const std::vector<JobSitePlace>& CityJobSites() {
  // Each spot is shifted from the road's centre line towards its kerb. Market Square is 3.5 m off
  // the street at z = 0, which puts the passenger at z = -7.5. The list is built on the first call
  // and lives on, so the returned reference stays valid.
  static const std::vector<JobSitePlace> sites = {
      Along("Market Square", 50, -3.5f, {0, 0, -1}),   Along("Central Station", 103.5f, 150, {1, 0, 0}),
      Along("City Hospital", -150, 203.5f, {0, 0, 1}), Along("Riverside Flats", -203.5f, -50, {-1, 0, 0}),
      Along("Old Town Hall", 250, -96.5f, {0, 0, 1}),  Along("Grand Hotel", -3.5f, -250, {-1, 0, 0}),
      Along("Museum Steps", -50, 103.5f, {0, 0, 1}),   Along("Tech Park", 296.5f, 50, {-1, 0, 0}),
      Along("Stadium Gate", -250, -296.5f, {0, 0, 1}), Along("Library Corner", 203.5f, 250, {1, 0, 0}),
  };
  return sites;
}

// The lanes here are nearer the centre line: Harbour Master is 2.5 m off the road at x = 0, so its
// passenger stands at x = 6.5.
const std::vector<JobSitePlace>& CoastJobSites() {
  static const std::vector<JobSitePlace> sites = {
      Along("Harbour Master", 2.5f, 55, {1, 0, 0}),      Along("Lighthouse Road", -2.5f, -165, {-1, 0, 0}),
      Along("Fish Market", 122.5f, 165, {1, 0, 0}),      Along("Beach Huts", 117.5f, -55, {-1, 0, 0}),
      Along("Seaview Cafe", 60, 112.5f, {0, 0, 1}),      Along("Cliff Top", -60, -107.5f, {0, 0, 1}),
      Along("Marina", 60, -222.5f, {0, 0, -1}),          Along("Sailing Club", -100, 2.5f, {0, 0, 1}),
      Along("Coastguard Station", 2.5f, 260, {1, 0, 0}), Along("Ferry Terminal", 122.5f, -260, {1, 0, 0}),
  };
  return sites;
}

// Switching maps changes the job list through this call. The manager's list is replaced whole and
// its remembered indices are reset in the same step, since an old index could otherwise pick out
// an unrelated site. Without a manager nothing changes.
void MapJobSites::OnEnable() {
  MishMan* manager = jobs.get();
  if (!manager) return;
  manager->FireGroups = sites;
  // Indices of the other map's list mean nothing here.
  manager->LastPromptedPickupID = manager->LastPromptedDropId = -1;
  manager->LastPlayedPickupID = manager->LastPlayedDropId = -1;
}

// The holder's list and the returned one both keep the order of the places, so an index means the
// same site in each. The scene owns the sites; the returned pointers are only for looking at them.
std::vector<FireGroupHandler*> BuildJobSites(engine::Scene& scene, SceneObject* map, MishMan& jobs,
                                             const std::vector<JobSitePlace>& places) {
  SceneObject* fires = scene.CreateObject("Fires", map->transform());
  auto* holder = fires->AddComponent<MapJobSites>();
  holder->jobs = &jobs;
  std::vector<FireGroupHandler*> out;
  const SiteMaterials paint;
  for (const JobSitePlace& place : places) {
    FireGroupHandler* site = BuildSite(scene, fires->transform(), place, paint);
    holder->sites.emplace_back(site);
    out.push_back(site);
  }
  return out;
}

void BuildJobs(engine::Scene& scene) {
  MishMan* jobs = scene.FindObjectOfType<MishMan>(true);
  if (!jobs) {
    engine::Log::Warning("content", "no job manager; the jobs are not built");
    return;
  }
  engine::Transform* managers = jobs->transform()->parent();
  jobs->stuntManager = scene.CreateObject("StuntManager", managers)->AddComponent<StuntManager>();
  scene.CreateObject("ControllerStopTimer", managers)->AddComponent<ControllerStopTimer>();
  jobs->doFades = true;
  BuildJobHud(scene, *jobs);
  BuildPassengers(scene, managers);
  BuildPassengerVoices(scene);

  GameManager* game = scene.FindObjectOfType<GameManager>(true);
  const std::vector<JobSitePlace>* places[] = {&CityJobSites(), &CoastJobSites()};
  // The index pairs a place list with a map root: 0 is the city, 1 the coast. Reordering the game
  // manager's maps would put sites on the wrong one. A missing root skips only that map, and
  // without a game manager both are skipped.
  for (int i = 0; i < 2; ++i) {
    SceneObject* map = game && i < static_cast<int>(game->MapObjects.size()) ? game->MapObjects[i].get() : nullptr;
    if (!map) {
      engine::Log::Warning("content", "no root for map " + std::to_string(i + 1) + "; its job sites are not built");
      continue;
    }
    BuildJobSites(scene, map, *jobs, *places[i]);
  }
}

}  // namespace content
