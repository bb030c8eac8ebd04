/*
 * Connects the push service to game code. Awake hooks the initialisation event and the service's
 * token and message callbacks; topic changes pass through StartTopicTask, which starts the service
 * call, and OnTopicDone, which turns the result into events and a stored flag. The service's
 * callbacks do no work themselves: they copy their data into a closure and queue it for the main
 * thread.
 */
#include "game/framework/platform/FirebaseMessagingManager.h"

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/services/ServiceHub.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/FirebaseManager.h"

namespace {
constexpr const char* kTag = "platform";
}  // namespace

void FirebaseMessagingManager::Awake() {
  FirebaseManager::OnFirebaseInitialised.Add(this, &FirebaseMessagingManager::OnInitialised);
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (hub) {
    // Both arrive on the service's thread; the component is reached on the main thread only.
    engine::MainThreadDispatcher* dispatcher = &hub->Dispatcher();
    // The queued closure tests this reference when it runs, not when it is queued, because the
    // component's state may have changed in between.
    engine::Ref<FirebaseMessagingManager> self(this);
    hub->Analytics().SetTokenReceivedHandler([dispatcher, self](const std::string& token) {
      dispatcher->Enqueue([self, token] {
        if (self) self->OnTokenReceived(token);
      });
    });
    hub->Analytics().SetMessageReceivedHandler([dispatcher, self](const engine::PushMessage& message) {
      dispatcher->Enqueue([self, message] {
        if (self) self->OnMessageReceived(message);
      });
    });
  }
  engine::KeyValueStore& store = GameStore::Get();
  // Seeded only when absent, so a value from an earlier run survives. The key equals
  // kTopicStatePrefix plus "main", so a topic of that name shares it.
  if (!store.HasKey(kMainStateKey)) store.SetInt(kMainStateKey, 1);
}

// The event is static: a handler left behind would shadow a later component at the same address.
void FirebaseMessagingManager::OnDestroy() {
  // OnInitialised may already have removed the handler; this covers a component destroyed before
  // initialisation.
  FirebaseManager::OnFirebaseInitialised.Remove(this, &FirebaseMessagingManager::OnInitialised);
}

void FirebaseMessagingManager::OnInitialised() {
  // Unhooking first keeps a repeated event from subscribing to the startup topic again.
  FirebaseManager::OnFirebaseInitialised.Remove(this, &FirebaseMessagingManager::OnInitialised);
  StartTopicTask(true, kStartupTopic);
}

void FirebaseMessagingManager::OnTokenReceived(const std::string& token) {
  m_registrationToken = token;
  engine::Log::Info(kTag, "Received messaging token!");
}

void FirebaseMessagingManager::OnMessageReceived(const engine::PushMessage& message) {
  FirebaseAnalyticsManager::LogEvent("messaging_message", "error", message.from);
  engine::Log::Info(kTag, "Received message from " + message.from);
}

void FirebaseMessagingManager::Subscribe(const std::string& topic) {
  // The topic is captured by value because the closure may run after the caller's string is gone.
  FirebaseManager::RunOrQueue([topic] { StartTopicTask(true, topic); });
}

void FirebaseMessagingManager::Unsubscribe(const std::string& topic) {
  FirebaseManager::RunOrQueue([topic] { StartTopicTask(false, topic); });
}

bool FirebaseMessagingManager::IsSubscribed(const std::string& topic) {
  return GameStore::Get().GetInt(kTopicStatePrefix + topic, 1) == 1;
}

void FirebaseMessagingManager::StartTopicTask(bool subscribe, const std::string& topic) {
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  // Without a hub no task starts, so no outcome event follows either.
  if (!hub) return;
  engine::MainThreadDispatcher* dispatcher = &hub->Dispatcher();
  // Runs wherever the service reports, so it only forwards copies; OnTopicDone then touches the
  // store and the events on the main thread.
  auto done = [dispatcher, subscribe, topic](const engine::TaskOutcome& outcome) {
    dispatcher->Enqueue([subscribe, topic, outcome] { OnTopicDone(subscribe, topic, outcome); });
  };
  if (subscribe)
    hub->Analytics().SubscribeTopic(topic, done);
  else
    hub->Analytics().UnsubscribeTopic(topic, done);
}

void FirebaseMessagingManager::OnTopicDone(bool subscribe, const std::string& topic, const engine::TaskOutcome& outcome) {
  const std::string action = subscribe ? "Subscribe" : "Unsubscribe";
  // Both failure events have the same type, so one reference serves the two error branches.
  const auto& failed = subscribe ? OnSubscribeActionFailed : OnUnsubscribeActionFailed;
  switch (outcome.status) {
    case engine::TaskStatus::Completed:
      (subscribe ? OnSubscribeActionComplete : OnUnsubscribeActionComplete).Invoke();
      // Only completion writes the flag; a cancelled or faulted task leaves the earlier value.
      GameStore::Get().SetInt(kTopicStatePrefix + topic, subscribe ? 1 : 0);
      return;
    case engine::TaskStatus::Canceled:
      engine::Log::Error(kTag, action + " notifications cancelled!");
      failed.Invoke("Cancelled");
      return;
    case engine::TaskStatus::Faulted:
      engine::Log::Error(kTag, action + " notifications failed! Error: " + outcome.errorMessage);
      // Faults are also reported to analytics; cancellations are only logged.
      FirebaseAnalyticsManager::LogError(action + " - " + outcome.errorMessage);
      failed.Invoke("Failed with error: " + outcome.errorMessage);
      return;
  }
}
