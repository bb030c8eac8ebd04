// The rating prompt and the testers' debug panel as a desktop player meets them: mouse events
// pushed on SDL's event queue, frames drawn offscreen and read back, and the screens read from
// the widget kit for captions that overlap, blank widgets and anything past the window's edge.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIRoot.h"
#include "game/framework/GameManager.h"
#include "game/framework/debug/DebugPanel.h"
#include "game/jobs/NagManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/promo/RatingHandler.h"
#include "tests/app/ScreenCheck.h"
#include "tests/app/ScreenShots.h"
#include "tests/engine/render/gl/PixelProbe.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += "\n  " + l;
  return text;
}

class EngagementScreens : public ::testing::Test {
 protected:
  void Open(int width, int height) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    run = std::make_unique<ScreenShotRun>(width, height, true);
    ASSERT_TRUE(run->ok()) << run->error();
    SeedAnsweredConsent(run->store());
    run->Start();
    ASSERT_TRUE(run->screens()->IsScreenTopmost(S::Menu));
  }
  void TearDown() override {
    run.reset();
    SDL_Quit();
  }

  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    Push(e);
  }
  // A click at window pixels (rows from the top).
  void ClickPixel(int x, int y) {
    PushMouse(SDL_MOUSEMOTION, x, y);
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    run->Frames(1);
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
    run->Frames(2);
  }
  // A click on the middle of a widget.
  void ClickOn(const char* path) {
    engine::Transform* t = run->uiRoot()->transform()->Find(path);
    ASSERT_TRUE(t) << path;
    engine::Vector2 at = run->uiRoot()->WorldToRoot(t->position());
    int x = 0, y = 0;
    run->WindowPoint(at.x, at.y, x, y);
    ClickPixel(x, y);
  }
  static constexpr const char* kGiftOk = "MessagePopup/Container/OkContainer";

  // The rating gift comes first, as a popup: its OK starts the short wait before the prompt.
  void AnswerTheGiftAndWait() {
    run->Frames(3);
    ClickOn(kGiftOk);
    run->Frames(static_cast<int>(NagManager::kRatingDelay * 60) + 10);
  }
  engine::SceneObject* Find(const char* path) {
    engine::Transform* t = run->uiRoot()->transform()->Find(path);
    return t ? t->sceneObject() : nullptr;
  }
  // The faults of the widgets under `mine` (an overlay): the screen beneath lies under its
  // shade, and the shade holds the pointer off that screen's controls.
  void ExpectReadable(const engine::RgbaImage& image, const std::string& mine, const std::string& what) {
    const std::string own = "UI Root/" + mine;
    std::vector<std::string> faults;
    for (const std::string& line : ScreenFaults(run->runtime, image)) {
      std::size_t path = line.find("UI Root/");
      if (path == std::string::npos || line.compare(path, own.size(), own) != 0) continue;
      std::size_t control = line.find("lies on the control \"");
      if (control != std::string::npos && line.compare(control + 21, own.size(), own) != 0) continue;
      std::size_t other = line.find(" overlaps ");
      if (other != std::string::npos && line.find(own, other) == std::string::npos) continue;
      faults.push_back(line);
    }
    EXPECT_TRUE(faults.empty()) << what << ":" << Join(faults);
  }

  std::unique_ptr<ScreenShotRun> run;
};

// Star k's middle in window pixels, and whether it shows lit there.
struct StarProbe {
  int x = 0, y = 0;
  bool Lit(const engine::RgbaImage& image) const {
    Rgb c = MeanAround(image, x, y, 2);
    return c.r - c.b > 100;
  }
};

