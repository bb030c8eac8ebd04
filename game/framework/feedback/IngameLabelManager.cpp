/*
 * Writes the speed and siren texts of the HUD from the active vehicle. Update refreshes the labels
 * not marked manual while the in-game screen is topmost, and UpdateLabel does the lookup and
 * formatting for it and for outside callers.
 */
#include "game/framework/feedback/IngameLabelManager.h"

#include <array>
#include <cstdlib>

#include "engine/math/Mathf.h"
#include "engine/ui/UILabel.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"

void IngameLabelManager::Awake() {
  if (!Instance) Instance = this;
}

void IngameLabelManager::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void IngameLabelManager::Update() {
  ScreenManager* screens = screenMan();
  if (!screens || !screens->IsScreenTopmost(ScreenManager::ScreenType::Ingame)) return;
  if (!SpeedLabelManualUpdate && SpeedLabel) UpdateLabel(LabelType::Speed);
  if (!SirenLabelManualUpdate && SirenLabel) UpdateLabel(LabelType::Siren);
}

std::string IngameLabelManager::SpeedText(float mph) {
  // The sign is dropped after rounding, so -12.6 reads as 13 mph, and 2.5 reads as 2 mph.
  return "[b]Speed:[/b] " + std::to_string(std::abs(engine::Mathf::RoundToInt(mph))) + " mph";
}

std::string IngameLabelManager::SirenName(int sirenType) {
  static constexpr std::array<const char*, 4> kNames = {"None", "Stinger", "Wail", "Yelp"};
  // Values outside the table fall back to "None": 2 gives "Wail", while -1 and 4 give "None".
  return sirenType >= 0 && sirenType < static_cast<int>(kNames.size()) ? kNames[static_cast<std::size_t>(sirenType)]
                                                                       : "None";
}

void IngameLabelManager::UpdateLabel(LabelType Label, const std::string& ForceLabel) {
  VehicleManager* vehicles = vehMan();
  if (Label == LabelType::Siren) {
    if (!SirenLabel) return;
    // An empty ForceLabel means "use the vehicle", so it cannot blank a label. With no manager or
    // active vehicle the siren type counts as 0, which reads "None".
    if (!ForceLabel.empty()) {
      SirenLabel->SetText(ForceLabel);
    } else {
      const VehicleHandler* vehicle = vehicles ? vehicles->activeVehicle.get() : nullptr;
      SirenLabel->SetText(SirenName(vehicle ? static_cast<int>(vehicle->data.activeSirenType) : 0));
    }
    return;
  }
  if (!SpeedLabel) return;
  // Forced text lasts only until the next automatic refresh unless SpeedLabelManualUpdate is set.
  // Without a vehicle manager the speed shown is 0.
  SpeedLabel->SetText(!ForceLabel.empty() ? ForceLabel : SpeedText(vehicles ? vehicles->GetSpeed() : 0.0f));
}
