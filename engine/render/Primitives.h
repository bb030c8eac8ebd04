#pragma once
// Scene objects showing a primitive mesh: a MeshFilter with a new primitive mesh and a
// MeshRenderer with a white default material. (Colliders belong to the physics layer.)

#include <string>

#include "engine/render/Mesh.h"

namespace engine {

class Scene;
class SceneObject;
class Transform;

SceneObject* CreatePrimitive(Scene& scene, PrimitiveType type, std::string name = {},
                             Transform* parent = nullptr);

}  // namespace engine
