#pragma once
// FirebaseMessagingManager: push topics and the push token. Subscriptions wait for the service
// like every wrapper call; their outcome arrives on the main thread, raises the events below and
// keeps the topic's state in the key-value store. The token is never logged or reported.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/services/AnalyticsService.h"

class FirebaseMessagingManager : public engine::Behaviour {
  ENGINE_COMPONENT(FirebaseMessagingManager)

 public:
  static constexpr const char* kMainStateKey = "firebase_messaging_state_main";
  static constexpr const char* kTopicStatePrefix = "firebase_messaging_state_";
  static constexpr const char* kStartupTopic = "REMOTE_CONFIG";

  static inline engine::Event<> OnSubscribeActionComplete;
  static inline engine::Event<const std::string&> OnSubscribeActionFailed;
  static inline engine::Event<> OnUnsubscribeActionComplete;
  static inline engine::Event<const std::string&> OnUnsubscribeActionFailed;

  FirebaseMessagingManager() = default;

  /// The latest push token.
  const std::string& registrationToken() const { return m_registrationToken; }

  static void Subscribe(const std::string& topic);
  static void Unsubscribe(const std::string& topic);
  /// The stored flag is 1; a topic never stored counts as subscribed.
  static bool IsSubscribed(const std::string& topic);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class FirebaseManager;
  static void StartTopicTask(bool subscribe, const std::string& topic);
  static void OnTopicDone(bool subscribe, const std::string& topic, const engine::TaskOutcome& outcome);
  void OnInitialised();
  void OnTokenReceived(const std::string& token);
  void OnMessageReceived(const engine::PushMessage& message);

  // Runtime state
  std::string m_registrationToken;
};
