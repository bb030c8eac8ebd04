#pragma once
// CrossPlatformManager: which app store this build targets and, for builds republished through
// the app-distribution portal, which partner store installed it (read from "udp.json" in the data
// folder). Reports the store to analytics and raises one finished event when store start-up is
// over, successful or not.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

/// The portal's partner stores, by upper-case name.
enum class UDPStore {
  UNKNOWN = 0, UDPSANDBOX, SAMSUNGGALAXYSTORE, QOOAPP, ONESTORE, APPTUTTI, HTC, XIAOMI, XIAOMISTORE, XIAOMISTORECN,
  HUAWEI, TPAY, UPTODOWN, LEGIONREALM, SHAREIT, JIOGAMESSTORE, JIO,
};

class CrossPlatformManager : public engine::Behaviour {
  ENGINE_COMPONENT(CrossPlatformManager)

 public:
  /// The store a build is made for (scene setting).
  enum class AndroidStore { GooglePlay = 0, AmazonAppStore = 1, UDP = 2, NotSpecified = 3 };
  /// The store the game runs under.
  enum class AppStore { NotSpecified = 0, GooglePlay, AmazonAppStore, UDP, MacAppStore, AppleAppStore, WinRT, fake };

  /// The contents of "udp.json".
  struct AppAttributes {
    std::string key;  // kept, never used or logged
    std::string udpStore;
    std::string udpClientId;
    std::string cloudProjectId;
  };

  static constexpr const char* kUdpFileName = "udp.json";
  /// The engine's folder for service files inside the data folder.
  static constexpr const char* kServiceFolder = "services";

  static engine::Ref<CrossPlatformManager> instance;
  static inline engine::Event<> OnStoreInitializeFinished;
  static inline engine::Event<> OnStoreInitializeSuccessful;
  static inline engine::Event<const std::string&> OnStoreInitializeFailed;

  // Scene data
  AndroidStore targetAndroidStore = AndroidStore::GooglePlay;
  /// The build's cloud project id; names the folder "udp.json" lies in.
  std::string buildCloudProjectId = "zindle";

  // Runtime state
  AppAttributes udpStoreInfo;

  CrossPlatformManager() = default;

  bool hasInitialized() const { return m_hasInitialized; }

  static AppStore GetActiveStore();
  static UDPStore GetActiveUDPStore();
  static std::string GetCleanStoreName(bool useGenericIfUnknown);
  static std::string GetUniversalPackageName();
  /// Member names as written ("GooglePlay", "XIAOMISTORE").
  static std::string StoreName(AppStore store);
  static std::string StoreName(UDPStore store);
  /// Reads "udp.json" again in a portal build.
  void CheckUDPStore();

  // The portal's store service answers here.
  void OnInitialized();
  void OnInitializeFailed(const std::string& error);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool IsPortalBuild() const { return targetAndroidStore == AndroidStore::UDP; }
  void FetchUDPStoreInfo();
  void LogSessionStore();
  void Finish();

  bool m_hasInitialized = false;
  bool m_finished = false;
};

inline engine::Ref<CrossPlatformManager> CrossPlatformManager::instance;
