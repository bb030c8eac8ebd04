#pragma once
// UIToggle: an on/off switch. Toggles sharing a group number (other than 0) under one root act
// as radio buttons: switching one on switches the others off, and clicking the one that is on
// leaves it on unless optionCanBeNone. A click flips the value; onChange reports every change
// with the toggle that changed.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIEventReceiver.h"
#include "engine/ui/UIWidget.h"

namespace engine {

class UIWidget;
class UIRoot;

class UIToggle : public Behaviour, public UIEventReceiver {
  ENGINE_COMPONENT(UIToggle)

 public:
  UIToggle() = default;
  UIToggle(const UIToggle& other);

  /// 0: not in a group.
  int group = 0;
  /// The value the toggle takes when it first starts.
  bool startsActive = false;
  /// In a group, whether clicking the toggle that is on may switch it off.
  bool optionCanBeNone = false;
  /// Shown (alpha 1) while on and hidden (alpha 0) while off.
  Ref<UIWidget> activeSprite;

  Event<UIToggle*> onChange;

  bool value() const { return m_value; }
  /// Sets the value, notifying and updating the group.
  void SetValue(bool on) { Set(on, true); }
  void Set(bool on, bool notify);

  void OnClick() override;

  /// The toggle of `group` that is on under `root`, or null.
  static UIToggle* GetActiveToggle(const UIRoot* root, int group);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void ShowState();

  // Runtime state
  bool m_value = false;
  bool m_valueSet = false;
  Ref<Behaviour> m_root;  // a UIRoot
  UIRoot* root() const;
};

}  // namespace engine
