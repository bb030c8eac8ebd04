/*
 * Builds the popup, the message banner, the busy overlay and the speed and siren labels as widget
 * trees, plus the two platform objects, and stores the widgets in their manager's fields. Popup
 * and overlay keep their manager on a root that stays active and hide a child box, so the manager
 * is still awake when the box has to be shown. Panel depths set what covers what: the banner at 59
 * and 60, the popup at 90, the busy overlay at 100. The builders do not use one another's results,
 * so their order is free.
 */
#include "game/content/FeedbackContent.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "game/content/WindowLayout.h"

namespace content {
namespace {

using engine::SceneObject;

SceneObject* Child(engine::Scene& scene, engine::Transform* parent, const std::string& name, engine::Vector3 at = {}) {
  SceneObject* o = scene.CreateObject(name, parent);
  o->transform()->SetLocalPosition(at);
  return o;
}

// Starts without text. The fixed depth of 2 puts it above a ButtonGroup sprite, which is at 1.
engine::UILabel* Text(engine::Scene& scene, engine::Transform* parent, const std::string& name, engine::Vector3 at,
                      int width, int height, int fontSize = 24) {
  auto* label = Child(scene, parent, name, at)->AddComponent<engine::UILabel>();
  label->SetDimensions(width, height);
  label->SetFontSize(fontSize);
  label->SetDepth(2);
  return label;
}

engine::UISprite* Sprite(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                         const std::string& sprite, int width, int height, engine::Vector3 at = {}) {
  auto* s = Child(scene, parent, name, at)->AddComponent<engine::UISprite>();
  s->SetSpriteName(sprite);
  s->SetDimensions(width, height);
  return s;
}

// A button group: the sprite with its hit area and caption; the group object is what shows.
engine::UIButton* ButtonGroup(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                              engine::Vector3 at, engine::UILabel*& caption) {
  // Builds group, sprite and label one inside the other and returns the button on the sprite, so
  // callers climb to its parent to get the group they show or hide. `caption` is overwritten by
  // each call; store it before the next one.
  SceneObject* group = Child(scene, parent, name, at);
  engine::UISprite* sprite = Sprite(scene, group->transform(), "Button", "button", 220, 64);
  sprite->SetDepth(1);
  sprite->sceneObject()->AddComponent<engine::BoxCollider2D>();
  auto* button = sprite->sceneObject()->AddComponent<engine::UIButton>();
  caption = Text(scene, sprite->transform(), "Label", {}, 200, 48);
  return button;
}

// A see-through black cover over the whole window that takes every pointer, so what lies under
// a modal box cannot be pressed.
engine::UISprite* Shade(engine::Scene& scene, engine::Transform* parent, float alpha, int depth) {
  engine::UISprite* shade = Sprite(scene, parent, "Shade", "white", 1280, 720);
  shade->SetColor(engine::Color(0, 0, 0, alpha));
  shade->SetDepth(depth);
  shade->sceneObject()->AddComponent<engine::BoxCollider2D>();
  FillWindow(*shade, UiRootOf(parent));
  return shade;
}

}  // namespace

MessagePopupManager* BuildMessagePopup(engine::Scene& scene, engine::Transform* uiParent) {
  SceneObject* root = Child(scene, uiParent, "MessagePopup");
  root->AddComponent<engine::UIPanel>()->SetDepth(90);
  auto* popup = root->AddComponent<MessagePopupManager>();

  SceneObject* box = Child(scene, root->transform(), "Container");
  // Inside the container, so it comes and goes with the box; depth -1 keeps it behind the button
  // sprites at 1 and the texts at 2.
  Shade(scene, box->transform(), 0.45f, -1);
  Sprite(scene, box->transform(), "Background", "popup", 760, 420);
  popup->Container = box;
  popup->TitleLabel = Text(scene, box->transform(), "Title", {0, 150, 0}, 680, 60, 34);
  popup->BodyLabel = Text(scene, box->transform(), "Body", {0, 30, 0}, 680, 170);

  engine::UILabel* caption = nullptr;
  // Yes and Ok overlap: 220 wide, they span -270 to -50 and -110 to 110. The groups are therefore
  // alternatives, either Yes with No or Ok alone.
  engine::UIButton* yes = ButtonGroup(scene, box->transform(), "YesContainer", {-160, -140, 0}, caption);
  popup->YesContainer = yes->transform()->parent()->sceneObject();
  popup->YesLabel = caption;
  engine::UIButton* no = ButtonGroup(scene, box->transform(), "NoContainer", {160, -140, 0}, caption);
  popup->NoContainer = no->transform()->parent()->sceneObject();
  popup->NoLabel = caption;
  engine::UIButton* ok = ButtonGroup(scene, box->transform(), "OkContainer", {0, -140, 0}, caption);
  popup->OkContainer = ok->transform()->parent()->sceneObject();
  popup->OkLabel = caption;

  yes->onClick.Add(popup, &MessagePopupManager::OnYesClick);
  // Ok counts as a yes, so a one-button box reports through the same path as an accepted question.
  ok->onClick.Add(popup, &MessagePopupManager::OnYesClick);
  no->onClick.Add(popup, &MessagePopupManager::OnNoClick);
  box->SetActive(false);
  return popup;
}

IngameMessageManager* BuildIngameMessages(engine::Scene& scene, engine::Transform* uiParent) {
  SceneObject* root = Child(scene, uiParent, "IngameMessages", {0, 250, 0});
  auto* messages = root->AddComponent<IngameMessageManager>();

  SceneObject* banner = Child(scene, root->transform(), "MessageContainer");
  auto* panel = banner->AddComponent<engine::UIPanel>();
  panel->SetDepth(60);
  messages->MessageContainer = panel;
  Sprite(scene, banner->transform(), "Background", "banner_panel", 820, 90);
  // The text spans -310 to 390 and the icon -392 to -328, which leaves a gap of 18 between them
  // inside the 820 wide background.
  messages->MessageLabel = Text(scene, banner->transform(), "MessageLabel", {40, 0, 0}, 700, 70);
  engine::UISprite* icon = Sprite(scene, banner->transform(), "RegularIcon", IngameMessageManager::kDefaultIcon, 64, 64,
                                  {-360, 0, 0});
  icon->SetDepth(2);
  messages->regularIcon = icon;
  // Takes the same place as the regular icon, so just one of the two may show; the regular one
  // does at first.
  SceneObject* camera = Sprite(scene, banner->transform(), "CameraIcon", "camera", 64, 64, {-360, 0, 0})->sceneObject();
  camera->SetActive(false);
  messages->cameraIcon = camera;

  // A panel of its own, one depth below the banner and without widgets, so fading the banner does
  // not touch it.
  SceneObject* steady = Child(scene, root->transform(), "BugFixPanel");
  auto* steadyPanel = steady->AddComponent<engine::UIPanel>();
  steadyPanel->SetDepth(59);
  messages->bugFixPanel = steadyPanel;
  return messages;
}

ClickLockManager* BuildClickLock(engine::Scene& scene, engine::Transform* uiParent) {
  SceneObject* root = Child(scene, uiParent, "ClickLock");
  // Above the popup's 90, so an open popup is covered and cannot be pressed while the overlay
  // shows.
  root->AddComponent<engine::UIPanel>()->SetDepth(100);
  auto* lock = root->AddComponent<ClickLockManager>();

  SceneObject* overlay = Child(scene, root->transform(), "Container");
  engine::UISprite* background = Sprite(scene, overlay->transform(), "Background", "white", 1280, 720);
  background->SetColor(engine::Color(0, 0, 0, 0.8f));
  // The whole window takes the touches, so nothing under the overlay can be pressed.
  background->sceneObject()->AddComponent<engine::BoxCollider2D>();
  FillWindow(*background, UiRootOf(overlay->transform()));
  lock->background = background;
  lock->centerText = Text(scene, overlay->transform(), "CenterText", {}, 900, 120, 32);
  lock->container = overlay;

  engine::UILabel* caption = nullptr;
  engine::UIButton* skip = ButtonGroup(scene, overlay->transform(), "SkipOverlay", {0, -220, 0}, caption);
  caption->SetText("Skip");
  skip->onClick.Add(lock, &ClickLockManager::SkipClickLock);
  // The group has its own switch besides the overlay's: showing the overlay alone brings no skip
  // button.
  lock->skipOverlay = skip->transform()->parent()->sceneObject();
  lock->skipOverlay->SetActive(false);
  overlay->SetActive(false);
  return lock;
}

IngameLabelManager* BuildIngameLabels(engine::Scene& scene, engine::Transform* hudParent) {
  SceneObject* root = Child(scene, hudParent, "IngameLabels");
  auto* labels = root->AddComponent<IngameLabelManager>();
  // At the bottom in the middle, clear of the touch controls in the corners, on a dark plate
  // so white text reads over sky, road and buildings alike.
  engine::UISprite* plate = Sprite(scene, root->transform(), "Plate", "text_panel", 260, 76, {0, -318, 0});
  // The labels below are children of the plate, so they move with it when it is pinned. At y =
  // -318 with height 76 its lower edge is at -356, 4 above the edge of a 720 high layout.
  PinToWindow(*plate, UiRootOf(root->transform()), Pin::Bottom);
  labels->SpeedLabel = Text(scene, plate->transform(), "SpeedLabel", {0, 16, 0}, 240, 32);
  labels->SirenLabel = Text(scene, plate->transform(), "SirenLabel", {0, -18, 0}, 240, 32);
  return labels;
}

PlatformServices BuildPlatformServices(engine::Scene& scene, engine::Transform* parent,
                                       CrossPlatformManager::AndroidStore target) {
  PlatformServices out;
  out.firebase = Child(scene, parent, "FirebaseManager")->AddComponent<FirebaseManager>();
  out.store = Child(scene, parent, "CrossPlatformManager")->AddComponent<CrossPlatformManager>();
  out.store->targetAndroidStore = target;
  return out;
}

}  // namespace content
