#pragma once
// MessagePopupManager: the one modal box. Declared with the member the framework calls.

#include <functional>
#include <string>

#include "game/framework/MonoBase.h"

class MessagePopupManager : public MonoBase {
  ENGINE_COMPONENT(MessagePopupManager)

 public:
  using CallbackFunction = std::function<void()>;

  static engine::Ref<MessagePopupManager> Instance;

  MessagePopupManager() = default;

  /// Confirm box with "Ok". Not built yet: does nothing (virtual for tests).
  virtual void ShowMessage(const std::string& /*Title*/, const std::string& /*Body*/) {}

 protected:
  void Awake() override {
    if (!Instance) Instance = this;
  }
};

inline engine::Ref<MessagePopupManager> MessagePopupManager::Instance;
