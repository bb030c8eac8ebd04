#pragma once
// MessagePopupManager: the game's one modal message box: a title, a body and either a confirm
// button or a yes/no pair, each with an optional callback. A new box replaces an open one.
// While the box is up the banner ad is hidden as one overlay level, given back when it closes.

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
class UILabel;
}  // namespace engine

class MessagePopupManager : public MonoBase {
  ENGINE_COMPONENT(MessagePopupManager)

 public:
  using CallbackFunction = std::function<void()>;

  /// The first instance.
  static engine::Ref<MessagePopupManager> Instance;

  // Scene widgets
  engine::Ref<engine::SceneObject> Container;
  engine::Ref<engine::UILabel> TitleLabel;
  engine::Ref<engine::UILabel> BodyLabel;
  engine::Ref<engine::SceneObject> YesContainer;
  engine::Ref<engine::SceneObject> NoContainer;
  engine::Ref<engine::SceneObject> OkContainer;
  engine::Ref<engine::UILabel> YesLabel;
  engine::Ref<engine::UILabel> NoLabel;
  engine::Ref<engine::UILabel> OkLabel;

  // Runtime state
  CallbackFunction StoredYesFunction;
  CallbackFunction StoredNoFunction;

  MessagePopupManager() = default;

  /// Confirm box "Ok" without a callback. Virtual for tests.
  virtual void ShowMessage(const std::string& Title, const std::string& Body);
  void ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y);
  void ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y, const std::string& ConfirmString);
  /// Question box "Yes" / "No".
  void ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y, CallbackFunction N);
  void ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y, CallbackFunction N,
                   const std::string& YesString, const std::string& NoString);
  void ShowStandardMessage(const std::string& Title, const std::string& Body, CallbackFunction Y = {},
                           const std::string& ConfirmString = "Ok");
  void ShowQuestionMessage(const std::string& Title, const std::string& Body, CallbackFunction Y, CallbackFunction N,
                           const std::string& YesString = "Yes", const std::string& NoString = "No");

  /// The yes or confirm button: runs its callback, then closes the box.
  void OnYesClick();
  /// The no button: runs its callback, then closes the box.
  void OnNoClick();

  bool isOpen() const { return m_open; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Open(const std::string& Title, const std::string& Body, bool question);
  void Close();

  // Runtime state
  bool m_open = false;
  bool m_hidesBanner = false;  // this box holds one banner-overlay level
};

inline engine::Ref<MessagePopupManager> MessagePopupManager::Instance;
