#pragma once
// Holders of Refs to Gear, a class only declared here. RefHolder.cpp uses them without ever
// seeing Gear's definition; RefTest.cpp completes Gear and checks what those uses did.

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace zindle::test {

class Gear;

/// A plain value holding Refs to the incomplete type.
struct GearRack {
  engine::Ref<Gear> gear;
  std::vector<engine::Ref<Gear>> spares;
};

/// A component holding one, so its member-wise Clone is compiled without Gear.
class GearBox : public engine::Behaviour {
  ENGINE_COMPONENT(GearBox)

 public:
  engine::Ref<Gear> gear;
  GearRack rack;
};

// Defined in RefHolder.cpp, where Gear stays incomplete.
GearRack CopyRack(const GearRack& rack);
GearRack MoveRack(GearRack&& rack);
void AssignRack(GearRack& to, const GearRack& from);
void MoveAssignRack(GearRack& to, GearRack&& from);
void DestroyRack(std::unique_ptr<GearRack> rack);
bool IsSet(const engine::Ref<Gear>& ref);
bool SameGear(const engine::Ref<Gear>& a, const engine::Ref<Gear>& b);
void Clear(engine::Ref<Gear>& ref);
/// Adds a GearBox to `object`.
GearBox* AddGearBox(engine::SceneObject& object);
/// Instantiates `original`, cloning its GearBox through ENGINE_COMPONENT's copy.
engine::SceneObject* CopyTree(engine::Scene& scene, const engine::SceneObject& original);

}  // namespace zindle::test
