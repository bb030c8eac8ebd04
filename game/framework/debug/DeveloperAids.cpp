/*
 * Applies start-up switches, mesh swaps and test actions to scene objects and the stored data.
 * Walk is the shared core: EarlyInit and Atasafier each hand it a per-object action, and both
 * compare names through Lower so case does not matter. The remaining components work alone and
 * share no state with these two.
 */
#include "game/framework/debug/DeveloperAids.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/save/GameStore.h"

namespace {

constexpr const char* kTag = "framework";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Visits the object itself first, then recurses depth first. The child count is read again on each
// pass, after the visitor has run.
void Walk(engine::Transform& t, const std::function<void(engine::SceneObject&)>& visit) {
  visit(*t.sceneObject());
  for (int i = 0; i < t.childCount(); ++i) Walk(*t.GetChild(i), visit);
}

}  // namespace

void EarlyInit::PreBuild(engine::Scene& scene) {
  engine::SceneObject* root = scene.Find("UI Root");
  if (!root) return engine::Log::Warning(kTag, "EarlyInit: no \"UI Root\"");
  // Starts at the children, so tags in the root's own name have no effect.
  for (int i = 0; i < root->transform()->childCount(); ++i) {
    Walk(*root->transform()->GetChild(i), [](engine::SceneObject& o) {
      std::string name = Lower(o.name());
      if (name.find("(a0)") != std::string::npos) {
        if (auto* panel = o.GetComponent<engine::UIPanel>()) panel->SetAlpha(0.01f);
        if (auto* widget = o.GetComponent<engine::UIWidget>()) widget->SetAlpha(0.01f);
      }
      // The activate test runs last, so a name holding both tags ends up active. The walk still
      // goes down into an object that was just deactivated.
      if (name.find("(d)") != std::string::npos) o.SetActive(false);
      if (name.find("(e)") != std::string::npos) o.SetActive(true);
    });
  }
}

void DontDestroyOnLoad::Awake() { scene().DontDestroyOnLoad(sceneObject()); }

void ForceException::ForceNonFatalException() {
  engine::Log::Error(kTag, kMessage);
  FirebaseAnalyticsManager::LogException(kMessage);
}

void ForceException::ClearDataAndQuit() {
  engine::KeyValueStore& store = GameStore::Get();
  store.DeleteAll();
  // Saving after the wipe and before quitting makes the emptied store the one that is saved.
  store.Save();
  engine::Application::Quit();
}

void EnableLog::OnEnable() { engine::Log::Info(kTag, "Stuff n things"); }

// Scaling by frame time keeps the speed independent of frame rate: at the default 12, a 0.5 s
// frame turns 6 degrees.
void TestRotate::Update() { transform()->Rotate({0, 1, 0}, whatever * engine::Time::deltaTime()); }

void Atasafier::GO() {
  Walk(*transform(), [this](engine::SceneObject& o) { Swap(o); });
}

void Atasafier::Swap(engine::SceneObject& object) {
  auto* filter = object.GetComponent<engine::MeshFilter>();
  if (!filter || !filter->sharedMesh) return;
  const engine::MeshPtr& mesh = filter->sharedMesh;
  for (const switcheroo& r : records) {
    // A record with either mesh unset is skipped, which also protects the name comparison below
    // from a null old mesh.
    if (!r.oldMesh || !r.newMesh) continue;
    if (r.oldMesh != mesh && Lower(r.oldMesh->name) != Lower(mesh->name)) continue;
    filter->sharedMesh = r.newMesh;
    if (auto* renderer = object.GetComponent<engine::MeshRenderer>()) renderer->SetMaterial(newMaterial);
    else
      engine::Log::Info(kTag, "no mesh renderer on object " + object.name() +
                                  " but we've been asked to change material?...");
    object.SetName(r.newMesh->name);
    // Stopping at the first match keeps records from chaining in one pass: with A to B and B to C,
    // an object holding A ends at B, and only a second GO takes it to C.
    return;
  }
}
