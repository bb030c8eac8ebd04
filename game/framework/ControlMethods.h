#pragma once
/// The touch control method, stored in SettingsStore::ControlMethod. The game manager names it
/// GameManager::ControlMethods; the settings record and the controls share it from here.
enum class ControlMethods { Joystick = 0, Tilt = 1 };
