#pragma once
// IngameLabelManager: keeps the HUD's speed and siren labels up to date while the in-game screen
// is on top. A label marked for manual update changes only through UpdateLabel.

#include <string>

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class UILabel;
}

class IngameLabelManager : public MonoBase {
  ENGINE_COMPONENT(IngameLabelManager)

 public:
  enum class LabelType { Speed = 0, Siren = 1 };

  /// The first instance.
  static engine::Ref<IngameLabelManager> Instance;

  // Scene data
  engine::Ref<engine::UILabel> SpeedLabel;
  engine::Ref<engine::UILabel> SirenLabel;
  bool SpeedLabelManualUpdate = false;
  bool SirenLabelManualUpdate = true;

  IngameLabelManager() = default;

  /// Shows `ForceLabel`, or when it is empty the active vehicle's speed or siren type.
  void UpdateLabel(LabelType Label, const std::string& ForceLabel = "");

  /// "[b]Speed:[/b] " and the speed rounded (halves to even), without sign, and " mph".
  static std::string SpeedText(float mph);
  /// "None", "Stinger", "Wail" or "Yelp".
  static std::string SirenName(int sirenType);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

inline engine::Ref<IngameLabelManager> IngameLabelManager::Instance;
