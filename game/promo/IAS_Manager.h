#pragma once
// IAS_Manager: the cross-promotion manager. Declared with the member the framework calls; the
// promo widgets are not built yet (IAS_Manager.cpp).

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/promo/IASAdSize.h"

class IAS_Manager : public engine::Behaviour {
  ENGINE_COMPONENT(IAS_Manager)

 public:
  static engine::Ref<IAS_Manager> Instance;
  IAS_Manager() = default;

  /// Refreshes the promo widgets of one size. Not built yet: does nothing.
  static void RefreshBanners(IASAdSize size, bool forceChangeActive, const std::string& customData = {});

 protected:
  void Awake() override;
};
