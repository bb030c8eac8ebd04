#pragma once
// The cross-promotion feed in the default scene: its manager and the promo pictures on the main
// menu, the garage and the back-key (quit) screen.

#include <string>

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine
class IAS_Manager;

namespace content {

/// Adds the manager to `object` and the promo widgets to the screens under "UI Root".
IAS_Manager* BuildPromo(engine::Scene& scene, engine::SceneObject* object);

/// Points the feed at another promo server: "http://host:port" (plain http, for a local server)
/// or "https://host". False, with nothing changed, for anything else.
bool SetPromoServer(IAS_Manager& manager, const std::string& base);

}  // namespace content