// The prompt as the nag manager's gift opens it in play: it pauses the game, its stars answer
// the mouse, five stars then two put out stars 4, 3 and 2 in that order, and "Not now" closes it
// and resumes play.
TEST_F(EngagementScreens, RatingPromptInPlayAnswersTheMouse) {
  Open(1280, 720);
  ASSERT_TRUE(run->EnterMap(1));
  NagManager::self->ShowPreRatingDialog();
  AnswerTheGiftAndWait();
  ASSERT_TRUE(Find("RatingScreen")->activeInHierarchy());
  EXPECT_TRUE(run->game()->IsPaused);
  engine::RgbaImage image = run->Capture("rating_open");
  ExpectReadable(image, "RatingScreen", "rating prompt");

  StarProbe stars[RatingHandler::kStarCount];
  for (int k = 0; k < RatingHandler::kStarCount; ++k) {
    engine::Transform* t = Find(("RatingScreen/Star" + std::to_string(k)).c_str())->transform();
    engine::Vector2 at = run->uiRoot()->WorldToRoot(t->position());
    run->WindowPoint(at.x, at.y, stars[k].x, stars[k].y);
    EXPECT_FALSE(stars[k].Lit(image)) << "star " << k << " lit before a choice";
  }

  ClickOn("RatingScreen/Star4");
  run->Frames(40);
  image = run->Capture("rating_five");
  ExpectReadable(image, "RatingScreen", "five stars");
  for (int k = 0; k < RatingHandler::kStarCount; ++k) EXPECT_TRUE(stars[k].Lit(image)) << "star " << k;
  EXPECT_EQ(RatingHandler::self->currentRating, 4);

  ClickOn("RatingScreen/Star1");
  int wentOut[RatingHandler::kStarCount] = {-1, -1, -1, -1, -1};
  for (int frame = 0; frame < 24; ++frame) {
    image = run->Capture("rating_step");
    for (int k = 0; k < RatingHandler::kStarCount; ++k)
      if (wentOut[k] < 0 && !stars[k].Lit(image)) wentOut[k] = frame;
    run->Frames(1);
  }
  EXPECT_EQ(wentOut[0], -1);
  EXPECT_EQ(wentOut[1], -1);
  EXPECT_GE(wentOut[2], 0);
  EXPECT_LT(wentOut[4], wentOut[3]);
  EXPECT_LT(wentOut[3], wentOut[2]);
  image = run->Capture("rating_two");
  ExpectReadable(image, "RatingScreen", "two stars");
  EXPECT_EQ(RatingHandler::self->currentRating, 1);

  ClickOn("RatingScreen/SkipButton/Button");
  run->Frames(2);
  EXPECT_FALSE(Find("RatingScreen")->activeInHierarchy());
  EXPECT_FALSE(run->game()->IsPaused);
}

// The tap code entered with the mouse shows the debug button in the window's corner; it opens
// the panel, whose buttons all lie inside the window and answer the mouse: "Rate Screen" opens
// the rating prompt and closes the panel.
TEST_F(EngagementScreens, DebugPanelOpensAfterTheCode) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{800, 600}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Open(w, h);
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    for (char digit : std::string(DebugPanel::kAccessCode)) {
      bool left = digit == '1' || digit == '3', upper = digit == '1' || digit == '2';
      ClickPixel(left ? w / 4 : 3 * w / 4, upper ? h / 4 : 3 * h / 4);
    }
    EXPECT_FALSE(DebugPanel::self->subPanel->activeSelf()) << "a tap of the code opened the panel";
    ExpectReadable(run->Capture("debug_button_" + size), "DebugPanel", "debug button");
    run->Frames(60);  // the button holds for a second after its last change
    ClickOn("DebugPanel/DebugButton");
    ASSERT_TRUE(DebugPanel::self->subPanel->activeSelf());
    ExpectReadable(run->Capture("debug_panel_" + size), "DebugPanel", "debug panel");

    ClickOn("DebugPanel/SubPanel/Command2");
    EXPECT_FALSE(DebugPanel::self->subPanel->activeSelf());
    AnswerTheGiftAndWait();
    EXPECT_TRUE(Find("RatingScreen")->activeInHierarchy()) << "Rate Screen opened no prompt";
    ExpectReadable(run->Capture("rating_from_panel_" + size), "RatingScreen", "rating prompt");
    TearDown();
  }
}

}  // namespace
}  // namespace zindle::test
