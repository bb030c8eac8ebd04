/*
 * Works out which app store the build belongs to, starts the store service and reports the
 * outcome. Awake claims the single instance and, in a portal build, loads udp.json, which names
 * the actual store. Start then asks the service to initialise, or goes straight to success when
 * the build is not a portal one. Both outcomes end in Finish, whose flag makes later answers do
 * nothing.
 */
#include "game/framework/platform/CrossPlatformManager.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/formats/Json.h"
#include "engine/services/ServiceHub.h"
#include "engine/storage/DataFolder.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/FirebaseManager.h"
#include "game/framework/platform/GameDataFolder.h"

namespace {

constexpr const char* kTag = "platform";

// Indexed by UDPStore value and searched by text in GetActiveUDPStore, which casts the position
// back, so the order must match the enumeration.
constexpr std::array<const char*, 17> kUdpStoreNames = {
    "UNKNOWN",  "UDPSANDBOX",    "SAMSUNGGALAXYSTORE", "QOOAPP",  "ONESTORE", "APPTUTTI",
    "HTC",      "XIAOMI",        "XIAOMISTORE",        "XIAOMISTORECN", "HUAWEI", "TPAY",
    "UPTODOWN", "LEGIONREALM",   "SHAREIT",            "JIOGAMESSTORE", "JIO"};

// Indexed by AppStore value in StoreName, so the order matters here too.
constexpr std::array<const char*, 8> kAppStoreNames = {"NotSpecified",  "GooglePlay",    "AmazonAppStore", "UDP",
                                                       "MacAppStore",   "AppleAppStore", "WinRT",          "fake"};

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for most negative values,
  // which a plain char may hold for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Lower-cased, then the first letter of each word upper-cased.
std::string TitleCase(const std::string& name) {
  std::string out;
  bool wordStart = true;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    out += static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
    wordStart = std::isspace(u) != 0;
  }
  return out;
}

}  // namespace

// --- Names --------------------------------------------------------------------------------------

std::string CrossPlatformManager::StoreName(AppStore store) {
  // A value past the end of the table gives the default name instead of reading outside it.
  auto i = static_cast<std::size_t>(store);
  return i < kAppStoreNames.size() ? kAppStoreNames[i] : "NotSpecified";
}

std::string CrossPlatformManager::StoreName(UDPStore store) {
  auto i = static_cast<std::size_t>(store);
  return i < kUdpStoreNames.size() ? kUdpStoreNames[i] : "UNKNOWN";
}

CrossPlatformManager::AppStore CrossPlatformManager::GetActiveStore() {
  AndroidStore target = instance ? instance->targetAndroidStore : AndroidStore::GooglePlay;
  switch (target) {
    case AndroidStore::UDP:
      return AppStore::UDP;
    case AndroidStore::AmazonAppStore:
      return AppStore::AmazonAppStore;
    default:
      return AppStore::GooglePlay;
  }
}

UDPStore CrossPlatformManager::GetActiveUDPStore() {
  if (!instance || instance->udpStoreInfo.udpStore.empty()) return UDPStore::UNKNOWN;
  // The table is in capitals, so the configured name may use either case: "Huawei" becomes
  // "HUAWEI" and matches at position 10.
  std::string wanted = Upper(instance->udpStoreInfo.udpStore);
  for (std::size_t i = 0; i < kUdpStoreNames.size(); ++i)
    if (wanted == kUdpStoreNames[i]) return static_cast<UDPStore>(i);
  return UDPStore::UNKNOWN;
}

std::string CrossPlatformManager::GetCleanStoreName(bool useGenericIfUnknown) {
  AppStore store = GetActiveStore();
  switch (store) {
    case AppStore::GooglePlay:
      return "Google Play Store";
    case AppStore::AmazonAppStore:
      return "Amazon App Store";
    case AppStore::MacAppStore:
      return "Mac App Store";
    case AppStore::AppleAppStore:
      return "Apple App Store";
    case AppStore::WinRT:
      return "Windows Store";
    // Only this case leaves the switch; the name then depends on the store that GetActiveUDPStore
    // finds.
    case AppStore::UDP:
      break;
    default:
      return useGenericIfUnknown ? "app store" : TitleCase(StoreName(store));
  }
  UDPStore udp = GetActiveUDPStore();
  switch (udp) {
    case UDPStore::UDPSANDBOX:
      return "UDP Sandbox";
    case UDPStore::SAMSUNGGALAXYSTORE:
      return "Galaxy Store";
    case UDPStore::QOOAPP:
      return "QooApp Game Store";
    case UDPStore::ONESTORE:
      return "OneStore";
    case UDPStore::APPTUTTI:
      return "APPTUTTi Store";
    case UDPStore::HTC:
      return "Viveport Store";
    case UDPStore::XIAOMI:
    case UDPStore::XIAOMISTORE:
    case UDPStore::XIAOMISTORECN:
      return "Mi GetApps Store";
    case UDPStore::HUAWEI:
      return "Huawei AppGallery Store";
    case UDPStore::TPAY:
      return "TPay Mobile Store";
    case UDPStore::UPTODOWN:
      return "Uptodown Store";
    case UDPStore::LEGIONREALM:
      return "Legion Realm Store";
    case UDPStore::JIOGAMESSTORE:
    case UDPStore::JIO:
      return "Jio Games Store";
    default:
      // An unknown store gives "app store" or, without the generic name, "Unknown".
      return useGenericIfUnknown ? "app store" : TitleCase(StoreName(udp));
  }
}

