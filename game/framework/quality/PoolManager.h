#pragma once
// PoolManager: hands out copies of effect templates by name, keeping a small cache of the puff
// templates so they are not loaded for every puff, and takes objects back in one batch per
// frame. Its state is class-wide; the component only sets it up and runs the batch.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

class PoolManager : public engine::Behaviour {
  ENGINE_COMPONENT(PoolManager)

 public:
  /// The last one started.
  static engine::Ref<PoolManager> self;
  /// The cached template names.
  inline static std::vector<std::string> pooledNames;
  /// Per cached name, the parked objects; entry 0 is the resident copy.
  inline static std::vector<std::vector<engine::Ref<engine::SceneObject>>> pooledObjects;
  inline static engine::Ref<engine::SceneObject> poolHolder;
  /// Objects returned since the last batch.
  inline static std::vector<engine::Ref<engine::SceneObject>> waitingList;
  inline static int poolMax = 1;        // objects parked per name
  inline static bool useCache = true;
  inline static bool disableMe = false; // every request then yields an empty object
  inline static bool didInit = false;

  PoolManager() = default;

  /// A live object made from the template of that name, or null when there is none.
  static engine::SceneObject* make(std::string_view inString);
  /// Returns an object; it is parked or destroyed in this frame's (or the next) batch.
  static void unMake(engine::SceneObject* inObject);
  /// Empties the pools.
  static void cleanup();
  /// Parks an object in its name's list, or destroys it when it has no place there.
  static void killGameObject(engine::SceneObject* inObject);
  /// The name without every "_POOL", "(Clone)" and "_REPOOL".
  static std::string CleanName(std::string name);

 protected:
  void Start() override;
  void Update() override;

 private:
  static void BuildCache();
  static int CachedIndex(std::string_view name);
  static engine::SceneObject* LoadNew(std::string_view name);
};

inline engine::Ref<PoolManager> PoolManager::self;
