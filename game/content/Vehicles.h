#pragma once
// The player's vehicle roster, built from primitives as scene data: three motorbikes with their
// riders, a hatchback, a roadster, a police car, an ambulance and a fire truck. Each template
// carries its rigid body and shell, wheel colliders with visual wheels and calipers, the
// physics controller and its input, suspension shaping with its curves, anti-roll bars, the
// vehicle hub with its VehicleData (camera anchors, exit point, passenger seat, centre of mass,
// hose point, availability), the siren sources and lights of the emergency vehicles, and the
// wing sets of the flying ones (WingsContent.h). An empty mount is left where a trailer will go.
//
// The templates are tuned against real road-test figures of their classes: masses, top speeds,
// acceleration, braking on dry asphalt and steady cornering grip.

#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {
class Scene;
class SceneObject;
class Transform;
}  // namespace engine
class VehicleManager;

namespace content {

/// Handling classes of the roster.
enum class VehicleClass { SmallMotorbike, SportsMotorbike, SmallCar, SportsCar, EmergencyCar, FireTruck };

/// What a roster entry is, for the garage's order and for tests.
struct RosterEntry {
  std::string name;      ///< the template's name and BikeName
  VehicleClass type;
  engine::Color paint;   ///< the main body colour
  float mass;            ///< kg
};

/// The roster in garage order (the index is the vehicle id).
const std::vector<RosterEntry>& Roster();

/// Layer of the player's vehicles.
inline constexpr int kPlayerLayer = 11;

/// Builds the vehicle templates and hands them to `manager` in roster order. Call inside a
/// scene build.
void BuildVehicleRoster(engine::Scene& scene, VehicleManager& manager);

/// One template alone, by roster index (tests build one vehicle at a time); null when the index
/// is out of range.
engine::SceneObject* BuildVehicleTemplate(engine::Scene& scene, int index);

/// The vehicle manager's HUD under the in-game screen `hud`: speedometer with its bar, total
/// distance, the angry comment after a fine.
void BuildVehicleHud(engine::Scene& scene, engine::Transform* hud, VehicleManager& manager);

/// All of the above for a scene whose managers and screens are built: the roster into its
/// vehicle manager and the HUD under its "Ingame" screen.
void BuildVehicles(engine::Scene& scene);

}  // namespace content
