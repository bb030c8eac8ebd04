#pragma once
// Scene data of cash, fuel and the garage: the cash manager with the HUD's cash counter and
// its "+N" flashes, the fuel bar, the out-of-fuel screen and the older refuel button, the
// garage set in the 3D world with its spawn point, and the garage screen with its selectors,
// the vehicle card and the HUD's vehicle icons. It wires the managers that BuildLaterManagers
// made; parts the scene lacks are logged and skipped.

#include "engine/core/Scene.h"
#include "engine/math/Vector3.h"

class GarageManager;

namespace content {

/// Where the garage set stands: between the two maps, away from their streets.
inline constexpr engine::Vector3 kGaragePosition{1000, 0, 0};

/// Builds all of it into `scene` (after the framework and the later managers).
void BuildEconomy(engine::Scene& scene);

/// The garage set (floor, walls, props) under a new hidden root and its spawn point, handed to
/// `garage` as its garage object and spawn point. The spawn point stands on the turntable while
/// the set shows and on the active map's spawn point otherwise.
void BuildGarageSet(engine::Scene& scene, GarageManager& garage);

}  // namespace content
