/*
 * Brings up the analytics service and replays the calls that were made before it was ready. Awake
 * claims the single instance, reads or creates the user id and adds the sibling components; Start
 * then asks the service to check its dependencies. The answer sets the ready flag on the service's
 * thread and queues the events for the main thread, after which the waiting calls are replayed one
 * frame later. The call queue is held by the runtime rather than the component, so calls can wait
 * before an instance exists.
 */
#include "game/framework/platform/FirebaseManager.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/formats/Guid.h"
#include "engine/formats/UnixTime.h"
#include "engine/services/ServiceHub.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/FirebaseMessagingManager.h"

namespace {

constexpr const char* kTag = "platform";

// The queue of early wrapper calls belongs to the run, so a new run starts with none.
class FirebaseCallQueue : public engine::RuntimeSystem {
 public:
  std::deque<FirebaseManager::QueuedFunction> queue;
  bool replaying = false;

  // Creates the queue on first use and gives null without a run. The local shared pointer ends
  // here, so the returned pointer relies on the runtime holding its own share.
  static FirebaseCallQueue* Of(engine::Runtime* runtime) {
    if (!runtime) return nullptr;
    if (auto* q = runtime->GetSystem<FirebaseCallQueue>()) return q;
    auto q = std::make_shared<FirebaseCallQueue>();
    runtime->AddSystem(q);
    return q.get();
  }
};

// Calls made with no run at all have nowhere to go.
std::deque<FirebaseManager::QueuedFunction>& Orphans() {
  static std::deque<FirebaseManager::QueuedFunction> orphans;
  // Emptied on each access, so functions left here by an earlier caller are discarded without
  // being run.
  orphans.clear();
  return orphans;
}

engine::MainThreadDispatcher* Dispatcher() {
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  return hub ? &hub->Dispatcher() : nullptr;
}

}  // namespace

FirebaseManager::FirebaseManager() : m_shared(std::make_shared<Shared>()) {}

// Copies the scene data but gives the copy its own flags and leaves its user id, first-session
// mark and installation id at their defaults. Sharing the flags would make the copy look ready as
// soon as the source was.
FirebaseManager::FirebaseManager(const FirebaseManager& other)
    : engine::Behaviour(other),
      debugMode(other.debugMode),
      iosAppStoreId(other.iosAppStoreId),
      uniqueGameIdentifier(other.uniqueGameIdentifier),
      m_shared(std::make_shared<Shared>()) {}

engine::AnalyticsService* FirebaseManager::app() {
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  return hub ? &hub->Analytics() : nullptr;
}

FirebaseAnalyticsManager* FirebaseManager::analyticsManager() const {
  return sceneObject()->GetComponent<FirebaseAnalyticsManager>();
}

FirebaseMessagingManager* FirebaseManager::messagingManager() const {
  return sceneObject()->GetComponent<FirebaseMessagingManager>();
}

bool FirebaseManager::IsInitialised() { return instance && instance->isInitialised(); }

std::deque<FirebaseManager::QueuedFunction>& FirebaseManager::functionQueue() {
  FirebaseCallQueue* q = FirebaseCallQueue::Of(engine::Runtime::CurrentOrNull());
  return q ? q->queue : Orphans();
}

void FirebaseManager::AddToInitialiseQueue(QueuedFunction function) {
  // An empty function is refused because calling it during the replay would throw.
  if (function) functionQueue().push_back(std::move(function));
}

void FirebaseManager::RunOrQueue(QueuedFunction send) {
  FirebaseCallQueue* q = FirebaseCallQueue::Of(engine::Runtime::CurrentOrNull());
  // With no run the call is dropped, neither sent nor stored.
  if (!q || !send) return;
  // While older calls wait (or are being replayed) a new one goes behind them.
  if (IsInitialised() && q->queue.empty() && !q->replaying) {
    send();
    return;
  }
  q->queue.push_back(std::move(send));
}

std::int64_t FirebaseManager::GetTimestamp() { return engine::UnixTimeSeconds64(); }

std::string FirebaseManager::GetPathFriendlyIdentifier() {
  if (!instance) return "";
  std::string id = instance->uniqueGameIdentifier;
  for (char& c : id)
    if (c == '.') c = '_';
  return id;
}

bool FirebaseManager::DebugMode() { return instance && instance->debugMode; }

// --- Start-up -----------------------------------------------------------------------------------

void FirebaseManager::Awake() {
  // A second instance stops here, with no user id and no siblings added, and Start ignores it too.
  if (instance) return;
  instance = this;
  ReadUserId();
  AddSiblings();
}

void FirebaseManager::ReadUserId() {
  engine::KeyValueStore& store = GameStore::Get();
  if (store.HasKey(kUserIdKey)) {
    m_persistantUserId = store.GetString(kUserIdKey);
    return;
  }
  // Reached only when the store holds no id, which is what makes this a first session. Storing the
  // id lets later reads take the branch above.
  m_persistantUserId = engine::Guid::NewRandom().ToString('D');
  store.SetString(kUserIdKey, m_persistantUserId);
  m_isFirstSession = true;
}

void FirebaseManager::AddSiblings() {
  engine::SceneObject* o = sceneObject();
  // Components already placed on the object are kept. This happens in Awake so that the siblings
  // are there before Start asks the service for its answer.
  if (!o->GetComponent<FirebaseAnalyticsManager>()) o->AddComponent<FirebaseAnalyticsManager>();
  if (!o->GetComponent<FirebaseMessagingManager>()) o->AddComponent<FirebaseMessagingManager>();
}

