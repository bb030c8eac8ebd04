#pragma once
// SettingsStore: the player's saved options. Serialized with its members in this order.

#include <string>

#include "engine/formats/Nrbf.h"
#include "engine/formats/Result.h"
#include "game/framework/ControlMethods.h"

class SettingsStore {
 public:
  /// Ad-personalisation consent; 2 once the player has agreed.
  int personalisedAds = 0;
  bool SoundEnabled = true;
  bool MusicEnabled = true;
  ControlMethods ControlMethod = ControlMethods::Joystick;
  bool IsRightHanded = true;
  /// Steering sensitivity of the on-foot drag, 10 to 30.
  float RotationSensitivity = 17.0f;

  static constexpr const char* kClassName = "SettingsStore";

  /// The record as a class object of `graph` (not made the root).
  engine::nrbf::ClassObject* ToObject(engine::nrbf::Graph& graph) const;
  /// The record held by `object`; an error when it is another class or lacks a member.
  static engine::Result<SettingsStore> FromObject(const engine::nrbf::Object* object);

  bool operator==(const SettingsStore&) const = default;
};
