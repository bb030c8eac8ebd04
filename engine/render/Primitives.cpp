/*
 * Builds a scene object that shows a primitive, giving each call its own material so that
 * recolouring one object leaves the others alone.
 */
#include "engine/render/Primitives.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

SceneObject* CreatePrimitive(Scene& scene, PrimitiveType type, std::string name, Transform* parent) {
  auto mesh = Mesh::CreatePrimitive(type);
  // An empty name falls back to the mesh's own name.
  SceneObject* object = scene.CreateObject(name.empty() ? mesh->name : std::move(name), parent);
  object->AddComponent<MeshFilter>()->sharedMesh = mesh;
  auto material = std::make_shared<Material>();
  material->name = "Default-Material";
  object->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
  return object;
}

}  // namespace engine
