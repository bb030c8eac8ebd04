#pragma once
// Scene data of the pool and quality parts: the pool manager with its five effect templates,
// the frame-rate watch, and the terrain draw settings that low quality strips.

namespace engine {
class Scene;
class Transform;
}  // namespace engine

namespace content {

/// The pool manager and the frame-rate watch under `parent`, and the effect templates
/// "puff_source", "puff_source_red", "cone_source", "car_source" and "puff_spin_wide".
void BuildSystemManagers(engine::Scene& scene, engine::Transform* parent);

/// The effect templates alone (tests build them without the managers).
void BuildEffectTemplates(engine::Scene& scene);

/// Gives each map's "Terrain" object its draw settings and the low-quality switch; run after
/// the maps are built.
void AttachTerrainDetail(engine::Scene& scene);

}  // namespace content
