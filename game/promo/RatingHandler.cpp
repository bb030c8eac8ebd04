/*
 * Runs the star prompt from opening to close, and turns the active store into a link to open.
 * SetValue updates the star lists and the two rating indices, AnimateStars plays the difference
 * between them, and Rate or Skip ends in Finish, which lifts the pause set on opening. A high
 * rating passes through LeaveToRate first. The link methods are static and read their settings
 * from the published handler, so they need its Awake to have run. On the Apple stores, a rating
 * link that is not cached yet starts AppStoreLookup, which stores the answer and opens the link
 * again.
 */
#include "game/promo/RatingHandler.h"

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/formats/UrlEscape.h"
#include "engine/net/HttpClient.h"
#include "engine/services/ServiceHub.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISprite.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/framework/platform/CrossPlatformManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/FirebaseManager.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/promo/androidReview.h"

engine::Ref<RatingHandler> RatingHandler::self;

namespace {

constexpr const char* kTag = "promo";
using Store = CrossPlatformManager::AppStore;

// A missing tween is skipped, so an image or button without one keeps its present look.
void PlayFromStart(engine::UITweener* tween, bool forward) {
  if (!tween) return;
  tween->Play(forward);
  tween->ResetToBeginning();
}

// A star image's two tweens, played together.
void PlayStarPart(engine::UISprite* sprite, bool forward) {
  if (!sprite) return;
  PlayFromStart(sprite->GetComponent<engine::TweenScale>(), forward);
  PlayFromStart(sprite->GetComponent<engine::TweenAlpha>(), forward);
}

// Sets at once the alpha and scale that the two tweens otherwise animate, so a reopened prompt
// shows nothing of the last one.
void ShowStarPart(engine::UISprite* sprite, bool shown) {
  if (!sprite) return;
  sprite->SetAlpha(shown ? 1.0f : 0.0f);
  float s = shown ? 1.0f : 0.0f;
  sprite->transform()->SetLocalScale({s, s, s});
}

void Beep() {
  if (SoundManager* sound = MonoBase::soundMan()) sound->PlaySound(SoundManager::SoundList::NotificationBeep);
}

void Popup(const std::string& title, const std::string& body) {
  if (MessagePopupManager* popup = MonoBase::popupMan()) popup->ShowMessage(title, body);
  else engine::Log::Warning(kTag, "RatingHandler: no popup for \"" + body + "\"");
}

// Joins with "?" or, when the base already has a query, with "&". Only the value is escaped; the
// key goes in as given.
std::string WithQuery(const std::string& base, const std::string& key, const std::string& value) {
  return base + (base.find('?') == std::string::npos ? "?" : "&") + key + "=" + engine::UrlEscape(value);
}

}  // namespace

RatingHandler::RatingHandler() = default;

// Clones share the settings, never the lookup client.
RatingHandler::RatingHandler(const RatingHandler& other)
    : MonoBase(other),
      onSprites(other.onSprites),
      offSprites(other.offSprites),
      skipButton(other.skipButton),
      rateButton(other.rateButton),
      ratingScreen(other.ratingScreen),
      googlePlayDevUrl(other.googlePlayDevUrl),
      appleDevUrl(other.appleDevUrl),
      uptodownDevUrl(other.uptodownDevUrl),
      samsungDevUrl(other.samsungDevUrl),
      uptodownAppUrl(other.uptodownAppUrl),
      googlePlayAppUrl(other.googlePlayAppUrl),
      amazonAppUrl(other.amazonAppUrl),
      samsungRatingUrl(other.samsungRatingUrl),
      appleAppUrl(other.appleAppUrl),
      appStoreLookupUrl(other.appStoreLookupUrl) {}

RatingHandler::~RatingHandler() = default;

// A later handler replaces an earlier one here, which is why OnDestroy clears the reference only
// while it still points to this object.
void RatingHandler::Awake() { self = this; }

void RatingHandler::OnDestroy() {
  if (self.get() == this) self = nullptr;
}

// --- The prompt ---------------------------------------------------------------------------------

void RatingHandler::OnRateScreenEnable() {
  // The lists must have their size before ResetStars, which clears only entries that exist. With
  // both indices at -1 the first choice always counts as upwards, since no star index lies below
  // -1.
  userHasMadeSelection = false;
  if (states.empty()) states.assign(kStarCount, false);
  if (lastStates.empty()) lastStates.assign(kStarCount, false);
  currentRating = lastRating = -1;
  ResetStars();
  for (engine::UIRect* button : {skipButton.get(), rateButton.get()})
    if (button) button->SetAlpha(0);
  // The star sequence and the button delay wait in real time, so they still run during this pause.
  // Finish ends it.
  if (GameManager* game = gm()) game->SetPausedState(true);
  Beep();
}

