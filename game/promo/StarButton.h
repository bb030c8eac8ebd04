#pragma once
// StarButton: one of the rating screen's five stars or its two action buttons. A click hands
// the button's value to the rating prompt as the player's choice.

#include "engine/core/Behaviour.h"
#include "engine/ui/UIEventReceiver.h"

class StarButton : public engine::Behaviour, public engine::UIEventReceiver {
  ENGINE_COMPONENT(StarButton)

 public:
  static constexpr int kRate = -1;
  static constexpr int kSkip = -2;

  /// 0 to 4 for the stars, kRate for the rate button, kSkip for the skip button.
  int myValue = 0;

  StarButton() = default;

  // See: UIEventReceiver
  void OnClick() override;
};
