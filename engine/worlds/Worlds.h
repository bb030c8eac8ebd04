#pragma once
// The runtime's worlds, set up together at scene start. Physics and render may not include each
// other, yet particles collide with colliders and fall with the physics gravity: this floor,
// above both, is where the two meet. The program calls AttachWorlds before it builds its start
// scene, the test fixtures as they are made, so every runtime gets its worlds in the same way.

namespace engine {

class PhysicsWorld;
class Runtime;

/// Makes the physics world of `runtime` (and its render world where it has none yet), then lets
/// the render world's particles collide with the physics colliders and follow the physics
/// gravity, now and after each change. Call before the scene that uses physics is built; a
/// second call keeps both worlds and connects them anew.
PhysicsWorld& AttachWorlds(Runtime& runtime);

}  // namespace engine
