#pragma once
// FireGroupHandler: one job site. Its pickup marker, the spot where its passenger waits
// (PedestrianTransporter) and the camera that shows the site while its job is offered; the job
// manager switches them through the job. The site's position is its own transform's.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine
class PedestrianTransporter;

class FireGroupHandler : public engine::Behaviour {
  ENGINE_COMPONENT(FireGroupHandler)

 public:
  // --- Scene data -----------------------------------------------------------------------------
  /// The site's name in offer and brief texts, with colour markup.
  std::string MissionPrompt = "[FFAA11]Calling all units![-] Office-block fire reported on Westhill Road.";
  /// The parking marker.
  engine::Ref<engine::SceneObject> pickupSpot;
  engine::Ref<PedestrianTransporter> pedestrianTransporter;
  /// The view of the site while its job is offered.
  engine::Ref<engine::Camera> pedCamera;
  float extraTime = 0;  // s; not read by the game
  /// Can be a drop-off, never a pickup.
  bool noPickup = false;

  FireGroupHandler() = default;

  engine::Vector3 MedianPosition() const;

  /// Offered: the passenger waits, the site camera shows it.
  void Prompt();
  /// Accepted as the pickup: site, marker and spot shown, camera off.
  void Accept();
  /// The passenger boarded: marker hidden, the passenger rides.
  void Driven();
  void Decline();
  /// As Decline, and the spot goes back to where it started.
  void cleanup();
  /// The passenger is to be brought here.
  void BecomeDropPoint();

 protected:
  void OnDisable() override;

 private:
  void SetSite(bool on);
  void SetMarker(bool on);
  void SetSpot(bool on);
  void SetCamera(bool on);
};
