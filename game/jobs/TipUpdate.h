#pragma once
// TipUpdate: the tip display of the HUD. The tip itself, and two change labels (what changed it,
// and by how much) that show fully on each change and fade out over 2.6 s after the last one.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class UILabel;
}

class TipUpdate : public engine::Behaviour {
  ENGINE_COMPONENT(TipUpdate)

 public:
  static constexpr float kFadeSeconds = 2.6f;

  /// The last instance created.
  static engine::Ref<TipUpdate> Instance;
  /// Opacity of the change labels.
  static inline float labelAlpha = 0;

  engine::Ref<engine::UILabel> cashLabel;
  engine::Ref<engine::UILabel> additionLabel;
  engine::Ref<engine::UILabel> additionValue;

  TipUpdate() = default;

  // Each does nothing without an instance.
  static void setLabelValue(const std::string& text);
  /// The text, and the change labels fully opaque.
  static void setAdditionLabel(const std::string& text);
  static void setAdditionValue(const std::string& text);
  /// The change labels clear at once.
  static void clear();

 protected:
  void Awake() override;
  void Update() override;
};

inline engine::Ref<TipUpdate> TipUpdate::Instance;
