#pragma once
// The flight content: wing sets built from primitives (panels, flaps, fins, jets, trails) with
// each flying vehicle's flight model, wind and landing guide; the flight tutorials' overlays and
// monitor; the flight key. The roster calls AddWingSets for each template; BuildFlight runs once
// the vehicles, HUD and garage are built.

#include <string>
#include <vector>

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace content {

/// Names of the wing sets, in garage order; every flying vehicle carries all of them.
const std::vector<std::string>& WingSetNames();

/// Whether roster entry `vehicleName` flies.
bool HasWings(const std::string& vehicleName);

/// Gives the template `root` its flight model, wind, landing guide and wing sets under `mount`
/// when the vehicle flies; does nothing otherwise. `bike` sizes the sets for a motorbike.
void AddWingSets(engine::Scene& scene, engine::SceneObject* root, engine::SceneObject* mount, const std::string& vehicleName,
                 bool bike);

/// The flight monitor and its tutorial overlays on the in-game screen, the flight key and the
/// garage's wing names.
void BuildFlight(engine::Scene& scene);

}  // namespace content
