#pragma once
// Small developer and editor aids: start-up switches by object name, an object that survives
// scene loads, a forced error report and a data wipe, a log line on showing, a turntable, a
// mesh swapper, and the data holders that carry no behaviour.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

/// Walks every object below "UI Root": "(A0)" in a name (any case) sets its panel and widget
/// alpha to 0.01, "(D)" deactivates it, "(E)" activates it; parents before children.
class EarlyInit : public engine::Behaviour {
  ENGINE_COMPONENT(EarlyInit)

 public:
  EarlyInit() = default;
  static void PreBuild(engine::Scene& scene);
};

/// Marks its object to survive scene loads when created.
class DontDestroyOnLoad : public engine::Behaviour {
  ENGINE_COMPONENT(DontDestroyOnLoad)

 public:
  DontDestroyOnLoad() = default;

 protected:
  void Awake() override;
};

class ForceException : public engine::Behaviour {
  ENGINE_COMPONENT(ForceException)

 public:
  static constexpr const char* kMessage = "test exception thrown";
  ForceException() = default;
  /// Reports a non-fatal error with kMessage (the game logs and reports; it never throws).
  void ForceNonFatalException();
  /// Deletes every stored key and quits.
  void ClearDataAndQuit();
};

/// Logs "Stuff n things" whenever its object is shown.
class EnableLog : public engine::Behaviour {
  ENGINE_COMPONENT(EnableLog)

 public:
  EnableLog() = default;

 protected:
  void OnEnable() override;
};

/// Turns its object about its local up axis.
class TestRotate : public engine::Behaviour {
  ENGINE_COMPONENT(TestRotate)

 public:
  float whatever = 12;  // degrees per second of game time
  TestRotate() = default;

 protected:
  void Update() override;
};

/// Replaces meshes below its object by record: the first record whose old mesh is an object's
/// mesh (the same mesh, or the same name in any case) puts the new mesh and `newMaterial` on it
/// and names the object after the new mesh.
class Atasafier : public engine::Behaviour {
  ENGINE_COMPONENT(Atasafier)

 public:
  struct switcheroo {
    engine::MeshPtr oldMesh;
    engine::MeshPtr newMesh;
  };
  std::vector<switcheroo> records;
  engine::MaterialPtr newMaterial;

  Atasafier() = default;
  void GO();

 private:
  void Swap(engine::SceneObject& object);
};

// No behaviour: kept so scenes that carry them still load.
class TestLogger : public engine::Behaviour { ENGINE_COMPONENT(TestLogger) public: TestLogger() = default; };
class DebugListener : public engine::Behaviour { ENGINE_COMPONENT(DebugListener) public: DebugListener() = default; };
class EditorLocator : public engine::Behaviour { ENGINE_COMPONENT(EditorLocator) public: EditorLocator() = default; };
class MaterialReplacer : public engine::Behaviour {
  ENGINE_COMPONENT(MaterialReplacer)
 public:
  MaterialReplacer() = default;
};
class MoveTowardsCar : public engine::Behaviour { ENGINE_COMPONENT(MoveTowardsCar) public: MoveTowardsCar() = default; };
class RHTarget : public engine::Behaviour { ENGINE_COMPONENT(RHTarget) public: RHTarget() = default; };

// Data holders.
class Meshcore_Position : public engine::Behaviour {
  ENGINE_COMPONENT(Meshcore_Position)
 public:
  engine::Vector3 position;
  Meshcore_Position() = default;
};
class MeshCore_Settings : public engine::Behaviour {
  ENGINE_COMPONENT(MeshCore_Settings)
 public:
  bool combineMeshes = true;
  bool keepColliders = true;
  MeshCore_Settings() = default;
};
class RHTestbed : public engine::Behaviour {
  ENGINE_COMPONENT(RHTestbed)
 public:
  engine::Ref<engine::SceneObject> target;
  RHTestbed() = default;
};
class RHSubClass : public engine::Behaviour {
  ENGINE_COMPONENT(RHSubClass)
 public:
  engine::Ref<engine::SceneObject> target;
  RHSubClass() = default;
};
class DoubleSubClass : public engine::Behaviour {
  ENGINE_COMPONENT(DoubleSubClass)
 public:
  engine::Ref<engine::SceneObject> first, second;
  DoubleSubClass() = default;
};
