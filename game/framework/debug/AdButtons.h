#pragma once
// AdButtons: developer test buttons for ads, promo widgets and the share sheet, bound to buttons
// of a developer screen. The ad tests are queued to run on the main thread in the next frame,
// as ad calls from a button handler must not run inside the widget kit's event.

#include <functional>

#include "engine/core/Behaviour.h"

class AdButtons : public engine::Behaviour {
  ENGINE_COMPONENT(AdButtons)

 public:
  static constexpr const char* kShareMessage = "Title of the share message!";
  static constexpr const char* kShareSubject = "This is the subject of the share message!";

  AdButtons() = default;

  void DoShowSmartBanner();
  void DoHideBanner();
  void DoDestroyBanner();
  void DoShowInterstitial();
  void DoShowReward();
  void DoShowMediationTestSuite();
  void DoRefreshSquareIAS();
  void DoRefreshTallIAS();
  void DoShareTest();

 private:
  static void NextFrame(std::function<void()> action);
};
