/*
 * Maps the stages of a job to on and off states of four things: site object, marker, passenger
 * spot and camera. Prompt shows the site for an offer, Accept trades the camera for the marker,
 * Driven hides the marker and sets the passenger riding, and Decline switches everything off. The
 * switches skip unset references, so a site may lack a marker, spot or camera.
 */
#include "game/jobs/FireGroupHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "game/jobs/PedestrianTransporter.h"
#include "game/world/CObjectManager.h"

engine::Vector3 FireGroupHandler::MedianPosition() const { return transform()->position(); }

void FireGroupHandler::SetSite(bool on) { sceneObject()->SetActive(on); }

void FireGroupHandler::SetMarker(bool on) {
  if (engine::SceneObject* marker = pickupSpot.get()) marker->SetActive(on);
}

void FireGroupHandler::SetSpot(bool on) {
  if (PedestrianTransporter* spot = pedestrianTransporter.get()) spot->sceneObject()->SetActive(on);
}

void FireGroupHandler::SetCamera(bool on) {
  if (engine::Camera* camera = pedCamera.get()) camera->sceneObject()->SetActive(on);
}

void FireGroupHandler::Prompt() {
  SetSite(true);
  SetMarker(false);
  SetSpot(true);
  SetCamera(true);
  if (PedestrianTransporter* spot = pedestrianTransporter.get()) spot->prep();
  if (CObjectManager* grid = CObjectManager::Instance.get()) grid->addCamera(pedCamera.get());
}

void FireGroupHandler::Accept() {
  SetSite(true);
  SetMarker(true);
  SetSpot(true);
  SetCamera(false);
}

void FireGroupHandler::Driven() {
  SetMarker(false);
  if (PedestrianTransporter* spot = pedestrianTransporter.get()) spot->SetState(PEDSTATE::DRIVEN);
}

void FireGroupHandler::Decline() {
  SetSite(false);
  SetMarker(false);
  SetSpot(false);
  SetCamera(false);
}

void FireGroupHandler::cleanup() {
  Decline();
  if (PedestrianTransporter* spot = pedestrianTransporter.get()) spot->ReturnToStartPosition();
}

void FireGroupHandler::BecomeDropPoint() {
  SetSite(true);
  SetMarker(true);
}

void FireGroupHandler::OnDisable() {
  // Pairs with addCamera in Prompt. Hiding the site through Decline or cleanup also leads here, so
  // neither has to take the camera off the grid itself.
  if (CObjectManager* grid = CObjectManager::Instance.get()) grid->removeCamera(pedCamera.get());
}
