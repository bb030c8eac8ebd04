/*
 * Switches marker and holder together; a missing marker is skipped and the holder still switches.
 */
#include "game/jobs/DropoffHandler.h"

#include "engine/core/SceneObject.h"

void DropoffHandler::Show(bool on) {
  if (engine::SceneObject* marker = DropOffMarker.get()) marker->SetActive(on);
  sceneObject()->SetActive(on);
}

void DropoffHandler::SpawnStuff() { Show(true); }
void DropoffHandler::cleanup() { Show(false); }
