/*
 * Each builder creates its object under a parent that must exist and places it in that parent's
 * local space; Sprite and Label then add one widget to the new child and return the widget, so the
 * caller can go on adjusting it. At goes the other way and finds what has been built.
 */
#pragma once
// Small builders the screen content shares: a child object, a sprite, a label, a look-up by path.

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

namespace content::widgets {

// The parent is dereferenced without a check, so test the result of At before passing it in here.
inline engine::SceneObject* Child(engine::Scene& scene, engine::SceneObject* parent, const std::string& name,
                                  engine::Vector3 at = {}) {
  engine::SceneObject* o = scene.CreateObject(name, parent->transform());
  o->transform()->SetLocalPosition(at);
  return o;
}

inline engine::UISprite* Sprite(engine::Scene& scene, engine::SceneObject* parent, const std::string& name,
                                const std::string& art, int width, int height, engine::Vector3 at, int depth) {
  auto* sprite = Child(scene, parent, name, at)->AddComponent<engine::UISprite>();
  sprite->SetSpriteName(art);
  sprite->SetDimensions(width, height);
  sprite->SetDepth(depth);
  return sprite;
}

inline engine::UILabel* Label(engine::Scene& scene, engine::SceneObject* parent, const std::string& name,
                              const std::string& text, engine::Vector3 at, int width, int height, int depth,
                              int fontSize = 20) {
  auto* label = Child(scene, parent, name, at)->AddComponent<engine::UILabel>();
  label->SetText(text);
  label->SetDimensions(width, height);
  label->SetDepth(depth);
  label->SetFontSize(fontSize);
  return label;
}

/// The object at `path` below `root`, or null.
inline engine::SceneObject* At(engine::SceneObject* root, const char* path) {
  // A null root yields null just as an unknown path does, so one check after the call covers both
  // cases.
  engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
  return t ? t->sceneObject() : nullptr;
}

}  // namespace content::widgets
