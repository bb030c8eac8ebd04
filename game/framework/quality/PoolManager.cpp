/*
 * Serves objects by template name from class-wide lists and takes them back in batches. A request
 * looks the name up and ends in a parked spare, a copy of the resident object or a fresh instance
 * of the template. A return only joins a waiting list, which the next Update empties by parking or
 * destroying each object. Name suffixes link the two directions: parking appends one, and
 * stripping them recovers the name used for the lookup.
 */
#include "game/framework/quality/PoolManager.h"

#include <algorithm>
#include <any>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/framework/quality/Poolable.h"

namespace {

constexpr const char* kTag = "framework";

engine::Scene* CurrentScene() {
  engine::Runtime* runtime = engine::Runtime::CurrentOrNull();
  return runtime ? &runtime->scene() : nullptr;
}

// Searching resumes where the last match was cut out, so back-to-back repeats all go. `what` must
// not be empty, as an empty match would be found at the same place forever.
void EraseAll(std::string& text, std::string_view what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

// Messages go through a behaviour of the object; an object without one has no receiver.
void SendPoolStart(engine::SceneObject& object) {
  for (const auto& c : object.components()) {
    if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()); b && !b->IsDestroyed()) {
      b->SendMessage("PoolStart", std::any(true), engine::SendMessageOptions::DontRequireReceiver);
      return;
    }
  }
}

}  // namespace

std::string PoolManager::CleanName(std::string name) {
  EraseAll(name, "_POOL");
  EraseAll(name, "(Clone)");
  EraseAll(name, "_REPOOL");
  return name;
}

void PoolManager::Start() {
  self = this;
  // The lists are static and can still hold entries from an earlier manager, so they are emptied
  // first. If the holder is still alive the cache is not rebuilt, and a cached name loads from its
  // template until a returned object is parked again.
  cleanup();
  didInit = true;
  if (disableMe) {
    engine::Log::Info(kTag, "Pool Manager is disabled");
    return;
  }
  if (!poolHolder) {
    poolHolder = scene().CreateObject("OUTILS_1POOL_HOLDER");
    poolHolder->transform()->SetLocalPosition({0, 0, 0});
    BuildCache();
  }
}

void PoolManager::BuildCache() {
  if (!useCache) return;
  pooledNames = {"puff_source", "puff_source_red"};
  pooledObjects.assign(pooledNames.size(), {});
  for (std::size_t i = 0; i < pooledNames.size(); ++i) {
    for (int n = 0; n < poolMax; ++n) {
      // The list is empty on the first pass, so make() goes to the template and that object
      // becomes entry 0.
      engine::SceneObject* o = make(pooledNames[i]);
      if (!o) continue;
      o->transform()->SetParent(poolHolder->transform());
      o->SetName(o->name() + "_POOL");
      // make() hands objects out active, so a parked one has to be switched off again.
      o->SetActive(false);
      pooledObjects[i].emplace_back(o);
    }
  }
}

void PoolManager::cleanup() {
  // Only the inner lists are emptied; there is still one per name, so an index from CachedIndex
  // stays usable.
  for (auto& list : pooledObjects) list.clear();
}

int PoolManager::CachedIndex(std::string_view name) {
  // Names and lists are separate vectors, so both sizes bound the search and a returned index is
  // valid in either.
  for (std::size_t i = 0; i < pooledNames.size() && i < pooledObjects.size(); ++i)
    if (pooledNames[i] == name) return static_cast<int>(i);
  return -1;
}

engine::SceneObject* PoolManager::LoadNew(std::string_view name) {
  engine::Scene* scene = CurrentScene();
  engine::SceneObject* original = scene ? scene->Template(name) : nullptr;
  if (!original) {
    engine::Log::Error(kTag, "Error spawning " + std::string(name) + "[BREAKING]");
    return nullptr;
  }
  return scene->Instantiate(original);
}

engine::SceneObject* PoolManager::make(std::string_view inString) {
  engine::SceneObject* out = nullptr;
  const int index = CachedIndex(inString);
  if (disableMe) {
    engine::Scene* scene = CurrentScene();
    out = scene ? scene->CreateObject("PoolManager is Disabled") : nullptr;
  } else if (index < 0) {
    out = LoadNew(inString);
  } else if (auto& list = pooledObjects[static_cast<std::size_t>(index)]; !list.empty() && list[0]) {
    engine::SceneObject* taken = nullptr;
    // Entry 0 stays behind as the source for copies. A spare at index 1 is used up first; with
    // poolMax at 1 no spare gets parked beside the resident, so a request makes a copy.
    if (list.size() > 1) {
      taken = list[1].get();
      list.erase(list.begin() + 1);
    } else if (engine::Scene* scene = CurrentScene()) {
      taken = scene->Instantiate(list[0].get());
    }
    if (taken) {
      taken->SetName(CleanName(taken->name()));
      taken->SetActive(true);
      taken->transform()->SetParent(nullptr);
      // This reset covers only objects from the cache. Names outside it, such as "puff_spin_wide",
      // come from LoadNew, and their spawners do the reset themselves.
      if (auto* poolable = taken->GetComponent<Poolable>()) poolable->resetPoolable();
      out = taken;
    } else {
      out = LoadNew(inString);
      engine::Log::Warning(kTag, "handled a null reference due to fast restart");
    }
  } else {
    out = LoadNew(inString);
  }
  if (out) {
    out->SetActive(true);
    SendPoolStart(*out);
  }
  return out;
}

void PoolManager::unMake(engine::SceneObject* inObject) {
  // An object may be returned repeatedly before the batch runs, so it is queued once. Waiting for
  // the batch also lets a puff return itself from its own Update without being destroyed in the
  // middle of it.
  const bool queued = std::any_of(waitingList.begin(), waitingList.end(),
                                  [&](const engine::Ref<engine::SceneObject>& r) { return r.get() == inObject; });
  if (!queued) waitingList.emplace_back(inObject);
}

void PoolManager::Update() {
  // Parking never adds to the list, so it is walked in place and keeps its storage.
  for (std::size_t i = 0; i < waitingList.size(); ++i)
    if (engine::SceneObject* object = waitingList[i].get()) killGameObject(object);
  waitingList.clear();
}

void PoolManager::killGameObject(engine::SceneObject* inObject) {
  if (!inObject) {
    engine::Log::Warning(kTag, "PoolManager::KillGameObject - passed a null object");
    return;
  }
  // A copy named "puff_source(Clone)_POOL(Clone)" cleans to "puff_source" and finds list 0.
  const int index = CachedIndex(CleanName(inObject->name()));
  if (index < 0) {
    inObject->scene().DestroyImmediate(inObject);
    return;
  }
  auto& list = pooledObjects[static_cast<std::size_t>(index)];
  for (auto& parked : list)
    if (parked.get() == inObject) return;
  // The resident counts towards poolMax: at 1, a returned puff is destroyed while entry 0 is
  // listed, and parked only when the list is empty.
  if (static_cast<int>(list.size()) < poolMax && poolHolder) {
    list.emplace_back(inObject);
    inObject->SetActive(false);
    inObject->transform()->SetParent(poolHolder->transform());
    inObject->SetName(inObject->name() + "_REPOOL");
  } else {
    inObject->scene().DestroyImmediate(inObject);
  }
}
