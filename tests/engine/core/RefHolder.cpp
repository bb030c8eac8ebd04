// Gear is never defined in this file: every use here must compile with it incomplete.
#include "tests/engine/core/RefHolder.h"

#include <utility>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace zindle::test {

// Returning by value compiles the copy constructors of Ref and of the vector of Refs here.
GearRack CopyRack(const GearRack& rack) { return rack; }
GearRack MoveRack(GearRack&& rack) { return std::move(rack); }
void AssignRack(GearRack& to, const GearRack& from) { to = from; }
void MoveAssignRack(GearRack& to, GearRack&& from) { to = std::move(from); }
// Taking the pointer by value makes this function the owner, so the rack's destructor is compiled
// and run here.
void DestroyRack(std::unique_ptr<GearRack> rack) { rack.reset(); }
// Uses both the bool conversion and the comparison with nullptr; they must agree for a set Ref.
bool IsSet(const engine::Ref<Gear>& ref) { return static_cast<bool>(ref) && ref != nullptr; }
bool SameGear(const engine::Ref<Gear>& a, const engine::Ref<Gear>& b) { return a == b; }
void Clear(engine::Ref<Gear>& ref) { ref = nullptr; }
GearBox* AddGearBox(engine::SceneObject& object) { return object.AddComponent<GearBox>(); }
engine::SceneObject* CopyTree(engine::Scene& scene, const engine::SceneObject& original) {
  return scene.Instantiate(&original);
}

}  // namespace zindle::test
