#pragma once
// The surfaces of the maps as tyres meet them: a physics material per kind of ground (asphalt
// roads and pavements, concrete buildings, grass, the coast's sand beach and the wooden pier),
// the ground-material table that gives each its grip, drag and hardness, and the shared skid
// marks, tyre smoke and dust drawn on them.

namespace engine {
class Scene;
}

namespace content {

/// Names of the shared effect objects, for tests and tools.
inline constexpr const char* kAsphaltMarksName = "AsphaltTireMarks";
inline constexpr const char* kSoilMarksName = "SoilTireMarks";

/// Gives the built maps ("Map1", "Map2") their ground materials and adds the table with its
/// marks and particles. Call after the maps are built; a missing map is skipped.
void BuildGroundMaterials(engine::Scene& scene);

}  // namespace content
