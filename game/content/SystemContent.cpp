/*
 * Builds the effect templates, the objects that carry the pool manager and the frame-rate watch,
 * and the detail components of terrain that already stands in the scene. A template is a root with
 * the behaviour plus a child with the mesh, so scaling the root scales the art with it. Making the
 * managers also makes the templates, while the terrain step is separate and finds nothing unless
 * the maps were built before it.
 */
#include "game/content/SystemContent.h"

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Terrain.h"
#include "game/framework/quality/AverageFramerate.h"
#include "game/framework/quality/DisableFoliage.h"
#include "game/framework/quality/FlyingCone.h"
#include "game/framework/quality/PoolManager.h"
#include "game/framework/quality/Puff.h"

namespace content {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;

// The art under an effect's root: the root's own scale is what the effect animates.
engine::MeshRenderer* Art(engine::Scene& scene, SceneObject* root, engine::PrimitiveType type, const Vector3& scale,
                          const Color& color) {
  SceneObject* art = scene.CreateObject("Art", root->transform());
  art->transform()->SetLocalScale(scale);
  art->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::CreatePrimitive(type);
  auto material = std::make_shared<engine::Material>();
  material->name = root->name();
  material->color = color;
  // Only colours with alpha below 1 move to queue 3000: the puffs at 0.85 do, while the cone at
  // alpha 1 keeps the material's default.
  if (color.a < 1) material->renderQueue = 3000;
  auto* renderer = art->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(material);
  return renderer;
}

// Puffs scale their root to a hundredth of their animated scale, so their art is 100 times
// the size it shows at.
void PuffTemplate(engine::Scene& scene, const char* name, const Color& color) {
  // With the art at 150, a puff whose animated scale is 1 has a root scale of 0.01 and shows 1.5
  // units across.
  SceneObject* root = scene.CreateTemplate(name);
  root->AddComponent<Puff>();
  Art(scene, root, engine::PrimitiveType::Sphere, Vector3(150, 150, 150), color);
}

}  // namespace

void BuildEffectTemplates(engine::Scene& scene) {
  PuffTemplate(scene, "puff_source", Color(0.86f, 0.86f, 0.84f, 0.85f));
  PuffTemplate(scene, "puff_source_red", Color(0.85f, 0.28f, 0.22f, 0.85f));

  // The same hundredfold rule gives this one a flat disc of 5 by 0.8 by 5 units at an animated
  // scale of 1.
  SceneObject* wide = scene.CreateTemplate("puff_spin_wide");
  wide->AddComponent<Puff>()->m_isSpinner = true;
  Art(scene, wide, engine::PrimitiveType::Sphere, Vector3(500, 80, 500), Color(0.86f, 0.86f, 0.84f, 0.7f));

  SceneObject* cone = scene.CreateTemplate("cone_source");
  cone->AddComponent<FlyingCone>();
  Art(scene, cone, engine::PrimitiveType::Cylinder, Vector3(0.4f, 0.35f, 0.4f), Color(1.0f, 0.45f, 0.1f, 1));

  // A thrown car body: it keeps its scale and falls under physics until its time is up.
  SceneObject* car = scene.CreateTemplate("car_source");
  auto* carPuff = car->AddComponent<Puff>();
  carPuff->m_doesScale = false;
  carPuff->m_puffTime = 6;
  // The collider size and the art scale below are the same three numbers; change them together, or
  // the body will collide at a different size from the one drawn.
  car->AddComponent<engine::Rigidbody>()->SetMass(900);
  car->AddComponent<engine::BoxCollider>()->SetSize(Vector3(180, 120, 400));
  carPuff->subObjectRenderer =
      Art(scene, car, engine::PrimitiveType::Cube, Vector3(180, 120, 400), Color(0.6f, 0.62f, 0.66f, 1));
}

void BuildSystemManagers(engine::Scene& scene, engine::Transform* parent) {
  BuildEffectTemplates(scene);
  scene.CreateObject("PoolManager", parent)->AddComponent<PoolManager>();
  scene.CreateObject("AverageFramerate", parent)->AddComponent<AverageFramerate>();
}

// Looks for "Terrain" under each root and skips roots without it. Both components are added only
// when absent, so a second call adds no duplicates.
void AttachTerrainDetail(engine::Scene& scene) {
  for (SceneObject* root : scene.RootObjects()) {
    engine::Transform* found = root->transform()->Find("Terrain");
    if (!found) continue;
    SceneObject* terrain = found->sceneObject();
    if (!terrain->GetComponent<engine::Terrain>()) terrain->AddComponent<engine::Terrain>();
    if (!terrain->GetComponent<DisableFoliage>()) terrain->AddComponent<DisableFoliage>();
  }
}

}  // namespace content