void FirebaseManager::Start() {
  if (instance.get() != this) return;
  engine::AnalyticsService* service = app();
  engine::MainThreadDispatcher* dispatcher = Dispatcher();
  if (!service || !dispatcher) {
    engine::Log::Error(kTag, "Failed to initialise firebase - no analytics service in this run");
    FinishStartup();
    return;
  }
  service->SetLogLevel(debugMode ? engine::ServiceLogLevel::Verbose : engine::ServiceLogLevel::Error);

  // The callback holds its own share of the flags, so they stay valid if this component is
  // destroyed before the service answers.
  std::shared_ptr<Shared> shared = m_shared;
  engine::Ref<FirebaseManager> self(this);
  auto error = service->CheckAndFixDependencies([shared, self, dispatcher](engine::DependencyStatus status) {
    // The service's thread: only the atomics here, the rest on the main thread.
    if (status != engine::DependencyStatus::Available) {
      engine::Log::Error(kTag, "Could not resolve all firebase dependencies: " +
                                   std::string(engine::DependencyStatusName(status)));
    } else {
      // Set before the events are queued, so their handlers already see IsInitialised() as true.
      shared->initialised.store(true);
    }
    // exchange returns the old value, so whichever comes first, this callback or FinishStartup,
    // raises the done event and the other does not.
    bool first = !shared->startupFinished.exchange(true);
    bool available = status == engine::DependencyStatus::Available;
    // On success the done event comes first, then the ready event, then this manager's own steps.
    // On failure only the done event can be raised, and waiting calls stay in the queue.
    dispatcher->Enqueue([first, available, self] {
      if (first) OnFirebaseInitialisationDone.Invoke();
      if (!available) return;
      OnFirebaseInitialised.Invoke();
      // After the siblings' handlers, so the user id and the start-up topic go out first.
      if (self) {
        self->OnInitialised();
        self->RequestInstanceId();
      }
    });
  });
  // An error returned here means the check itself was refused, so start-up is closed without
  // waiting for an answer.
  if (error) {
    engine::Log::Error(kTag, "Failed to initialise firebase - " + *error);
    FinishStartup();
  }
}

void FirebaseManager::FinishStartup() {
  if (m_shared->startupFinished.exchange(true)) return;
  // Goes through the dispatcher when there is one, so handlers do not run inside Start; otherwise
  // they are called directly.
  if (engine::MainThreadDispatcher* dispatcher = Dispatcher()) {
    dispatcher->Enqueue([] { OnFirebaseInitialisationDone.Invoke(); });
  } else {
    OnFirebaseInitialisationDone.Invoke();
  }
}

void FirebaseManager::RequestInstanceId() {
  engine::AnalyticsService* service = app();
  engine::MainThreadDispatcher* dispatcher = Dispatcher();
  if (!service || !dispatcher) return;
  if (!service->HasInstallations()) {
    engine::Log::Error(kTag, "Firebase installations instance was null! Failed to get instance id");
    return;
  }
  engine::Ref<FirebaseManager> self(this);
  auto error = service->GetInstallationId([self, dispatcher](const engine::TaskOutcome& outcome, const std::string& id) {
    // The outcome and id are copied because the references belong to the service's callback, while
    // this part runs later on the main thread. If the request failed, m_instanceId stays empty.
    dispatcher->Enqueue([self, outcome, id] {
      if (outcome.status != engine::TaskStatus::Completed) {
        engine::Log::Error(kTag, "Failed to get instance id, your device may not support firebase - " +
                                     outcome.errorMessage);
        return;
      }
      if (self) self->m_instanceId = id;
      engine::Log::Info(kTag, "Firebase initialised successfully! Instance id: " + id);
    });
  });
  if (error) engine::Log::Error(kTag, "Failed to get instance id, your device may not support firebase - " + *error);
}

void FirebaseManager::OnInitialised() {
  if (debugMode) engine::Log::Info(kTag, "Firebase initialised, invoking queued functions..");
  StartRoutine(ReplayQueue());
}

engine::Routine FirebaseManager::ReplayQueue() {
  // Waits one frame, then looks the queue up again because the run may have ended in the meantime.
  co_await engine::Wait::NextFrame();
  FirebaseCallQueue* q = FirebaseCallQueue::Of(engine::Runtime::CurrentOrNull());
  if (!q) co_return;
  // Calls made by a replayed call, or during the replay, join the end and run in this pass.
  struct Replaying {
    FirebaseCallQueue* q;
    explicit Replaying(FirebaseCallQueue* inQ) : q(inQ) { q->replaying = true; }
    // Clears the flag even if a queued call throws; left set, it would make RunOrQueue hold back
    // each later call.
    ~Replaying() { q->replaying = false; }
  } replaying(q);
  while (!q->queue.empty()) {
    // Each call is taken out before it runs, so it may add more at the end: with A and B waiting,
    // and A adding C, the order is A, B, C.
    QueuedFunction next = std::move(q->queue.front());
    q->queue.pop_front();
    next();
  }
}

void FirebaseManager::OnDestroy() {
  // Only the owner clears the pointer, so destroying a duplicate leaves the first instance in
  // place.
  if (instance.get() == this) instance = nullptr;
}
