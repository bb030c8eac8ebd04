/*
 * Keeps the speed and siren labels in step with the vehicle manager while the in-game screen is
 * topmost. Update passes each label that is not under manual control to UpdateLabel, which writes
 * either the caller's text or the current value formatted by SpeedText or SirenName. Without a
 * vehicle manager the text falls back to 0 mph or None, and a missing label is skipped.
 */
#include "game/framework/IngameLabelManager.h"

#include <array>
#include <cstdlib>

#include "engine/math/Mathf.h"
#include "game/framework/ScreenManager.h"
#include "game/vehicles/VehicleManager.h"

namespace {

// The vehicle manager's speed and the vehicle's siren type arrive with the vehicles' own work;
// until they are declared the labels read 0 mph and no siren.
template <class Vehicles>
float SpeedOf(Vehicles& vehicles) {
  // The test is settled at compile time and the untaken branch is discarded, which works only
  // because this is a template.
  if constexpr (requires { vehicles.GetSpeed(); })
    return static_cast<float>(vehicles.GetSpeed());
  else
    return 0.0f;
}

template <class Data>
int SirenOf(const Data& data) {
  if constexpr (requires { data.activeSirenType; })
    return static_cast<int>(data.activeSirenType);
  else
    return 0;
}

}  // namespace

void IngameLabelManager::Awake() {
  if (!Instance) Instance = this;
}

void IngameLabelManager::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void IngameLabelManager::Update() {
  ScreenManager* screens = screenMan();
  if (!screens || !screens->IsScreenTopmost(ScreenManager::ScreenType::Ingame)) return;
  // The manual flag lets forced text stay; otherwise the next frame would overwrite it.
  if (!SpeedLabelManualUpdate && SpeedLabel) UpdateLabel(LabelType::Speed);
  if (!SirenLabelManualUpdate && SirenLabel) UpdateLabel(LabelType::Siren);
}

std::string IngameLabelManager::SpeedText(float mph) {
  // Rounding comes first and the sign is dropped after, so -12.4 reads 12 mph.
  return "[b]Speed:[/b] " + std::to_string(std::abs(engine::Mathf::RoundToInt(mph))) + " mph";
}

std::string IngameLabelManager::SirenName(int sirenType) {
  static constexpr std::array<const char*, 4> kNames = {"None", "Stinger", "Wail", "Yelp"};
  // The range test guards the cast, since -1 would become a huge index; 2 gives Wail, 4 gives
  // None.
  return sirenType >= 0 && sirenType < static_cast<int>(kNames.size()) ? kNames[static_cast<std::size_t>(sirenType)]
                                                                       : "None";
}

void IngameLabelManager::UpdateLabel(LabelType Label, const std::string& ForceLabel) {
  VehicleManager* vehicles = vehMan();
  if (Label == LabelType::Siren) {
    if (!SirenLabel) return;
    if (!ForceLabel.empty()) {
      SirenLabel->SetText(ForceLabel);
    } else {
      VehicleData* data = vehicles ? vehicles->activeVehicle.get() : nullptr;
      SirenLabel->SetText(SirenName(data ? SirenOf(*data) : 0));
    }
    return;
  }
  if (!SpeedLabel) return;
  SpeedLabel->SetText(!ForceLabel.empty() ? ForceLabel : SpeedText(vehicles ? SpeedOf(*vehicles) : 0.0f));
}
