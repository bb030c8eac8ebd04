#pragma once
// Where a vehicle spawns.
enum class SpawnLoc { AUTO, GARAGE, WORLD };
