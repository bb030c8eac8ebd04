#pragma once
// FlightHandler: the flight model of a vehicle with a wing set. Declared with the members the
// camera, the garage and the vehicle's hub read; lift, thrust and attitude are not built yet
// (FlightHandler.cpp).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class FlightHandler : public MonoBase {
  ENGINE_COMPONENT(FlightHandler)

 public:
  /// The flight model enabled last: the active vehicle's.
  static engine::Ref<FlightHandler> Instance;
  /// The wing set chosen in the garage.
  static inline int selectedWing = 0;

  /// Set while the vehicle flies; nothing raises it yet.
  bool IsFlying = false;
  /// s since the wheels last touched ground; nothing counts it yet.
  float timeOffGround = 0;

  FlightHandler() = default;

 protected:
  void OnEnable() override;
};

inline engine::Ref<FlightHandler> FlightHandler::Instance;