void RatingHandler::OnRateScreenDisable() {
  CancelInvoke();
  StopAllRoutines();
}

// The size checks let a scene supply fewer than five images in either list; ShowStarPart ignores
// the null passed for a missing one.
void RatingHandler::ResetStars() {
  for (int i = 0; i < kStarCount; ++i) {
    if (i < static_cast<int>(states.size())) states[i] = false;
    if (i < static_cast<int>(lastStates.size())) lastStates[i] = false;
    ShowStarPart(i < static_cast<int>(offSprites.size()) ? offSprites[i].get() : nullptr, true);
    ShowStarPart(i < static_cast<int>(onSprites.size()) ? onSprites[i].get() : nullptr, false);
  }
}

// Entry point for stars and buttons alike. Only the first user action starts the button fade;
// later ones leave the buttons alone, and a call with isUserAction false does not start it.
void RatingHandler::SetValue(int inValue, bool isUserAction) {
  if (isUserAction && !userHasMadeSelection) {
    userHasMadeSelection = true;
    StartRoutine(ShowButtonsLater());
  }
  if (inValue == -2) return Skip();
  if (inValue == -1) return Rate();
  // Rejected before any state changes, so currentRating stays within -1 to 4 and the rating
  // derived from it within 0 to 5.
  if (inValue < 0 || inValue >= kStarCount) {
    engine::Log::Warning(kTag, "RatingHandler: no star " + std::to_string(inValue));
    return;
  }
  // Covers a choice that arrives before OnRateScreenEnable has sized the list.
  if (states.size() < kStarCount) states.resize(kStarCount, false);
  // The old state has to be kept before the next lines overwrite it, because AnimateStars finds
  // the stars to play by comparing the two lists.
  lastStates = states;
  lastRating = currentRating;
  // Every star up to the chosen one is lit: inValue 2 gives true, true, true, false, false, which
  // is a rating of three.
  for (int k = 0; k < kStarCount; ++k) states[k] = k == 0 || inValue >= k;
  currentRating = inValue;
  StartRoutine(AnimateStars());
}

engine::Routine RatingHandler::ShowButtonsLater() {
  co_await engine::Wait::Realtime(kButtonsDelay);
  for (engine::UIRect* button : {skipButton.get(), rateButton.get()})
    if (button) PlayFromStart(button->GetComponent<engine::TweenAlpha>(), true);
}

// Plays only the stars that changed, one every kStarStep. Going from index 4 to 1 puts out stars
// 4, 3 and 2 in that order, over about 0.15 s; going from 0 to 3 lights 1, 2 and 3. Choosing the
// same star again plays nothing.
engine::Routine RatingHandler::AnimateStars() {
  // Copies: a later choice replaces the lists while this sequence still waits.
  const std::vector<bool> now = states, before = lastStates;
  // Taken before the first wait, like the copies above, since another choice may change both
  // indices during it.
  const bool downwards = currentRating < lastRating;
  for (int n = 0; n < kStarCount; ++n) {
    int i = downwards ? kStarCount - 1 - n : n;
    bool lit = now[i];
    // An unchanged star is passed over without a wait, so it leaves no gap in the sequence.
    if (lit == (i < static_cast<int>(before.size()) && before[i])) continue;
    PlayStarPart(i < static_cast<int>(onSprites.size()) ? onSprites[i].get() : nullptr, lit);
    // The unlit image runs the opposite way at the same time, so the two cross over.
    PlayStarPart(i < static_cast<int>(offSprites.size()) ? offSprites[i].get() : nullptr, !lit);
    co_await engine::Wait::Realtime(kStarStep);
  }
}

// Turns the index into a star count by adding one: index 3 is four stars and goes on to the store,
// index 2 is three stars and just closes the prompt. With no star chosen the count is 0, which
// closes it too.
void RatingHandler::Rate() {
  AnalyticsStore* record = settings();
  const char* label = record && record->numRatingsAskedFor != 0 ? "Second Rating" : "First Rating";
  FirebaseAnalyticsManager::LogEvent("Rating Popup", label, currentRating + 1);
  bool favourable = currentRating + 1 > 3;
  if (record) record->firstRatingFavourable = favourable;
  if (!favourable) return Finish(false);
  // The flags are set and the analytics record saved before the store opens, because the player
  // may leave the app from there and not come back to this run.
  if (GameManager* game = gm()) {
    game->hasPlayerLeftForRate = true;
    game->trackReturningRatePromptPlaySameSession = true;
  }
  if (record) record->trackReturningRatePromptPlay = true;
  if (SaveDataManager* save = SaveDataManager::Instance.get()) save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
  StartRoutine(LeaveToRate());
}

