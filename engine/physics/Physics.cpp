/*
 * Forwards static queries and settings to the current physics world, which is looked up afresh on
 * each call so that no pointer outlives a scene. Queries without a world report no hit or an empty
 * list, while setters go through WorldForSetting and log a warning. The Ray overloads and Linecast
 * reduce to the origin and direction forms, so those are the ones that reach the world. Contact
 * lookup and the material combine rule are also defined here.
 */
#include "engine/physics/Physics.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Settings made with no world would be lost without a word: say so.
PhysicsWorld* WorldForSetting(const char* what) {
  // Returns null after warning, so callers test the result and skip the change. Getters do not
  // come through here and stay silent.
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) Log::Warning("physics", std::string("no physics world: ") + what + " ignored");
  return w;
}
}  // namespace

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

ContactPoint Collision::GetContact(int index) const {
  // The signed index is checked before the cast, since a negative one would turn into a huge
  // std::size_t.
  if (index < 0 || index >= contactCount()) return ContactPoint();
  return contacts[static_cast<std::size_t>(index)];
}

float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
  // The larger enum value wins, so the declaration order of PhysicMaterialCombine is part of the
  // rule and must not be rearranged. For example, 0.4 with Average against 0.8 with Multiply uses
  // Multiply and gives 0.32, whereas two Average surfaces would give 0.6. The result does not
  // depend on which surface is passed first.
  const PhysicMaterialCombine mode = static_cast<int>(modeA) > static_cast<int>(modeB) ? modeA : modeB;
  switch (mode) {
    case PhysicMaterialCombine::Average:
      return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum:
      return a < b ? a : b;
    case PhysicMaterialCombine::Multiply:
      return a * b;
    case PhysicMaterialCombine::Maximum:
      return a > b ? a : b;
  }
  // Reached only when a mode holds a value outside the enum; it then counts as Average.
  return (a + b) * 0.5f;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // The null hit pointer tells the world that the caller wants only the yes or no.
  return w && w->Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // With no world the call stops at the null test and hit keeps whatever the caller had in it.
  return w && w->Raycast(origin, direction, maxDistance, layerMask, triggers, &hit);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->RaycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask, QueryTriggerInteraction triggers) {
  RaycastHit hit;
  // The hit is a throwaway; this form costs the same as the one that returns it.
  return Linecast(start, end, hit, layerMask, triggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction triggers) {
  const Vector3 d = end - start;
  const float length = d.magnitude();
  // A zero-length line has no direction and would divide by zero below. Written as a negation, the
  // test also turns away a NaN length. hit is left untouched.
  if (!(length > 0)) return false;
  // The direction is normalised and the length becomes the maximum distance, so nothing past the
  // end point is reported. From (0, 0, 0) to (0, 3, 4) the ray runs along (0, 0.6, 0.8) for 5 m,
  // and hit.distance is in metres, not a fraction of the line.
  return Raycast(start, d / length, hit, length, layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // The world takes its arguments in another order than this function, with the hit last and by
  // pointer.
  return w && w->SphereCast(origin, radius, direction, maxDistance, layerMask, triggers, &hit);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
  return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->OverlapSphere(position, radius, layerMask, triggers) : std::vector<Collider*>{};
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction triggers) {
  // Builds the full overlap list just to test whether it is empty. The default masks differ:
  // CheckSphere uses the default raycast layers and OverlapSphere uses all layers, so calls that
  // leave the mask out can disagree.
  return !OverlapSphere(position, radius, layerMask, triggers).empty();
}

Vector3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::Current();
  // Without a world callers still get the default gravity, so code that computes with it keeps
  // working before a scene starts.
  return w ? w->gravity() : Vector3(0, -9.81f, 0);
}

void Physics::SetGravity(const Vector3& value) {
  if (PhysicsWorld* w = WorldForSetting("gravity")) w->SetGravity(value);
}

bool Physics::queriesHitTriggers() {
  PhysicsWorld* w = PhysicsWorld::Current();
  // The fallback of true is only an answer for the caller; no query runs without a world.
  return w ? w->queriesHitTriggers : true;
}

void Physics::SetQueriesHitTriggers(bool value) {
  if (PhysicsWorld* w = WorldForSetting("queriesHitTriggers")) w->queriesHitTriggers = value;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (PhysicsWorld* w = WorldForSetting("IgnoreLayerCollision")) w->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // False means either that the pair is not ignored or that there is no world.
  return w && w->GetIgnoreLayerCollision(layer1, layer2);
}

}  // namespace engine
