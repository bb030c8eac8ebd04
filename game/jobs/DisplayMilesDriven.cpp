/*
 * Rebuilds the label text from the vehicle manager's two distance counters on each enable, so the
 * figures stand still while the label stays shown; without a label or manager the old text
 * remains.
 */
#include "game/jobs/DisplayMilesDriven.h"

#include "engine/core/SceneObject.h"
#include "engine/formats/NumberFormat.h"
#include "engine/ui/UILabel.h"
#include "game/vehicles/VehicleManager.h"

void DisplayMilesDriven::Awake() { SelfUILabel = GetComponent<engine::UILabel>(); }

void DisplayMilesDriven::OnEnable() {
  engine::UILabel* label = SelfUILabel.get();
  VehicleManager* vehicles = VehicleManager::Instance.get();
  if (!label || !vehicles) return;
  label->SetText("[FFEE00][b]" + engine::FormatRoundTrip(vehicles->TotalDriveDistance) +
                 "[/b][-] total miles driven\n[sup][FFBB00]" +
                 engine::FormatRoundTrip(vehicles->TotalDriveDistanceSession) + "[-] this session[/sup]");
}