// Google Play gets the in-app review instead of a link. The other stores go through the game
// manager, or straight to OpenRateLinkURL without one. The prompt closes one frame after the
// request, without waiting for the player to finish rating.
engine::Routine RatingHandler::LeaveToRate() {
  if (CrossPlatformManager::GetActiveStore() == Store::GooglePlay) {
    if (androidReview* review = androidReview::instance.get()) review->showAppReview();
    else engine::Log::Warning(kTag, "RatingHandler: no in-app review component");
  } else if (GameManager* game = gm()) {
    game->OpenRateLink();
  } else {
    OpenRateLinkURL();
  }
  co_await engine::Wait::NextFrame();
  Finish(true);
}

// Leaves firstRatingFavourable untouched, unlike Rate: a skipped prompt says nothing about the
// player's opinion.
void RatingHandler::Skip() {
  AnalyticsStore* record = settings();
  const char* label = record && record->numRatingsAskedFor != 0 ? "Second Rating" : "First Rating";
  FirebaseAnalyticsManager::LogEvent("Rating Popup", label, "Skipped");
  Finish(false);
}

// Common end of Rate and Skip. Hiding the screen leads, through its RateScreenActionHandler, to
// OnRateScreenDisable, which stops a star sequence or button fade still waiting. The thanks popup
// comes last, after the pause is lifted and the screen is gone.
void RatingHandler::Finish(bool inFavourable) {
  Beep();
  // The nag manager counts the prompt before showing it, and closing counts it again.
  if (AnalyticsStore* record = settings()) ++record->numRatingsAskedFor;
  if (GameManager* game = gm()) game->SetPausedState(false);
  if (ratingScreen) ratingScreen->SetActive(false);
  if (inFavourable) Popup("", "Thanks for rating!");
}

// --- Store links --------------------------------------------------------------------------------

std::string RatingHandler::BundleId() { return engine::Application::identifier(); }

std::string RatingHandler::SearchText(const std::string& what) {
  return "Search " + what + " on the " + CrossPlatformManager::GetCleanStoreName(true);
}

// An empty result means there is no link, and the caller shows the search popup instead.
// outStartLookup is set only for a rating link on the Apple stores that is not cached yet; the app
// page is returned for the meantime.
std::string RatingHandler::StoreLink(bool appPage, bool& outStartLookup) {
  outStartLookup = false;
  const RatingHandler* s = self.get();
  if (!s) return "";
  switch (CrossPlatformManager::GetActiveStore()) {
    case Store::GooglePlay: return WithQuery(s->googlePlayAppUrl, "id", BundleId());
    case Store::AmazonAppStore: return WithQuery(s->amazonAppUrl, "p", BundleId());
    case Store::UDP:
      switch (CrossPlatformManager::GetActiveUDPStore()) {
        // Here the identifier is part of the path, not a query value, so the setting has to end
        // with its slash.
        case UDPStore::SAMSUNGGALAXYSTORE: return s->samsungRatingUrl + BundleId();
        case UDPStore::UPTODOWN: return s->uptodownAppUrl;
        default: return "";
      }
    case Store::MacAppStore:
    case Store::AppleAppStore: {
      engine::KeyValueStore& store = GameStore::Get();
      // The cached link serves ratings only; a request for the app page passes it by.
      if (!appPage && store.HasKey(kIosRateUrlKey)) return store.GetString(kIosRateUrlKey) + "&action=write-review";
      std::string appId = FirebaseManager::instance ? FirebaseManager::instance->iosAppStoreId : "";
      outStartLookup = !appPage;
      return s->appleAppUrl + appId;
    }
    default: return "";
  }
}

// The popup is for an empty link only. A link that the platform refuses is logged, without telling
// the player.
void RatingHandler::OpenLinkOrSay(const std::string& url, const std::string& title, const std::string& body) {
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!url.empty() && hub) {
    // The lookup's link comes from the network: only http(s) and store links are opened.
    if (!hub->Urls().Open(url)) engine::Log::Warning(kTag, "RatingHandler: link refused or not opened: " + url);
    return;
  }
  if (url.empty()) Popup(title, body);
}

