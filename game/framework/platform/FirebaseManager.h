#pragma once
// FirebaseManager: starts the analytics, crash-log and push service, owns the persistent user id
// and holds the queue of wrapper calls made before the service is ready. Its two siblings,
// FirebaseAnalyticsManager and FirebaseMessagingManager, live on the same object.
//
// Threads: the service answers on a thread of its own. There only the ready flag is set (an
// atomic); the events, the installation id and the log lines it causes reach the main thread
// through the services' main-thread dispatcher. Everything else runs on the main thread.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class AnalyticsService;
class MainThreadDispatcher;
}  // namespace engine

class FirebaseAnalyticsManager;
class FirebaseMessagingManager;

class FirebaseManager : public engine::Behaviour {
  ENGINE_COMPONENT(FirebaseManager)

 public:
  using QueuedFunction = std::function<void()>;

  static constexpr const char* kUserIdKey = "firebase_user_id";

  /// The first instance.
  static engine::Ref<FirebaseManager> instance;
  /// Raised on the main thread when the service is ready.
  static inline engine::Event<> OnFirebaseInitialised;
  /// Raised once on the main thread when start-up has finished, successfully or not.
  static inline engine::Event<> OnFirebaseInitialisationDone;

  // Scene data
  /// Verbose service logging, the reserved-name check and extra log lines elsewhere.
  bool debugMode = false;
  /// The App Store id the rating links use.
  std::string iosAppStoreId;
  /// The game's universal package name.
  std::string uniqueGameIdentifier = "unique_game_id";

  FirebaseManager();
  FirebaseManager(const FirebaseManager& other);

  const std::string& persistantUserId() const { return m_persistantUserId; }
  /// The user id was created in this run.
  bool isFirstSession() const { return m_isFirstSession; }
  /// The service is ready (set from the service's thread).
  bool isInitialised() const { return m_shared->initialised.load(); }
  /// The service's installation id; empty until known.
  const std::string& instanceId() const { return m_instanceId; }
  /// The current run's service; null without one.
  static engine::AnalyticsService* app();
  FirebaseAnalyticsManager* analyticsManager() const;
  FirebaseMessagingManager* messagingManager() const;

  /// An instance exists and the service is ready.
  static bool IsInitialised();
  /// Wrapper calls wait here for the service, in call order. One queue per run.
  static std::deque<QueuedFunction>& functionQueue();
  static void AddToInitialiseQueue(QueuedFunction function);
  /// Runs `send` now when the service is ready and nothing is waiting before it; queues it
  /// otherwise, so calls keep their order across the replay.
  static void RunOrQueue(QueuedFunction send);
  /// Whole seconds since 1970-01-01 00:00 UTC.
  static std::int64_t GetTimestamp();
  /// uniqueGameIdentifier with every "." replaced by "_".
  static std::string GetPathFriendlyIdentifier();
  /// The debug switch of the instance; false without one.
  static bool DebugMode();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // What the service's thread may touch, kept alive by its callbacks.
  struct Shared {
    std::atomic<bool> initialised{false};
    std::atomic<bool> startupFinished{false};
  };

  void ReadUserId();
  void AddSiblings();
  void OnDependencies(int status);
  void FinishStartup();
  void RequestInstanceId();
  void OnInitialised();
  engine::Routine ReplayQueue();

  std::shared_ptr<Shared> m_shared;
  // Runtime state
  std::string m_persistantUserId;
  bool m_isFirstSession = false;
  std::string m_instanceId;
};

inline engine::Ref<FirebaseManager> FirebaseManager::instance;
