/*
 * Keeps an on/off value and mirrors it in a widget's alpha. Enabling registers the toggle with the
 * root above it, whose list Set walks to switch off the rest of a group. Clicks go through Set
 * with notification, while Start applies the starting value silently.
 */
#include "engine/ui/UIToggle.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"

namespace engine {

UIToggle::UIToggle(const UIToggle& other)
    : Behaviour(other),
      group(other.group),
      startsActive(other.startsActive),
      optionCanBeNone(other.optionCanBeNone),
      activeSprite(other.activeSprite),
      m_value(other.m_value) {}

void UIToggle::OnEnable() {
  UIRoot* r = UIRoot::Find(sceneObject());
  m_root = static_cast<Behaviour*>(r);
  if (r) r->AddToggle(this);
}

void UIToggle::OnDisable() {
  if (UIRoot* r = root()) r->RemoveToggle(this);
  m_root = nullptr;
}

void UIToggle::Start() {
  // A value set before the first frame replaces the starting value.
  if (!m_valueSet) Set(startsActive, false);
  // Set returns early on an unchanged value, so the widget is brought in line here.
  ShowState();
}

void UIToggle::OnClick() {
  if (!isActiveAndEnabled()) return;
  if (group != 0 && m_value && !optionCanBeNone) return;
  SetValue(!m_value);
}

void UIToggle::Set(bool on, bool notify) {
  m_valueSet = true;
  if (on == m_value) return;
  m_value = on;
  if (on && group != 0 && root()) {
    // Walks a copy, because listeners run by the nested Set may add or remove toggles in the
    // root's list.
    for (UIToggle* other : std::vector<UIToggle*>(root()->toggles()))
      if (other != this && other->group == group && other->m_value) other->Set(false, notify);
  }
  ShowState();
  if (notify) onChange.Invoke(this);
}

UIRoot* UIToggle::root() const { return static_cast<UIRoot*>(m_root.get()); }

void UIToggle::ShowState() {
  if (UIWidget* w = activeSprite.get()) w->SetAlpha(m_value ? 1.0f : 0.0f);
}

UIToggle* UIToggle::GetActiveToggle(const UIRoot* root, int group) { return root ? root->GetActiveToggle(group) : nullptr; }

}  // namespace engine