void RatingHandler::OpenRateLinkURL() {
  if (!self) return engine::Log::Warning(kTag, "RatingHandler: none in the scene, no rating link");
  bool lookup = false;
  std::string url = StoreLink(false, lookup);
  OpenLinkOrSay(url, "Rate our game!",
                SearchText(engine::Application::productName()) +
                    " to leave a rating!\nYour ratings help us out a lot!");
  // Started after the app page has been requested, so the player need not wait for the network to
  // see something.
  if (lookup) self->StartAppStoreLookup();
}

void RatingHandler::OpenAppStorePage() {
  if (!self) return engine::Log::Warning(kTag, "RatingHandler: none in the scene, no app page");
  bool lookup = false;
  std::string url = StoreLink(true, lookup);
  // StoreLink asks for no lookup when the app page is wanted, so the flag is not read here.
  OpenLinkOrSay(url, "Visit our game page!", SearchText(engine::Application::productName()) + " to visit our game page!");
}

std::string RatingHandler::GetMoreGamesURL() {
  const RatingHandler* s = self.get();
  if (!s) return "";
  switch (CrossPlatformManager::GetActiveStore()) {
    case Store::GooglePlay: return s->googlePlayDevUrl;
    // WithQuery has already added the "?", so the second parameter is joined with "&".
    case Store::AmazonAppStore: return WithQuery(s->amazonAppUrl, "p", BundleId()) + "&showAll=1";
    case Store::UDP:
      switch (CrossPlatformManager::GetActiveUDPStore()) {
        case UDPStore::SAMSUNGGALAXYSTORE: return s->samsungDevUrl;
        case UDPStore::UPTODOWN: return s->uptodownDevUrl;
        default: return "";
      }
    case Store::MacAppStore:
    case Store::AppleAppStore: return s->appleDevUrl;
    default: return "";
  }
}

void RatingHandler::OpenMoreGamesLink() {
  if (!self) return engine::Log::Warning(kTag, "RatingHandler: none in the scene, no maker's page");
  OpenLinkOrSay(GetMoreGamesURL(), "Try more of our games!",
                SearchText(engine::Application::companyName()) + " to find more of our games!");
}

// --- App Store lookup ---------------------------------------------------------------------------

void RatingHandler::StartAppStoreLookup() { StartRoutine(AppStoreLookup()); }

// Asks the lookup service for this app's store link by bundle identifier. Each outcome opens
// something: a usable link leads to the rating page, anything else to the app page.
engine::Routine RatingHandler::AppStoreLookup() {
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!hub) {
    OpenAppStorePage();
    co_return;
  }
  // Created on the first lookup and kept for later ones.
  if (!m_http) m_http = std::make_unique<engine::HttpClient>(hub->Dispatcher());
  // Shared with the callback, which may still run after this routine has been stopped; its own
  // references keep both objects alive until then.
  auto done = std::make_shared<bool>(false);
  auto response = std::make_shared<engine::HttpResponse>();
  engine::HttpRequest request;
  request.url = WithQuery(appStoreLookupUrl, "bundleId", BundleId());
  // 1u << 20 is 1,048,576 bytes, or 1 MiB.
  request.maxBodyBytes = 1u << 20;
  m_http->Get(request, [done, response](const engine::HttpResponse& r) {
    *response = r;
    *done = true;
  });
  // Named: a predicate that owns something must not be a temporary of the co_await (Routine.h).
  auto answered = [done] { return *done; };
  co_await engine::Wait::Until(answered);

  std::string link;
  if (response->ok && !response->body.empty()) {
    // With exceptions turned off, malformed text gives a discarded value that is not an object, so
    // it ends in the app page like an empty answer.
    nlohmann::json json = nlohmann::json::parse(response->text(), nullptr, false);
    if (json.is_object()) {
      const auto count = json.find("resultCount");
      // Exactly one result is accepted, written as the number 1 or the text "1". A count of 0 or 2
      // leaves the link empty.
      bool one = count != json.end() && ((count->is_number_integer() && count->get<long long>() == 1) ||
                                         (count->is_string() && count->get<std::string>() == "1"));
      const auto results = json.find("results");
      if (one && results != json.end() && results->is_array() && !results->empty() && (*results)[0].is_object()) {
        const auto url = (*results)[0].find("trackViewUrl");
        if (url != (*results)[0].end() && url->is_string()) link = url->get<std::string>();
      }
    }
  }
  // A link from the network is kept only when it could be opened at all.
  if (!link.empty() && engine::IsOpenableUrl(link)) {
    // Must be stored before OpenRateLinkURL runs: StoreLink then finds the key and asks for no
    // further lookup, which would otherwise repeat this routine.
    GameStore::Get().SetString(kIosRateUrlKey, link);
    OpenRateLinkURL();
  } else {
    OpenAppStorePage();
  }
}
