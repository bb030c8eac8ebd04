/*
 * Holds a component that writes physics callbacks down as text and a fixture base with builders
 * for common bodies. A test adds the recorder to the object it watches, steps the world, then
 * counts lines by prefix. The builders are called inside the scene-building lambda and return raw
 * pointers that the caller does not free.
 */
#pragma once
// A scene fixture that steps one physics step per frame and builds small physics scenes.

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/SceneFixture.h"

namespace zindle::test {

/// Records physics callbacks in order, as "Enter:other" style lines.
class ContactRecorder : public engine::Behaviour {
  ENGINE_COMPONENT(ContactRecorder)

 public:
  ContactRecorder() = default;
  std::vector<std::string> events;
  std::vector<engine::Collision> enters;
  // Collision and trigger stays share this counter and leave no line in events, which would
  // otherwise grow with each step of contact.
  int stays = 0;

  void OnCollisionEnter(const engine::Collision& c) override {
    events.push_back("CollisionEnter:" + Name(c.collider));
    enters.push_back(c);
  }
  void OnCollisionStay(const engine::Collision&) override { ++stays; }
  void OnCollisionExit(const engine::Collision& c) override { events.push_back("CollisionExit:" + Name(c.collider)); }
  void OnTriggerEnter(engine::Collider* other) override { events.push_back("TriggerEnter:" + Name(other)); }
  void OnTriggerStay(engine::Collider*) override { ++stays; }
  void OnTriggerExit(engine::Collider* other) override { events.push_back("TriggerExit:" + Name(other)); }
  // The cast drops the fraction, so a force of 50.9 is written as "JointBreak:50".
  void OnJointBreak(float force) override { events.push_back("JointBreak:" + std::to_string(static_cast<int>(force))); }

  // Matches from the start of a line: "TriggerEnter" counts entries by any object, while
  // "TriggerEnter:box" also counts "box1". An empty prefix counts every line.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& e : events)
      if (e.rfind(prefix, 0) == 0) ++n;
    return n;
  }

 private:
  static std::string Name(const engine::Collider* c) { return c ? c->sceneObject()->name() : "null"; }
};

class PhysicsFixture : public SceneFixture {
 protected:
  PhysicsFixture() { frameTime = 0.02; }

  /// The world SceneFixture attached.
  engine::PhysicsWorld& world() { return *engine::PhysicsWorld::Get(runtime); }

  /// A static box, top face at `top`, 200 m wide.
  engine::SceneObject* Ground(engine::Scene& s, float top = 0.0f) {
    engine::SceneObject* g = s.CreateObject("ground");
    // The box is 1 m thick, so its centre lies half a metre below the top: top = 0 gives y = -0.5.
    // A unit box at rest on it has its centre at y = 0.5.
    g->transform()->SetPosition(engine::Vector3(0, top - 0.5f, 0));
    g->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(200, 1, 200));
    return g;
  }

  /// A dynamic box of `mass` at `position`.
  engine::Rigidbody* Box(engine::Scene& s, const std::string& name, const engine::Vector3& position, float mass = 1.0f,
                         const engine::Vector3& size = engine::Vector3(1, 1, 1)) {
    engine::SceneObject* o = s.CreateObject(name);
    o->transform()->SetPosition(position);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
    // The collider is already on the object when the body is added.
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }
};

}  // namespace zindle::test
