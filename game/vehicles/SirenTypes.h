#pragma once
// The sirens a vehicle can sound; the HUD, the buttons and the vehicle manager share them.
enum class SirenTypes { None = 0, Stinger = 1, Wail = 2, Yelp = 3 };
