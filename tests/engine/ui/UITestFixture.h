#pragma once
// A scene with one UI root at the origin (1280 x 720 pixels = units) and helpers to add widgets
// under it and to record the pointer events that reach an object.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"
#include "engine/ui/UIEventReceiver.h"
#include "engine/ui/UIRoot.h"
#include "tests/support/SceneFixture.h"

namespace zindle::test {

/// Writes "<name>:<event>" for every pointer event of its object into a shared list.
class EventRecorder : public engine::Behaviour, public engine::UIEventReceiver {
  ENGINE_COMPONENT(EventRecorder)

 public:
  EventRecorder() = default;
  EventRecorder(const EventRecorder&) = default;

  std::vector<std::string>* log = nullptr;
  engine::Vector2 dragged;

  void OnHover(bool over) override { Write(over ? "hover" : "unhover"); }
  void OnPress(bool down) override { Write(down ? "press" : "release"); }
  void OnClick() override { Write("click"); }
  void OnDoubleClick() override { Write("double"); }
  void OnDragStart() override { Write("dragstart"); }
  void OnDrag(engine::Vector2 d) override {
    dragged += d;
    Write("drag");
  }
  void OnDragEnd() override { Write("dragend"); }
  void OnScroll(float) override { Write("scroll"); }

 private:
  void Write(const char* what) {
    if (log) log->push_back(name() + ":" + what);
  }
};

class UITestFixture : public SceneFixture {
 protected:
  engine::UIRoot* root = nullptr;

  void SetUp() override {
    Build([&](engine::Scene& s) { root = s.CreateObject("UI Root")->AddComponent<engine::UIRoot>(); });
  }

  /// A new object under `parent` (the root when null) carrying a T.
  template <class T>
  T* Add(const std::string& name, engine::Transform* parent = nullptr) {
    engine::SceneObject* o = scene().CreateObject(name, parent ? parent : root->transform());
    return o->AddComponent<T>();
  }

  /// Pixels of a virtual-screen point (identical at the default 1280 x 720, shifted to the corner).
  engine::Vector2 Px(float x, float y) const { return root->VirtualToScreen({x, y}); }
  void Tap(float x, float y, int id = 0) {
    root->PointerDown(id, Px(x, y));
    root->PointerUp(id, Px(x, y));
  }
};

}  // namespace zindle::test
