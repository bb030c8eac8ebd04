#pragma once
// The two maps as a player sees them: ground, roads with markings, buildings and water under a
// sun, and the main camera that looks at them. Map 1 is the city on a grid of streets; map 2 is
// the coast, a town by the sea with a shore road. The map roots come from the framework's
// builder ("Map1", "Map2"); this fills them.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/content/Terrain.h"

namespace content {

/// Sky colour behind the maps (the main camera's background).
inline constexpr engine::Color kSkyColor{0.53f, 0.74f, 0.93f, 1};
/// Road surface and water colours, as drawn.
inline constexpr engine::Color kRoadColor{0.22f, 0.22f, 0.24f, 1};
inline constexpr engine::Color kWaterColor{0.12f, 0.38f, 0.62f, 1};

/// Keeps the main camera over the map in play: when another map root becomes active, the camera
/// moves to that map's overview. Stands in until a camera rig follows the player.
class MapOverviewCamera : public engine::Behaviour {
  ENGINE_COMPONENT(MapOverviewCamera)

 public:
  struct View {
    engine::Ref<engine::SceneObject> map;
    engine::Vector3 position;  ///< map-local, m
    engine::Vector3 lookAt;    ///< map-local, m
  };
  std::vector<View> views;

 protected:
  void LateUpdate() override;

 private:
  // Runtime state
  engine::Ref<engine::SceneObject> m_shown;
};

/// Builds the city under `map` (map-local coordinates).
void BuildCityMap(engine::Scene& scene, engine::SceneObject* map);
/// Builds the coast under `map`.
void BuildCoastMap(engine::Scene& scene, engine::SceneObject* map);

/// What the maps are built with: everything, or only their ground, roads, buildings and water
/// (no ground materials, hazards, traffic, jobs, economy or rewards), as a scene to measure
/// the bare maps' frame by.
enum class MapLife { Full, Bare };

/// Fills the root objects named "Map1" and "Map2", adds the sun and, when the scene has none,
/// the main camera over map 1. Missing roots are logged and skipped.
void BuildMapWorlds(engine::Scene& scene, MapLife life = MapLife::Full);

}  // namespace content
