#pragma once
// Scene data of the passenger jobs: the job HUD and offer, the tip display, the tip adjuster and
// boarding hold, the passenger templates with their animators and voices, and the job sites of
// both maps, each with its pickup marker, passenger spot and site camera.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"

namespace engine {
class Animator;
class Renderer;
class SceneObject;
class Transform;
}  // namespace engine
class FireGroupHandler;
class MishMan;

namespace content {

/// A job site as placed on a map: map-local parking spot, the side of the road the passenger
/// waits on and the site's name.
struct JobSitePlace {
  std::string name;
  engine::Vector3 spot;  ///< m, map-local, on the road lane
  engine::Vector3 kerb;  ///< unit vector from the spot towards the pavement
};

/// The job sites of map 1 (the city) and map 2 (the coast), in map-local metres.
const std::vector<JobSitePlace>& CityJobSites();
const std::vector<JobSitePlace>& CoastJobSites();

/// Poses a primitive passenger's bones from its animator's state by name (the renderer poses no
/// skinned meshes) and dresses its parts in the skin and hair the renderer holds. A pose pasted
/// onto the bones from outside holds until the animator moves to another state.
class PassengerRig : public engine::Behaviour {
  ENGINE_COMPONENT(PassengerRig)

 public:
  engine::Ref<engine::Animator> animator;
  /// Holds the drawn skin (slot 0) and hair (slot 1).
  engine::Ref<engine::Renderer> skin;
  std::vector<engine::Ref<engine::Renderer>> outfitParts, hairParts;
  engine::Ref<engine::Transform> hips, spine, head;
  engine::Ref<engine::Transform> leftUpperArm, leftForearm, rightUpperArm, rightForearm;
  engine::Ref<engine::Transform> leftThigh, leftShin, rightThigh, rightShin;
  float hipsHeight = 0.95f;  // m above the character's origin when standing

  PassengerRig() = default;

  /// Poses the bones as the named state does `seconds` into it.
  void PoseAs(const std::string& state, float seconds);

 protected:
  void LateUpdate() override;

 private:
  void Dress();
  /// The state playing, or being faded to.
  std::string PlayingState() const;

  // Runtime state
  engine::MaterialPtr m_dressedSkin, m_dressedHair;
  engine::Quaternion m_lastThigh;  // what this rig last gave the left thigh
  bool m_posed = false;
  bool m_held = false;
  std::string m_heldState;
};

/// The desktop keyboard's way to take an offer: while no game controller is connected (a pad's
/// own prompts take over then), Left Shift presses the accept button. Escape, the back key,
/// pauses and so turns the offer down.
class OfferKeys : public engine::Behaviour {
  ENGINE_COMPONENT(OfferKeys)

 public:
  engine::Ref<engine::Behaviour> acceptButton;  // a ButtonHandler

  OfferKeys() = default;

 protected:
  void Update() override;
};

/// Hands the job manager the sites of the map it sits in whenever that map comes into play.
class MapJobSites : public engine::Behaviour {
  ENGINE_COMPONENT(MapJobSites)

 public:
  engine::Ref<MishMan> jobs;
  std::vector<engine::Ref<FireGroupHandler>> sites;

  MapJobSites() = default;

 protected:
  void OnEnable() override;
};

/// Builds everything of the jobs into a scene that has the framework and the later managers
/// (BuildFramework, BuildLaterManagers): HUD, passengers, voices and the sites of "Map1" and
/// "Map2". Missing parts are logged and skipped.
void BuildJobs(engine::Scene& scene);

/// The part of the screen the site cameras draw to, in viewport units.
engine::Rect JobSiteViewRect();

/// The pieces, for tests that build only some of them.
void BuildJobHud(engine::Scene& scene, MishMan& jobs);
void BuildPassengers(engine::Scene& scene, engine::Transform* parent);
void BuildPassengerVoices(engine::Scene& scene);
/// The sites of `places` under `map` ("Fires" holds them), handed to `jobs` while `map` is active.
std::vector<FireGroupHandler*> BuildJobSites(engine::Scene& scene, engine::SceneObject* map, MishMan& jobs,
                                             const std::vector<JobSitePlace>& places);

}  // namespace content
