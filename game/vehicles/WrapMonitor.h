#pragma once
// WrapMonitor: keeps the player's vehicle inside a rectangle of the map. A vehicle that leaves
// it is put back 20 units inside the crossed edge and 10 higher, turned to face inward, with its
// outward motion taken away so it does not cross again at once; the screen fades from black.

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
}

class WrapMonitor : public MonoBase {
  ENGINE_COMPONENT(WrapMonitor)

 public:
  /// Units moved inside the crossed edge, and up.
  static constexpr float kInset = 20;
  static constexpr float kLift = 10;

  // --- Scene data: the bounds in world units ----------------------------------------------------
  float leftX = -1000;
  float rightX = 1000;
  float bottomZ = -1000;
  float topZ = 1000;
  /// Editor guides; not read in play.
  bool drawGrids = true;

  WrapMonitor() = default;

  /// Moves the vehicle to the point with heading `heading` (degrees about y), the main camera
  /// carried along so it keeps its place behind it, then fades the screen back in.
  void turnCar(engine::SceneObject* targetVehicle, float xPos, float yPos, float zPos, float heading);
  /// Fades the screen to black (scene events may call it).
  void invokable_fadein();

 protected:
  void Update() override;
};