std::string CrossPlatformManager::GetUniversalPackageName() {
  return FirebaseManager::instance ? FirebaseManager::instance->uniqueGameIdentifier : "";
}

// --- udp.json -----------------------------------------------------------------------------------

void CrossPlatformManager::CheckUDPStore() {
  if (IsPortalBuild()) FetchUDPStoreInfo();
}

void CrossPlatformManager::FetchUDPStoreInfo() {
  engine::DataFolder* data = GameDataFolder::Get();
  // The project id becomes part of the path below, so it is checked before it is joined in.
  if (!data || !engine::DataFolder::IsSafeName(buildCloudProjectId)) {
    engine::Log::Error(kTag, std::string(kUdpFileName) +
                                 " has no folder in this run; the build must be rebuilt through the distribution portal");
    return;
  }
  engine::DataFolder folder(data->Root() + "/" + kServiceFolder + "/" + buildCloudProjectId + "/udp");
  std::string path = folder.PathOf(kUdpFileName);
  std::optional<std::string> text = folder.ReadText(kUdpFileName);
  // A missing file leaves udpStoreInfo as it was, whereas a malformed one resets it further down.
  if (!text) {
    engine::Log::Error(kTag, path + " does not exist; the build must be rebuilt through the distribution portal");
    return;
  }
  // The file holds the portal key: no error or debug line may carry its text.
  auto parsed = engine::ParseJson(*text);
  // Read into a local first, so a file that fails halfway does not leave udpStoreInfo half filled.
  AppAttributes read;
  bool ok = parsed.IsOk() && parsed.Value().is_object();
  if (ok) {
    engine::JsonReader reader(parsed.Value(), kUdpFileName);
    reader.Read("key", read.key).Read("udpStore", read.udpStore).Read("udpClientId", read.udpClientId);
    reader.Read("cloudProjectId", read.cloudProjectId);
    ok = reader.Ok();
  }
  if (!ok) {
    udpStoreInfo = {};
    engine::Log::Error(kTag, std::string(kUdpFileName) + " is malformed (not an object of text members); the store is unknown");
    return;
  }
  udpStoreInfo = read;
  engine::Log::Info(kTag, "udp.json loaded successfully");
  if (FirebaseManager::DebugMode()) {
    nlohmann::json shown = parsed.Value();
    // Masks the key in the copy before it is dumped; the check avoids adding a member that the
    // file does not have.
    if (shown.contains("key")) shown["key"] = "<hidden>";
    engine::Log::Info(kTag, "udp.json loaded with contents: " + shown.dump());
  }
}

// --- Start-up -----------------------------------------------------------------------------------

void CrossPlatformManager::Awake() {
  // The first instance keeps the role; a later one stays idle, as Start makes the same
  // distinction.
  if (instance) return;
  instance = this;
  if (IsPortalBuild()) FetchUDPStoreInfo();
}

void CrossPlatformManager::Start() {
  if (instance.get() != this) return;
  if (!IsPortalBuild()) {
    OnInitialized();
    return;
  }
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!hub) {
    OnInitializeFailed("no store service in this run");
    return;
  }
  // The answer may arrive after this component is gone, so the callbacks hold a Ref and test it
  // before use.
  engine::Ref<CrossPlatformManager> self(this);
  hub->Store().Initialize({[self] {
                             if (self) self->OnInitialized();
                           },
                           [self](const std::string& error) {
                             if (self) self->OnInitializeFailed(error);
                           }});
}

void CrossPlatformManager::OnInitialized() {
  if (m_finished) return;
  if (IsPortalBuild()) {
    engine::Log::Info(kTag, "Store Initialization Successful");
    // Read again before LogSessionStore, which takes the name from udpStoreInfo in a portal build.
    FetchUDPStoreInfo();
  }
  m_hasInitialized = true;
  LogSessionStore();
  OnStoreInitializeSuccessful.Invoke();
  Finish();
}

void CrossPlatformManager::OnInitializeFailed(const std::string& error) {
  if (m_finished) return;
  engine::Log::Error(kTag, "Store Initialization Failed - " + error);
  // The store's name comes from the file and not from the service, so it is loaded after a failure
  // too.
  if (IsPortalBuild()) FetchUDPStoreInfo();
  OnStoreInitializeFailed.Invoke(error);
  Finish();
}

void CrossPlatformManager::Finish() {
  // Set before the event, so a listener that triggers another outcome ends at the m_finished check
  // instead of raising the events again.
  m_finished = true;
  OnStoreInitializeFinished.Invoke();
}

void CrossPlatformManager::LogSessionStore() {
  // A portal build reports the store text as udp.json spells it, empty if none was loaded; other
  // builds report the table name, such as "GooglePlay".
  std::string name = IsPortalBuild() ? udpStoreInfo.udpStore : StoreName(GetActiveStore());
  FirebaseAnalyticsManager::LogEvent("app_store", "name", name);
  FirebaseAnalyticsManager::SetUserProperty("app_store", name);
}

void CrossPlatformManager::OnDestroy() {
  // A duplicate being destroyed must not clear the reference to the instance in charge.
  if (instance.get() == this) instance = nullptr;
}
