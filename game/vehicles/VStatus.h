#pragma once
// A vehicle's availability in the garage: usable and canAfford count as available, the rest not.
enum class VStatus { usable = 0, canAfford = 1, cannotAfford = 2, needsMiles = 3, needsJobs = 4 };
