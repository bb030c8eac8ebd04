#pragma once
// What keeps the player on the maps: the water volumes (triggers tagged "Water") of both maps,
// the restore points the reset button and a drowned vehicle return to, the map-edge wrap of
// each map, and the ramp from the coast's shore road up onto the pier.

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace content {

/// Builds them for the city and coast map roots (either may be null: skipped).
void BuildHazards(engine::Scene& scene, engine::SceneObject* city, engine::SceneObject* coast);

}  // namespace content
