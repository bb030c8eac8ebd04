#pragma once
// RatingHandler: the one-to-five-star rating prompt and the store links. A rating of four or
// five stars sends the player on to rate the game (the in-app review on Google Play, the store's
// rating page elsewhere); the same component opens the store's app page and the maker's page,
// with a popup naming what to search for when the store has no link. The rating screen's
// RateScreenActionHandler opens and closes the prompt; StarButton carries the choices.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/framework/MonoBase.h"

namespace engine {
class HttpClient;
class SceneObject;
class UISprite;
class UIRect;
}  // namespace engine

class RatingHandler : public MonoBase {
  ENGINE_COMPONENT(RatingHandler)

 public:
  static constexpr int kStarCount = 5;
  /// Key of the App Store's rating link, cached from its lookup service.
  static constexpr const char* kIosRateUrlKey = "ios_rate_url";
  /// Real seconds between two stars of the animation.
  static constexpr float kStarStep = 0.05f;
  /// Real seconds from the first choice to the skip and rate buttons fading in.
  static constexpr float kButtonsDelay = 0.2f;

  /// The last created.
  static engine::Ref<RatingHandler> self;

  // --- Scene data -------------------------------------------------------------------------------
  /// Lit and unlit star images, each with a TweenScale and a TweenAlpha.
  std::vector<engine::Ref<engine::UISprite>> onSprites, offSprites;
  /// Hidden until the first choice, then faded in by their TweenAlpha.
  engine::Ref<engine::UIRect> skipButton, rateButton;
  /// The rating screen, hidden when the prompt ends.
  engine::Ref<engine::SceneObject> ratingScreen;
  /// The maker's page on each store.
  std::string googlePlayDevUrl = "https://play.google.com/store/apps/developer?id=Zindle+Games";
  std::string appleDevUrl = "https://apps.apple.com/developer/zindle-games/id1700000000";
  std::string uptodownDevUrl = "https://zindle-games.en.uptodown.com/developer";
  std::string samsungDevUrl = "samsungapps://SellerDetail/zindlegames";
  /// The app's page on Uptodown.
  std::string uptodownAppUrl = "https://zindle.en.uptodown.com/android";
  // Store endpoints (settings).
  std::string googlePlayAppUrl = "https://play.google.com/store/apps/details";
  std::string amazonAppUrl = "amzn://apps/android";
  std::string samsungRatingUrl = "samsungapps://AppRating/";
  std::string appleAppUrl = "https://apps.apple.com/app/id";
  std::string appStoreLookupUrl = "https://itunes.apple.com/lookup";

  // --- Runtime state ----------------------------------------------------------------------------
  /// Stars lit now and before the last choice.
  std::vector<bool> states, lastStates;
  /// Star index 0 to 4; -1 for none.
  int currentRating = -1, lastRating = -1;
  /// A star or button was pressed since the screen opened.
  bool userHasMadeSelection = false;

  RatingHandler();
  RatingHandler(const RatingHandler& other);
  ~RatingHandler() override;

  /// Resets and opens the prompt: paused, every star out, the buttons hidden.
  void OnRateScreenEnable();
  /// Stops the prompt's delayed calls and sequences.
  void OnRateScreenDisable();
  /// A choice: 0 to 4 a star, -1 rate, -2 skip.
  void SetValue(int inValue, bool isUserAction);
  void SetStar0() { SetValue(0, true); }
  void SetStar1() { SetValue(1, true); }
  void SetStar2() { SetValue(2, true); }
  void SetStar3() { SetValue(3, true); }
  void SetStar4() { SetValue(4, true); }
  void Rate();
  void Skip();

  // Store links; static so the game manager reaches them with or without a prompt in the scene.
  /// The store's rating page for this app, or the search popup.
  static void OpenRateLinkURL();
  /// The store's page for this app, or the search popup.
  static void OpenAppStorePage();
  /// The maker's page on the active store; empty for a store without one.
  static std::string GetMoreGamesURL();
  static void OpenMoreGamesLink();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  /// The settings of the published handler, or the defaults without one.
  static const RatingHandler& Settings();
  static std::string BundleId();
  /// The rating (or, with `appPage`, the app) link of the active store; empty for none.
  static std::string StoreLink(bool appPage, bool& outStartLookup);
  static void OpenLinkOrSay(const std::string& url, const std::string& title, const std::string& body);
  static std::string SearchText(const std::string& what);

  void ResetStars();
  void Finish(bool inFavourable);
  engine::Routine ShowButtonsLater();
  engine::Routine AnimateStars();
  engine::Routine LeaveToRate();
  engine::Routine AppStoreLookup();
  void StartAppStoreLookup();

  std::unique_ptr<engine::HttpClient> m_http;
};
