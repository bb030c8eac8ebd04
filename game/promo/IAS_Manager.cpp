/*
 * Chooses a promo catalogue by app store, keeps its ads in advertData and hands their pictures to
 * widgets through static queries and events. The store event leads to ChooseCatalogue, which loads
 * the saved record and starts DownloadIASData; that merges the new catalogue, then RefreshBanners
 * moves each slot on and LoadImagesForSize brings in its images from disk or network. Ads refer to
 * pictures by their index in advertTextures, and both can be replaced while a routine waits, so
 * routines look ads up again by size and letter. storeSupportsIAS gates the queries and pings
 * until a catalogue has been chosen.
 */
#include "game/promo/IAS_Manager.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/formats/Base64.h"
#include "engine/formats/Png.h"
#include "engine/render/Texture2D.h"
#include "engine/services/ServiceHub.h"
#include "engine/storage/DataFolder.h"
#include "game/framework/platform/CrossPlatformManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/GameDataFolder.h"
#include "game/framework/platform/JarLoader.h"
#include "game/framework/save/GameStore.h"
#include "game/promo/IASCatalogue.h"
#include "game/promo/IASHttp.h"

using engine::Log;
namespace Wait = engine::Wait;

namespace {

constexpr const char* kTag = "promo";
constexpr std::size_t kMaxPingBytes = 64u << 10;


std::string Trim(std::string_view s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(a, b - a + 1));
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Cuts at the last dot, so "IAS_a.b.png" gives "IAS_a.b"; the names of animation frames are built
// on this stem.
std::string Stem(const std::string& fileName) {
  std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::string LetterText(char16_t letter) {
  return letter > 0 && letter < 128 ? std::string(1, static_cast<char>(letter)) : std::string("?");
}

}  // namespace

// --- Images ---------------------------------------------------------------------------------

namespace {

// A texture from PNG bytes, capped in size; null when the bytes are not such an image.
std::shared_ptr<engine::Texture2D> TextureFromPng(const std::vector<uint8_t>& bytes, std::string& error) {
  // This decode applies the pixel limit and supplies the error text; its pixels are not used, as
  // LoadImage below reads the same bytes again.
  auto decoded = engine::DecodePng(bytes, IAS_Manager::kMaxImagePixels);
  if (!decoded) {
    error = decoded.Error();
    return nullptr;
  }
  auto texture = std::make_shared<engine::Texture2D>(2, 2);
  texture->wrapMode = engine::TextureWrapMode::Clamp;
  if (!texture->LoadImage(bytes)) {
    error = "the image does not decode";
    return nullptr;
  }
  return texture;
}

}  // namespace

// --- Lifecycle ------------------------------------------------------------------------------

void IAS_Manager::Awake() {
  if (instance && instance.get() != this) {
    scene().Destroy(this);
    return;
  }
  instance = this;
  bundleId = engine::Application::identifier();
  appVersion = engine::Application::version();
  CrossPlatformManager::OnStoreInitializeFinished.Add(this, &IAS_Manager::OnStoreReady);
}

void IAS_Manager::OnDestroy() {
  CrossPlatformManager::OnStoreInitializeFinished.Remove(this, &IAS_Manager::OnStoreReady);
  if (instance.get() == this) instance = nullptr;
  m_http.reset();
}

void IAS_Manager::OnStoreReady() { Track(StartRoutine(StartAfterStoreReady())); }

engine::Routine IAS_Manager::StartAfterStoreReady() {
  co_await Wait::Frames(20);
  ChooseCatalogue();
}

void IAS_Manager::Update() {
  if (m_http) m_http->Drain();
  if (!storeSupportsIAS) return;
  // SaveIASData(false) sets the countdown; each Update takes one off and the step from 1 to 0
  // writes the record. A value of -1 means no save is waiting.
  if (framesUntilIASSave > 0 && --framesUntilIASSave == 0) SaveIASData(true);
}

// Saves once for each trip to the background. The flag also keeps a quit that follows a pause from
// saving again, and coming back clears it for the next pause.
void IAS_Manager::OnApplicationPause(bool paused) {
  if (!paused) {
    hasQuitForceSaveBeenCalled = false;
    return;
  }
  if (hasQuitForceSaveBeenCalled) return;
  // Before the feed has read its record there is nothing of this run to keep, and saving would
  // overwrite the cached record with an empty one.
  if (storeSupportsIAS) SaveIASData(true);
  hasQuitForceSaveBeenCalled = true;
}

void IAS_Manager::OnApplicationQuit() {
  if (hasQuitForceSaveBeenCalled) return;
  if (storeSupportsIAS) SaveIASData(true);
  hasQuitForceSaveBeenCalled = true;
}

IASHttp& IAS_Manager::Http() {
  if (!m_http) m_http = std::make_shared<IASHttp>();
  return *m_http;
}

void IAS_Manager::Track(engine::RoutineHandle handle) {
  // Finished routines are swept out on each call, so the list holds what ReDownloadIASData still
  // has to stop.
  std::erase_if(m_routines, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
  if (handle.IsRunning()) m_routines.push_back(std::move(handle));
}

void IAS_Manager::Diag(const std::string& line) const {
  if (advancedLogging) Log::Info(kTag, line);
}

void IAS_Manager::ReportError(const std::string& line) const {
  Log::Error(kTag, line);
  FirebaseAnalyticsManager::LogError(line);
}

engine::DataFolder* IAS_Manager::Folder() const { return GameDataFolder::Get(); }

bool IAS_Manager::IsBlacklisted(IASAdSize size) const {
  return std::find(blacklistedSlots.begin(), blacklistedSlots.end(), size) != blacklistedSlots.end();
}

bool IAS_Manager::InternetReachable() const {
  // m_server is set by ChooseCatalogue, so an empty one means no catalogue has been chosen or no
  // host is configured. With no service hub the network counts as reachable, and the request
  // itself then reports a failure.
  if (m_server.empty()) return false;
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  return !hub || hub->Network().IsReachable();
}

std::string IAS_Manager::ServerBase() const { return (useSecureProtocol ? "https://" : "http://") + m_server; }

std::string IAS_Manager::FetchUrl(const std::string& url) const {
  return useSecureProtocol ? ConvertToSecureProtocol(url) : url;
}

// --- Store choice ---------------------------------------------------------------------------

void IAS_Manager::ChooseCatalogue() {
  using Store = CrossPlatformManager::AppStore;
  bool tv = platform == Platform::TV;
  int number = 0;
  m_server = promoServerHost;
  switch (CrossPlatformManager::GetActiveStore()) {
    case Store::GooglePlay:
      // On Google Play the bundle id decides the host: ids with this prefix take catalogue 1, or 6
      // on a TV, from the main host, others take 4 or 8 from the sibling host. The TV platform
      // makes no difference on other stores.
      if (bundleId.find("com.tarvel.") != std::string::npos) {
        number = tv ? 6 : 1;
      } else {
        number = tv ? 8 : 4;
        m_server = siblingPromoServerHost;
      }
      break;
    case Store::AmazonAppStore: number = 2; break;
    case Store::UDP:
      switch (CrossPlatformManager::GetActiveUDPStore()) {
        case UDPStore::SAMSUNGGALAXYSTORE: number = 11; break;
        case UDPStore::ONESTORE: number = 12; break;
        case UDPStore::XIAOMI:
        case UDPStore::XIAOMISTORE:
        case UDPStore::XIAOMISTORECN: number = 13; break;
        case UDPStore::HUAWEI: number = 14; break;
        case UDPStore::QOOAPP: number = 15; break;
        case UDPStore::JIOGAMESSTORE:
        case UDPStore::JIO: number = 16; break;
        case UDPStore::UPTODOWN: number = 17; break;
        case UDPStore::LEGIONREALM: number = 18; break;
        case UDPStore::APPTUTTI: number = 19; break;
        case UDPStore::SHAREIT: number = 20; break;
        default: break;
      }
      break;
    default: break;
  }
  // 0 is left by a store without a case above. The flag goes off, so no record is loaded, saved or
  // shown.
  if (number == 0) {
    storeSupportsIAS = false;
    Log::Info(kTag, "IAS not supported on this app store!");
    return;
  }
  activeSlotId = number;
  activeJsonURL = ServerBase() + "/ad/" + std::to_string(number) + ".json";
  storeSupportsIAS = true;
  Log::Info(kTag, "IAS Init [" + std::to_string(internalScriptVersion) + "] " + bundleId + " (" + appVersion + ") (" +
                      activeJsonURL.substr(activeJsonURL.rfind('/') + 1) + ")");
  // The installed list has to be ready before the download routine, which passes it to the merge.
  // The result of LoadIASData tells that routine whether there is an earlier record to merge with.
  UpdateInstalledPackages();
  bool cached = LoadIASData();
  Track(StartRoutine(DownloadIASData(cached)));
}

// Rebuilds installedApps from comma-separated package names: "com.A, com.b," gives "com.a" and
// "com.b", and the blank part after the last comma is skipped. When a comma is last, start equals
// the list size, which the loop still accepts, and the missing next comma ends it.
void IAS_Manager::UpdateInstalledPackages() {
  installedApps.clear();
  std::string list = JarLoader::GetPackageList("com.tarvel.");
  if (list.size() < 3) list.clear();
  list += JarLoader::GetPackageList("com.wendlowgames.");
  int count = 0;
  if (Trim(list).empty()) {
    Diag("Filtered package list was empty!");
  } else {
    std::size_t start = 0;
    while (start <= list.size()) {
      std::size_t comma = list.find(',', start);
      std::string part = Trim(std::string_view(list).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      // Blank parts name no game.
      if (!part.empty()) {
        installedApps.push_back(Lower(part));
        ++count;
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (count == 0) Diag("No other installed packages found matching filter!");
  }
  engine::KeyValueStore& store = GameStore::Get();
  // The count is sent once: after the key is stored, later runs skip this even if the number of
  // games changes.
  if (!store.HasKey(kGamesLoggedKey)) {
    FirebaseAnalyticsManager::SetUserProperty("tarvel_games_installed", std::to_string(count));
    store.SetInt(kGamesLoggedKey, 1);
  }
}

bool IAS_Manager::IsPackageInstalled(const std::string& name) const {
  for (const std::string& app : installedApps)
    if (ContainsWholePackage(name, app)) return true;
  return false;
}

// --- Record ---------------------------------------------------------------------------------

std::string IAS_Manager::EncodeIASData() const {
  auto bytes = SerializeAdRecord(advertData);
  if (!bytes) {
    Log::Error(kTag, "IAS encode fail - " + bytes.Error());
    return {};
  }
  return engine::Base64Encode(bytes.Value());
}

// out is written only after both the Base64 and the record format have been read, so a caller
// keeps its own value on failure.
bool IAS_Manager::DecodeIASData(const std::string& text, AdJsonFileData& out) const {
  auto bytes = engine::Base64Decode(text);
  if (!bytes) {
    Log::Warning(kTag, "IAS data corrupt - it will be rebuilt | " + bytes.Error());
    return false;
  }
  auto record = DeserializeAdRecord(bytes.Value());
  if (!record) {
    Log::Warning(kTag, "IAS data format has changed - it will be rebuilt");
    return false;
  }
  out = record.TakeValue();
  return true;
}

AdJsonFileData IAS_Manager::DeepCopyAsJsonFileData(const AdJsonFileData& data) {
  AdJsonFileData copy = data;
  for (AdSlotData& slot : copy.slotInts)
    for (AdData& ad : slot.advert) {
      ad.imgUrl = ConvertToSecureProtocol(ad.imgUrl);
      ad.adUrl = ConvertToSecureProtocol(ad.adUrl);
    }
  return copy;
}

bool IAS_Manager::LoadIASData() {
  std::string text = GameStore::Get().GetString(kAdvertDataKey, "");
  AdJsonFileData record;
  if (text.empty() || !DecodeIASData(text, record)) {
    // A missing or unreadable record leaves an empty one, and false makes the download run without
    // a previous record, as on a first launch.
    advertData = {};
    return false;
  }
  // Images loaded in an earlier run are gone.
  for (AdSlotData& slot : record.slotInts)
    for (AdData& ad : slot.advert) {
      // isTextureFileCached keeps its saved value, so LoadImagesForSize tries the file on disk
      // before the network.
      ad.adTextureId = -1;
      ad.isTextureReady = false;
      ad.isDownloading = false;
    }
  advertData = std::move(record);
  return true;
}

void IAS_Manager::SaveIASData(bool forceSave) {
  // An unforced save only restarts the countdown, so a burst of changes leads to one write. A
  // forced save writes at once and cancels a waiting one.
  if (!forceSave) {
    framesUntilIASSave = kSaveCountdownFrames;
    return;
  }
  framesUntilIASSave = -1;
  std::string text = EncodeIASData();
  if (!text.empty()) GameStore::Get().SetString(kAdvertDataKey, text);
}

engine::Routine IAS_Manager::DownloadIASData(bool cachedDataLoaded) {
  // State that lives across the waits is kept at the top of the routine.
  std::optional<AdJsonFileData> previous;
  // The callback owns a share of the reply, so an answer that arrives after the routine was
  // stopped still has somewhere to be written.
  auto reply = std::make_shared<std::optional<engine::HttpResponse>>();
  std::string body;
  // Offline, the routine goes on with the record from LoadIASData: its slots are refreshed below
  // and images on disk can still be shown.
  if (!InternetReachable()) {
    Diag("IAS Done (Cached mode)");
  } else {
    // Set when the request starts, not when it succeeds, so RefreshBanners does not begin another
    // download after a failure.
    hasStartedIASDataDownloadThisSession = true;
    if (cachedDataLoaded) previous = DeepCopyAsJsonFileData(advertData);
    Http().Get(FetchUrl(activeJsonURL), kMaxCatalogueBytes, [reply](const engine::HttpResponse& r) { *reply = r; });
    // The wait holds a plain pointer: the routine keeps `reply` alive while it waits, and a
    // wait that owned a copy would be released with the frame twice over.
    co_await Wait::Until([answer = reply.get()] { return answer->has_value(); });
    const engine::HttpResponse response = std::move(**reply);
    // Each failure from here to the merge leaves advertData untouched and ends the routine before
    // OnIASDataReady, so this pass refreshes no slot.
    if (!response.ok) {
      ReportError("IAS JSON download error - " + response.error);
      co_return;
    }
    std::string body = response.text();
    if (body.find("There was an error") != std::string::npos) {
      ReportError("IAS JSON download error! Serverside system error!");
      co_return;
    }
    if (body.empty()) {
      ReportError("IAS JSON download error! Empty JSON!");
      co_return;
    }
    auto catalogue = ParseCatalogue(body);
    if (!catalogue) {
      if (catalogue.Error() == "no object") ReportError("IAS temp advert data null!");
      else if (catalogue.Error() == "no slots") ReportError("IAS temp advert data no slots!");
      else ReportError("IAS JSON data invalid - " + catalogue.Error());
      co_return;
    }
    CatalogueMergeSettings settings;
    settings.googlePlay = CrossPlatformManager::GetActiveStore() == CrossPlatformManager::AppStore::GooglePlay;
    settings.bundleId = bundleId;
    settings.installedApps = installedApps;
    settings.animatedSupport = enableAnimatedAdSupport;
    settings.firstLetter = static_cast<char16_t>(slotIdDecimalOffset);
    settings.secureLinks = useSecureProtocol;
    AdJsonFileData merged;
    CatalogueMergeResult result = MergeCatalogue(catalogue.Value(), previous ? &*previous : nullptr, settings, merged,
                                                 [this](const std::string& line, bool error) {
                                                   if (error) Log::Error(kTag, line);
                                                   else Diag(line);
                                                 });
    // A pass that stopped at a bad entry keeps the record as it was: no half-built record is
    // shown or saved.
    if (!result.complete) co_return;
    // This frees the old ads, so AdData pointers taken before this line are no longer valid.
    advertData = std::move(merged);
    if (result.anyNew) {
      Diag("First time launch, randomising IAS offset");
      RandomizeAdSlots();
    } else {
      Diag("Repeated launch, continuing from last IAS offset");
    }
    CleanupOldIASTextures();
    co_await Wait::NextFrame();
    Diag("IAS Done");
  }
  // The write is delayed, so the saved record includes the slot positions that RefreshBanners
  // changes just below.
  SaveIASData(false);
  OnIASDataReady.Invoke();
  // Slot numbers are taken to run from 1 without gaps: with slots 1, 2 and 4 the loop stops at 3
  // and 4 is not refreshed.
  for (int size = 1; DoesSlotIntExist(static_cast<IASAdSize>(size)); ++size)
    RefreshBanners(static_cast<IASAdSize>(size), false);
}

void IAS_Manager::ReDownloadIASData() {
  // The order matters: the record is saved first because LoadIASData reads it back, widgets drop
  // their pictures before the textures go, and the routines stop before the lists they work on are
  // cleared. Loading sets the texture ids to -1, so no ad points at an index of the emptied list.
  SaveIASData(true);
  OnIASForceReset.Invoke();
  for (const engine::RoutineHandle& h : m_routines) StopRoutine(h);
  m_routines.clear();
  StopRoutine(activeAnimatedTextureLoadRoutine);
  animatedTextureLoadQueue.clear();
  advertTextures.clear();
  adTextureInsertId = -1;
  bool cached = LoadIASData();
  Track(StartRoutine(DownloadIASData(cached)));
}

// --- Lookups --------------------------------------------------------------------------------

AdSlotData* IAS_Manager::GetAdSlotData(IASAdSize size, AdJsonFileData* custom) {
  // The pointer leads into the record itself, live or custom, so changes through it are kept, and
  // it is valid until that record is replaced.
  AdJsonFileData& data = custom ? *custom : advertData;
  for (AdSlotData& slot : data.slotInts)
    if (slot.slotInt == static_cast<int>(size)) return &slot;
  return nullptr;
}

AdData* IAS_Manager::GetAdDataByChar(IASAdSize size, char16_t letter, AdJsonFileData* custom) {
  AdSlotData* slot = GetAdSlotData(size, custom);
  if (!slot || letter == 0) return nullptr;
  for (AdData& ad : slot->advert)
    if (ad.slotChar == letter) return &ad;
  return nullptr;
}

int IAS_Manager::GetAdIndex(IASAdSize size, char16_t letter, AdJsonFileData* custom) {
  AdSlotData* slot = GetAdSlotData(size, custom);
  if (!slot) return -1;
  for (std::size_t i = 0; i < slot->advert.size(); ++i)
    if (slot->advert[i].slotChar == letter) return static_cast<int>(i);
  return -1;
}

int IAS_Manager::GetSlotIndex(IASAdSize size, AdJsonFileData* custom) {
  AdJsonFileData& data = custom ? *custom : advertData;
  for (std::size_t i = 0; i < data.slotInts.size(); ++i)
    if (data.slotInts[i].slotInt == static_cast<int>(size)) return static_cast<int>(i);
  return -1;
}

bool IAS_Manager::DoesSlotIntExist(IASAdSize size, AdJsonFileData* custom) { return GetSlotIndex(size, custom) >= 0; }

bool IAS_Manager::DoesSlotCharExist(IASAdSize size, char16_t letter, AdJsonFileData* custom) {
  return GetAdDataByChar(size, letter, custom) != nullptr;
}

// --- Rotation -------------------------------------------------------------------------------

void IAS_Manager::RefreshBanners(IASAdSize adSize, bool forceChangeActive, AdJsonFileData* customData) {
  // Works on the live instance. A slot missing from the record triggers a new download if none has
  // started in this session and the network is there; after that the refresh only logs.
  IAS_Manager* self = instance.get();
  if (!self || !self->storeSupportsIAS) return;
  if (self->DoesSlotIntExist(adSize, customData)) {
    self->Diag("Refreshing banners for adSize: " + std::to_string(static_cast<int>(adSize)) + " has custom data? " +
               (customData ? "YES" : "NO"));
    self->IncSlotChar(adSize, customData);
    // IncSlotChar has moved the position by now, so widgets that react to the event ask for the
    // new ad.
    if (forceChangeActive) OnForceChangeWanted.Invoke(adSize);
  } else if (!self->hasStartedIASDataDownloadThisSession && self->InternetReachable()) {
    Log::Info(kTag, "Internet reachable, retrying IAS data download..");
    self->ReDownloadIASData();
  } else {
    self->Diag("Refresh failed, blacklisted? Slot " + std::to_string(static_cast<int>(adSize)));
  }
}

void IAS_Manager::RefreshActiveAdSlots(AdJsonFileData* custom) {
  Diag("Refreshing active ad slots..");
  for (int size = 1; DoesSlotIntExist(static_cast<IASAdSize>(size), custom); ++size)
    RefreshBanners(static_cast<IASAdSize>(size), false, custom);
}

void IAS_Manager::IncSlotChar(IASAdSize size, AdJsonFileData* custom) {
  if (IsBlacklisted(size)) return;
  if (!custom) {
    if (AdSlotData* slot = GetAdSlotData(size)) {
      // GetSlotChar starts one past lastSlotId, so storing the index it finds moves the slot on:
      // at 1 with four usable ads it finds index 2, and the next query starts at 3. The letter
      // minus slotIdDecimalOffset is the index.
      slot->lastSlotId = GetSlotChar(size, 0) - slotIdDecimalOffset;
      slot->lastBackscreenId = GetSlotChar(size, 1) - slotIdDecimalOffset;
    }
  }
  Track(StartRoutine(LoadImagesForSize(size)));
}

char16_t IAS_Manager::GetSlotChar(IASAdSize size, int offset, AdJsonFileData* custom) {
  AdSlotData* slot = GetAdSlotData(size, custom);
  if (!slot) return 0;
  const long long n = static_cast<long long>(slot->advert.size());
  // An empty slot has no ad to name, and nothing to take a remainder by.
  if (n == 0) return 0;
  // Offset 0 looks from the ad after lastSlotId. Back-key offsets start at 1, so they count from
  // lastBackscreenId itself: at 1 with four usable ads the list is 1, 2, 3, 0 and offset 1 takes
  // 2.
  const long long s = offset != 0 ? slot->lastBackscreenId : static_cast<long long>(slot->lastSlotId) + 1;
  if (custom) {
    // A custom record is indexed without filters. The double remainder keeps a negative sum in
    // range: -1 with four ads gives 3.
    long long i = ((s + offset) % n + n) % n;
    return static_cast<char16_t>(slotIdDecimalOffset + i);
  }
  auto build = [&](bool allowInstalled) {
    std::vector<const AdData*> list;
    // Gathers usable ads in turn order. The loop includes n, so a start at 0 or above visits its
    // first index twice; the check below drops the repeat, and also a second ad for the same
    // package.
    for (long long i = 0; i <= n; ++i) {
      // When no ad was found, IncSlotChar stores 0 minus slotIdDecimalOffset; llabs keeps the
      // index from going negative in that case.
      long long index = std::llabs(s + i) % n;
      const AdData* ad = GetAdDataByChar(size, static_cast<char16_t>(slotIdDecimalOffset + index));
      if (!ad || ad->isSelf || !ad->isActive || (ad->isInstalled && !allowInstalled)) continue;
      bool seen = std::any_of(list.begin(), list.end(), [&](const AdData* other) {
        return other->slotChar == ad->slotChar || other->packageName == ad->packageName;
      });
      if (!seen) list.push_back(ad);
    }
    return list;
  };
  // How long the list must be for the whole screen, so all its offsets choose from the same list.
  // With squareBackscreenAds at 2, offsets 1 and 2 need three entries, since they read list[1] and
  // list[2].
  std::size_t need = 1;
  if (offset > 0) {
    if (size == IASAdSize::Square) need = static_cast<std::size_t>(std::max(0, squareBackscreenAds)) + 1;
    else if (size == IASAdSize::Tall) need = static_cast<std::size_t>(std::max(0, tallBackscreenAds)) + 1;
  }
  std::vector<const AdData*> list = build(false);
  // Installed games are let in only when the rest are too few, and then the list is built anew, so
  // they take their place in turn order instead of going to the end.
  if (list.size() < need) list = build(true);
  if (offset < 0 || static_cast<std::size_t>(offset) >= list.size()) return 0;
  return list[static_cast<std::size_t>(offset)]->slotChar;
}

void IAS_Manager::RandomizeAdSlots(AdJsonFileData* custom) {
  for (int size = 1; DoesSlotIntExist(static_cast<IASAdSize>(size)); ++size) {
    AdSlotData* slot = GetAdSlotData(static_cast<IASAdSize>(size), custom);
    if (!slot) continue;
    int count = static_cast<int>(slot->advert.size());
    // With fewer than two ads there is no range to pick from: start at the first.
    int r = count >= 2 ? engine::Random::Range(0, count - 1) : 0;
    slot->lastSlotId = r;
    // The back-key position starts one ad after the slot's own and wraps: with four ads, 3 gives
    // 0.
    slot->lastBackscreenId = r + 1 < count ? r + 1 : 0;
  }
}

int IAS_Manager::GetUniqueUsableAdCount(IASAdSize size) {
  AdSlotData* slot = GetAdSlotData(size);
  if (!slot) return 0;
  std::vector<std::string> packages;
  for (const AdData& ad : slot->advert)
    if (ad.isActive && !ad.isSelf && std::find(packages.begin(), packages.end(), ad.packageName) == packages.end())
      packages.push_back(ad.packageName);
  return static_cast<int>(packages.size());
}

int IAS_Manager::GetMaxAdOffset(IASAdSize size) const {
  if (size == IASAdSize::Tall) return tallBackscreenAds;
  if (size == IASAdSize::Square) return squareBackscreenAds;
  return 0;
}

// --- Image pass -----------------------------------------------------------------------------

void IAS_Manager::AddImage(AdData& ad, IASAdSize size, std::shared_ptr<engine::Texture2D> texture) {
  IASTextureData data;
  data.staticTexture = std::move(texture);
  // Appending keeps the indexes held by other ads valid. A reloaded image gets a new id, and its
  // old entry stays until ReDownloadIASData clears the list.
  advertTextures.push_back(std::move(data));
  adTextureInsertId = static_cast<int>(advertTextures.size()) - 1;
  ad.isDownloading = false;
  ad.isTextureReady = true;
  ad.adTextureId = adTextureInsertId;
  // Raised last because handlers query at once, and IsAdReady needs the ready flag and the id set
  // above.
  OnIASImageDownloaded.Invoke(size);
}

engine::Routine IAS_Manager::LoadImagesForSize(IASAdSize size) {
  co_await Wait::NextFrame();
  const int maxOffset = GetMaxAdOffset(size);
  {
    AdSlotData* slot = GetAdSlotData(size);
    Diag(std::string(IASAdSizeName(size)) + " slot will load " + std::to_string(maxOffset) + " extra ads - found " +
         std::to_string(slot ? slot->advert.size() : 0) + " total ads");
  }
  const std::string sizeName = std::to_string(static_cast<int>(size));
  // Kept at the top of the routine: its state lives across the waits below.
  char16_t letter = 0;
  AdData* ad = nullptr;
  std::shared_ptr<std::optional<engine::HttpResponse>> reply;
  engine::HttpResponse response;
  for (int k = 0; k <= maxOffset; ++k) {
    AdSlotData* slot = GetAdSlotData(size);
    if (!slot || k >= static_cast<int>(slot->advert.size())) break;
    letter = GetSlotChar(size, k);
    // The record may be replaced while this pass waits, so the ad is looked up again after each wait.
    ad = GetAdDataByChar(size, letter);
    Diag("Request to load " + sizeName + LetterText(letter));
    if (!ad) {
      Log::Error(kTag, "Failed to get ad data for char " + LetterText(letter));
      co_await Wait::NextFrame();
      continue;
    }
    // Nothing to fetch: the image in memory is as new as the catalogue's, or the ad is not to be
    // shown. The event is still raised, so a widget of this size that waits can set itself up.
    if ((ad->isTextureReady && ad->lastUpdated >= ad->newUpdateTime) || ad->isSelf || !ad->isActive) {
      Diag("Finished loading ad for " + ad->packageName);
      OnIASImageDownloaded.Invoke(size);
      co_await Wait::NextFrame();
      continue;
    }
    ad->isDownloading = true;
    ad->lastUpdated = ad->newUpdateTime;
    engine::DataFolder* folder = Folder();
    // Two tries: a file that is missing, unreadable or not a usable PNG clears
    // isTextureFileCached, and the second try then downloads the image. A download that fails is
    // not repeated. The lookup in the condition also ends the loop when the ad has left the
    // record.
    for (int attempt = 0; attempt < 2 && (ad = GetAdDataByChar(size, letter)); ++attempt) {
      const std::string file = "IAS_" + ad->fileName;
      if (ad->isTextureFileCached) {
        if (!folder || !folder->Exists(file)) {
          ad->isTextureFileCached = false;
          continue;
        }
        co_await Wait::NextFrame();
        if (!(ad = GetAdDataByChar(size, letter))) break;
        std::string error;
        auto bytes = folder->ReadBytes(file, error);
        if (!bytes) {
          Log::Error(kTag, "IAS Failed to load cached ad " + sizeName + LetterText(letter) + " - " + error +
                               " - Ad will be re-downloaded");
          ad->isTextureFileCached = false;
          continue;
        }
        auto texture = TextureFromPng(*bytes, error);
        if (!texture) {
          Log::Error(kTag, "IAS Failed to load cached ad " + sizeName + LetterText(letter) +
                               " from cache (Corrupted?) - Ad will be re-downloaded");
          ad->isTextureFileCached = false;
          continue;
        }
        AddImage(*ad, size, std::move(texture));
        co_await Wait::NextFrame();
        break;
      }
      reply = std::make_shared<std::optional<engine::HttpResponse>>();
      Http().Get(FetchUrl(ad->imgUrl), kMaxImageBytes, [reply](const engine::HttpResponse& r) { *reply = r; });
      // The wait holds a plain pointer: the routine keeps `reply` alive while it waits, and a
      // wait that owned a copy would be released with the frame twice over.
      co_await Wait::Until([answer = reply.get()] { return answer->has_value(); });
      if (!(ad = GetAdDataByChar(size, letter))) break;
      response = std::move(**reply);
      std::string error = response.error;
      auto texture = response.ok ? TextureFromPng(response.body, error) : nullptr;
      if (!texture) {
        Log::Error(kTag, "IAS image download error - " + error);
        ad->isDownloading = false;
        break;
      }
      {
        // Every image goes to the cache, whatever its sides: one that is marked cached must be
        // there to load in the next run. It is written before the widgets hear of the image, so
        // an animated one is on disk when they ask for its frames.
        std::string writeError = "no data folder";
        bool written = folder && folder->WriteBytes(file, response.body, writeError);
        if (written) {
          if (ad->hasAnimatedImage) DeleteAnimationFrames(Stem(file) + "_frame_*");
          ad->isTextureFileCached = true;
        }
        AddImage(*ad, size, std::move(texture));
        // The image is in memory and announced already; a failed write ends the whole pass, so
        // later offsets wait for another one and no save is requested here.
        if (!written) {
          Log::Error(kTag, "IAS failed to create cache file - " + writeError);
          co_return;
        }
      }
      co_await Wait::NextFrame();
      break;
    }
  }
  SaveIASData(false);
}

void IAS_Manager::CleanupOldIASTextures() {
  // Deletes promo files that no ad in the record names. An ad with fileName "a.png" keeps
  // "IAS_a.png", and names starting with "IAS_a_frame_" only while it is marked as animated.
  engine::DataFolder* folder = Folder();
  if (!folder) return;
  for (const std::string& name : folder->List("IAS_*")) {
    bool keep = false;
    for (const AdSlotData& slot : advertData.slotInts)
      for (const AdData& ad : slot.advert) {
        if (name.find("_frame") != std::string::npos) {
          if (ad.hasAnimatedImage && name.rfind(Stem("IAS_" + ad.fileName) + "_frame_", 0) == 0) keep = true;
        } else if (name == "IAS_" + ad.fileName) {
          keep = true;
        }
      }
    if (keep) continue;
    Diag("Deleting unused IAS file: " + folder->PathOf(name));
    folder->Delete(name);
  }
}

// --- Widget queries -------------------------------------------------------------------------

namespace {

// Null until a supported store is known, so the static queries give their empty answers: false,
// -1, empty text or null.
IAS_Manager* LiveManager() {
  IAS_Manager* m = IAS_Manager::instance.get();
  return m && m->storeSupportsIAS ? m : nullptr;
}

const AdData* Lookup(IASAdSize size, int offset, const AdData* adData) {
  // An ad passed in wins over size and offset, and is not checked against the record.
  if (adData) return adData;
  IAS_Manager* m = LiveManager();
  return m ? m->GetAdDataByChar(size, m->GetSlotChar(size, offset)) : nullptr;
}

}  // namespace

const IAS_Manager::IASTextureData* IAS_Manager::TextureData(int adTextureId) const {
  // Catches the id -1 of an ad without a picture. The pointer returned leads into a vector that
  // AddImage grows, so it must not be kept across frames.
  if (adTextureId < 0 || adTextureId >= static_cast<int>(advertTextures.size())) return nullptr;
  return &advertTextures[static_cast<std::size_t>(adTextureId)];
}

bool IAS_Manager::IsAdReady(IASAdSize size, int offset, const AdData* /*adData*/) {
  IAS_Manager* m = LiveManager();
  // The adData argument plays no part: readiness is judged by size and offset alone, for the ad
  // the slot shows now.
  const AdData* ad = Lookup(size, offset, nullptr);
  return m && ad && ad->isTextureReady && m->TextureData(ad->adTextureId) != nullptr;
}

const AdData* IAS_Manager::GetAdData(IASAdSize size, int offset) { return Lookup(size, offset, nullptr); }

int IAS_Manager::GetAdId(IASAdSize size, int offset, const AdData* adData) {
  const AdData* ad = LiveManager() ? Lookup(size, offset, adData) : nullptr;
  return ad ? ad->adUniqueId : -1;
}

int IAS_Manager::GetAdTextureId(IASAdSize size, int offset, const AdData* adData) {
  const AdData* ad = LiveManager() ? Lookup(size, offset, adData) : nullptr;
  return ad ? ad->adTextureId : -1;
}

std::string IAS_Manager::GetAdURL(IASAdSize size, int offset, const AdData* adData) {
  const AdData* ad = LiveManager() ? Lookup(size, offset, adData) : nullptr;
  return ad ? ad->adUrl : std::string();
}

std::string IAS_Manager::GetAdPackageName(IASAdSize size, int offset, const AdData* adData) {
  const AdData* ad = LiveManager() ? Lookup(size, offset, adData) : nullptr;
  return ad ? ad->packageName : std::string();
}

std::shared_ptr<engine::Texture2D> IAS_Manager::GetAdTexture(IASAdSize size, int offset, const AdData* adData) {
  IAS_Manager* m = LiveManager();
  const AdData* ad = m ? Lookup(size, offset, adData) : nullptr;
  const IASTextureData* data = ad ? m->TextureData(ad->adTextureId) : nullptr;
  return data ? data->staticTexture : nullptr;
}

const std::vector<IAS_Manager::IASTextureData::IASAnimatedFrameData>* IAS_Manager::GetAdTextureFrames(
    IASAdSize size, int offset, const AdData* adData) {
  IAS_Manager* m = LiveManager();
  const AdData* ad = m ? Lookup(size, offset, adData) : nullptr;
  const IASTextureData* data = ad ? m->TextureData(ad->adTextureId) : nullptr;
  return data ? &data->animatedTextureFrames : nullptr;
}

std::string IAS_Manager::GetAdFilename(IASAdSize size, int offset, const AdData* adData) {
  const AdData* ad = LiveManager() ? Lookup(size, offset, adData) : nullptr;
  return ad ? "IAS_" + ad->fileName : std::string();
}

bool IAS_Manager::IsAnimatedAdTexture(IASAdSize size, int offset, const AdData* adData) {
  IAS_Manager* m = LiveManager();
  const AdData* ad = m ? Lookup(size, offset, adData) : nullptr;
  return m && m->enableAnimatedAdSupport && ad && ad->hasAnimatedImage;
}

// --- Pings and links ------------------------------------------------------------------------

void IAS_Manager::OnImpression(int adId) {
  // Each ad id is logged once; it goes into the list before the ping is sent, so a failed ping is
  // left to RetryFailedPings and a later showing does not send it again.
  if (!storeSupportsIAS || adId < 0 || std::find(loggedImpressions.begin(), loggedImpressions.end(), adId) != loggedImpressions.end())
    return;
  loggedImpressions.push_back(adId);
  std::string url = ServerBase() + "/track/" + std::to_string(activeSlotId) + "/" + std::to_string(adId);
  Diag("Logging IAS impression to: " + url);
  PingURL(url);
}

void IAS_Manager::OnClick(int adId) {
  if (!storeSupportsIAS || adId < 0 || std::find(loggedClicks.begin(), loggedClicks.end(), adId) != loggedClicks.end())
    return;
  loggedClicks.push_back(adId);
  std::string url = ServerBase() + "/click/" + std::to_string(activeSlotId) + "/" + std::to_string(adId);
  Diag("Logging IAS click to: " + url);
  PingURL(url);
}

void IAS_Manager::PingURL(const std::string& url) {
  // Counted before the request starts and taken off on either outcome, since OpenURLAfterPings
  // waits for the number to reach 0.
  ++activePings;
  Http().Get(url, kMaxPingBytes, [this, url](const engine::HttpResponse& r) {
    --activePings;
    if (r.ok && r.status == 200) {
      Diag("Successfully pinged: " + url);
    } else {
      ++failedPingURLs[url];
      Diag("Ping failed, it will retry soon: " + url);
    }
  });
}

void IAS_Manager::RetryFailedPings() {
  // Sends one request for each failure counted. Only a success lowers the count: a URL at 3 with
  // two good replies stays at 1, and at 0 its entry is removed.
  for (const auto& [url, count] : failedPingURLs)
    for (int i = 0; i < count; ++i) {
      ++activePings;
      // The lambda needs its own copy of the URL: the erase below destroys the map key, and the
      // log line after it still uses the text.
      Http().Get(url, kMaxPingBytes, [this, url = url](const engine::HttpResponse& r) {
        --activePings;
        if (r.ok && r.status == 200) {
          auto it = failedPingURLs.find(url);
          if (it != failedPingURLs.end() && --it->second <= 0) failedPingURLs.erase(it);
          Diag("Successful response retrying URL ping - " + url);
        } else {
          Diag("Invalid response retrying URL ping - " + url + " response code: " + std::to_string(r.status));
        }
      });
    }
}

void IAS_Manager::OpenURL(const std::string& url) { Track(StartRoutine(OpenURLAfterPings(url))); }

// url is taken by value because the routine runs on after OpenURL has returned, when a reference
// could point at a string that is gone.
engine::Routine IAS_Manager::OpenURLAfterPings(std::string url) {
  co_await Wait::NextFrame();
  // Gives pings in flight, such as the click just logged, up to 2 real seconds to finish before
  // the link opens; after that it opens anyway.
  const double start = engine::Time::realtimeSinceStartupAsDouble();
  while (activePings > 0 && engine::Time::realtimeSinceStartupAsDouble() - start < 2.0) co_await Wait::NextFrame();
  // Links come from the catalogue: only web links are handed to the system.
  if (!IsHttpUrl(url)) {
    Log::Error(kTag, "IAS refused to open a link that is not http(s): " + url.substr(0, 80));
    co_return;
  }
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!hub || !hub->Urls().Open(url)) Log::Warning(kTag, "IAS could not open " + url.substr(0, 80));
}
