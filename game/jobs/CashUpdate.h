#pragma once
// CashUpdate: a label that shows the player's cash and follows its changes, either jumping to
// the new amount in colour or counting towards it.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class UILabel;
}

class CashUpdate : public engine::Behaviour {
  ENGINE_COMPONENT(CashUpdate)

 public:
  /// Snap distance of the counting label.
  static constexpr float kSnap = 2;

  /// The label on this object when not set.
  engine::Ref<engine::UILabel> myLabel;
  /// Jump to the amount with "[FFEE00][b]N[/b][-] Cash"; otherwise count towards it.
  bool colorised = true;
  /// The value shown.
  float lerpVal = 0;

  CashUpdate() = default;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
};
