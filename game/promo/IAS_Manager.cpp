#include "game/promo/IAS_Manager.h"

engine::Ref<IAS_Manager> IAS_Manager::Instance;

void IAS_Manager::Awake() {
  if (!Instance) Instance = this;
}

// Not built yet: there are no promo widgets to refresh.
void IAS_Manager::RefreshBanners(IASAdSize /*size*/, bool /*forceChangeActive*/, const std::string& /*customData*/) {}

// Not built yet: the promo images have no file names.
std::string IAS_Manager::GetAdFilename(IASAdSize /*adSize*/, int /*adOffset*/) const { return {}; }
