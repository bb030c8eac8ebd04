#include "game/content/PromoContent.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UITexture.h"
#include "game/framework/screens/ScreenOptionHighlightHandler.h"
#include "game/promo/IAS_Handler.h"
#include "game/promo/IAS_Manager.h"

namespace content {
namespace {

using engine::SceneObject;

// One promo picture: a texture widget with a hit area, tapped or confirmed with a controller.
IAS_Handler* Promo(engine::Scene& scene, SceneObject* screen, const char* name, IASAdSize size, int offset,
                   engine::Vector3 at, int side, int depth) {
  SceneObject* o = scene.CreateObject(name, screen->transform());
  o->transform()->SetLocalPosition(at);
  auto* picture = o->AddComponent<engine::UITexture>();
  picture->SetDimensions(side, side);
  picture->SetDepth(depth);
  o->AddComponent<engine::BoxCollider2D>();
  auto* button = o->AddComponent<engine::UIButton>();
  auto* handler = o->AddComponent<IAS_Handler>();
  handler->adSize = size;
  handler->adOffset = offset;
  button->onClick.Add(handler, &IAS_Handler::OnClick);
  // Controllers reach the picture among the screen's buttons.
  if (auto* nav = screen->GetComponent<ScreenOptionHighlightHandler>()) {
    ScreenButtons option;
    option.IASTexture = picture;
    option.IASHandler = handler;
    nav->Buttons.push_back(option);
  }
  return handler;
}

SceneObject* Screen(engine::Scene& scene, const char* name) {
  SceneObject* ui = scene.Find("UI Root");
  engine::Transform* t = ui ? ui->transform()->Find(name) : nullptr;
  return t ? t->sceneObject() : nullptr;
}

}  // namespace

IAS_Manager* BuildPromo(engine::Scene& scene, SceneObject* object) {
  auto* manager = object->AddComponent<IAS_Manager>();
  // The menu: the rotating square promo beside the map buttons.
  if (SceneObject* menu = Screen(scene, "Menu")) Promo(scene, menu, "SquarePromo", IASAdSize::Square, 0, {400, 30, 0}, 220, 3);
  // The garage: the rotating promo on the left, between the cash counters and the wing picker.
  if (SceneObject* garage = Screen(scene, "BikeSelect"))
    Promo(scene, garage, "SquarePromo", IASAdSize::Square, 0, {-520, -10, 0}, 170, 6);
  // The quit box: the rotating promo and the back-key screen's extra ones in a row above it.
  if (SceneObject* quit = Screen(scene, "Backscreen")) {
    const int count = manager->squareBackscreenAds + 1;
    const float side = 160, gap = 20;
    float x = -(count - 1) * (side + gap) * 0.5f;
    for (int offset = 0; offset < count; ++offset, x += side + gap)
      Promo(scene, quit, ("SquarePromo" + std::to_string(offset)).c_str(), IASAdSize::Square, offset, {x, 250, 0},
            static_cast<int>(side), 3);
  }
  return manager;
}

bool SetPromoServer(IAS_Manager& manager, const std::string& base) {
  bool secure = base.rfind("https://", 0) == 0;
  if (!secure && base.rfind("http://", 0) != 0) return false;
  std::string host = base.substr(secure ? 8 : 7);
  while (!host.empty() && host.back() == '/') host.pop_back();
  if (host.empty() || host.find_first_of("/?# ") != std::string::npos) return false;
  manager.promoServerHost = host;
  manager.siblingPromoServerHost = host;
  manager.useSecureProtocol = secure;
  return true;
}

}  // namespace content
