// The screens as a desktop player works them: mouse and keys pushed on SDL's event queue reach
// the start scene the way the program routes them, and the frames are drawn offscreen to see
// what the player sees. The quit box holds the player until answered, the sensitivity knob is
// where the bar's value is, buttons answer the mouse, and the HUD shows one mode whichever way
// play is reached.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UIWidget.h"
#include "engine/ui/UIRoot.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "tests/app/ScreenShots.h"
#include "tests/engine/render/gl/PixelProbe.h"

namespace zindle::test {
namespace {

using S = ScreenManager::ScreenType;

// Menu buttons and pause-screen widgets, in virtual-screen units (1280 x 720 around the centre).
constexpr float kFirstButtonY = 120, kSecondButtonY = 30, kThirdButtonY = -60;
constexpr float kBarY = -250;

class DesktopScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    run = std::make_unique<ScreenShotRun>(1280, 720, true);
    ASSERT_TRUE(run->ok()) << run->error();
  }
  void TearDown() override {
    run.reset();
    SDL_Quit();
  }

  // A returning player: the game opens on its menu.
  void StartOnTheMenu() {
    SeedAnsweredConsent(run->store());
    run->Start();
    ASSERT_TRUE(screens().IsScreenTopmost(S::Menu));
  }

  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  SDL_Event Mouse(Uint32 type, float vx, float vy) {
    SDL_Event e{};
    e.type = type;
    int x = 0, y = 0;
    run->WindowPoint(vx, vy, x, y);
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  void MoveTo(float vx, float vy) {
    Push(Mouse(SDL_MOUSEMOTION, vx, vy));
    run->Frames(1);
  }
  void Click(float vx, float vy) {
    Push(Mouse(SDL_MOUSEMOTION, vx, vy));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, vx, vy));
    run->Frames(1);
    Push(Mouse(SDL_MOUSEBUTTONUP, vx, vy));
    run->Frames(2);
  }
  // Clicks the middle of the first widget of that name under the UI root.
  void ClickOn(const char* name) {
    engine::Transform* t = run->uiRoot()->transform()->Find(name);
    if (!t)
      for (engine::UIWidget* w : run->uiRoot()->sceneObject()->GetComponentsInChildren<engine::UIWidget>())
        if (w->sceneObject()->name() == name) t = w->transform();
    ASSERT_TRUE(t) << name;
    const engine::Vector2 at = run->uiRoot()->WorldToRoot(t->position());
    Click(at.x, at.y);
  }
  // A key held for a frame, as a player's tap is.
  void Tap(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    Push(e);
    run->Frames(1);
    e.type = SDL_KEYUP;
    Push(e);
    run->Frames(2);
  }
  void WaitForIngame() {
    for (int i = 0; i < 600 && !screens().IsIngame(); ++i) run->Frames(1);
    for (int i = 0; i < 600 && LevelEntryAdShowing(run->runtime); ++i) run->Frames(1);
    run->Frames(2);
  }

  ScreenManager& screens() { return *run->screens(); }
  GameManager& game() { return *run->game(); }
  engine::SceneObject* Find(const char* path) {
    engine::Transform* t = run->uiRoot()->transform()->Find(path);
    return t ? t->sceneObject() : nullptr;
  }
  engine::UIScrollBar* Bar() { return Find("Pause/SensitivityBar")->GetComponent<engine::UIScrollBar>(); }
  Rgb PixelAt(const engine::RgbaImage& image, float vx, float vy) {
    int x = 0, y = 0;
    run->WindowPoint(vx, vy, x, y);
    return MeanAround(image, x, y, 2);
  }

  std::unique_ptr<ScreenShotRun> run;
};

// Escape over the menu and over the pause screen opens the quit box; until it is answered,
// nothing beneath it answers the mouse: not the menu's map button, not the pause screen's
// buttons or its sensitivity bar.
TEST_F(DesktopScreens, TheQuitBoxHoldsThePlayerUntilAnswered) {
  StartOnTheMenu();
  Tap(SDLK_ESCAPE);
  ASSERT_TRUE(screens().IsScreenTopmost(S::Backscreen)) << "Escape on the menu";
  run->Capture("quit_box_over_menu");
  Click(0, kFirstButtonY);  // the City button, under the box
  EXPECT_TRUE(screens().IsScreenTopmost(S::Backscreen)) << "the map button beneath answered";
  EXPECT_FALSE(screens().IsScreenActive(S::Loading));
  Click(-150, -60);  // the box's Resume
  EXPECT_TRUE(screens().IsScreenTopmost(S::Menu));
  EXPECT_FALSE(screens().IsScreenActive(S::Backscreen));

  Click(0, kFirstButtonY);
  WaitForIngame();
  ASSERT_TRUE(screens().IsIngame());
  Tap(SDLK_ESCAPE);
  ASSERT_TRUE(screens().IsScreenTopmost(S::Pause)) << "Escape in play pauses";
  Tap(SDLK_ESCAPE);
  ASSERT_TRUE(screens().IsScreenTopmost(S::Backscreen)) << "Escape on the pause screen";
  run->Capture("quit_box_over_pause");
  const float value = Bar()->value();
  const bool rightHanded = game().IsRightHandedMode;
  Click(-200, kBarY);           // the sensitivity bar
  Click(0, kSecondButtonY);     // Main Menu
  Click(0, kThirdButtonY);      // the handed-mode switch
  EXPECT_FLOAT_EQ(Bar()->value(), value) << "the bar beneath moved";
  EXPECT_EQ(game().IsRightHandedMode, rightHanded) << "the handed-mode button beneath answered";
  EXPECT_TRUE(screens().IsScreenTopmost(S::Backscreen));
  EXPECT_TRUE(game().IsPaused);

  Click(-150, -60);  // Resume: back to the pause screen, whose widgets answer again
  ASSERT_TRUE(screens().IsScreenTopmost(S::Pause));
  Click(-200, kBarY);
  EXPECT_LT(Bar()->value(), value) << "the bar, answered";
}

// Clicked or dragged anywhere along the pause screen's bar, the knob is drawn where the value
// puts it, at the ends as in the middle.
TEST_F(DesktopScreens, TheSensitivityKnobShowsWhereverTheBarIsClicked) {
  StartOnTheMenu();
  Click(0, kFirstButtonY);
  WaitForIngame();
  Tap(SDLK_ESCAPE);
  ASSERT_TRUE(screens().IsScreenTopmost(S::Pause));
  engine::UIWidget* bar = Find("Pause/SensitivityBar")->GetComponent<engine::UIWidget>();
  const float half = bar->width() * 0.5f;
  // The knob stands out from the track: compared with the track well away from it.
  auto expectKnobAt = [&](const engine::RgbaImage& image, float x, const char* how) {
    const Rgb knob = PixelAt(image, x, kBarY);
    const Rgb track = PixelAt(image, x < 0 ? x + 160 : x - 160, kBarY);
    const int difference = std::abs(knob.r - track.r) + std::abs(knob.g - track.g) + std::abs(knob.b - track.b);
    EXPECT_GT(difference, 90) << how << " at " << x << ": no knob to see, " << knob.r << "," << knob.g << "," << knob.b
                              << " on a track of " << track.r << "," << track.g << "," << track.b;
  };
  for (float x : {-half + 30, -120.0f, 0.0f, 160.0f, half - 30}) {
    Click(x, kBarY);
    expectKnobAt(run->Capture("sensitivity_knob"), x, "clicked");
  }
  // Dragged from one end to the other, it follows.
  Push(Mouse(SDL_MOUSEMOTION, -half + 30, kBarY));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, -half + 30, kBarY));
  run->Frames(1);
  for (float x = -half + 30; x <= half - 30; x += 60) {
    Push(Mouse(SDL_MOUSEMOTION, x, kBarY));
    run->Frames(1);
  }
  Push(Mouse(SDL_MOUSEMOTION, half - 30, kBarY));
  run->Frames(1);
  expectKnobAt(run->Capture("sensitivity_knob_dragged"), half - 30, "dragged");
  Push(Mouse(SDL_MOUSEBUTTONUP, half - 30, kBarY));
  run->Frames(1);
  EXPECT_GT(Bar()->value(), 0.9f);
}

// Under the mouse a button is drawn lighter, held down darker, and as before once the mouse
// has gone.
TEST_F(DesktopScreens, ButtonsAnswerTheMouseBeforeTheyAreClicked) {
  StartOnTheMenu();
  // A point on the City button's face, clear of its caption.
  const float fx = -105, fy = kFirstButtonY;
  MoveTo(400, -300);
  const Rgb idle = PixelAt(run->Capture("button_idle"), fx, fy);
  MoveTo(0, kFirstButtonY);
  const Rgb hovered = PixelAt(run->Capture("button_hovered"), fx, fy);
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 0, kFirstButtonY));
  run->Frames(1);
  const Rgb held = PixelAt(run->Capture("button_held"), fx, fy);
  // Dragged off before release, so the press does not start the map.
  MoveTo(400, -300);
  Push(Mouse(SDL_MOUSEBUTTONUP, 400, -300));
  run->Frames(2);
  const Rgb after = PixelAt(run->Capture("button_after"), fx, fy);
  auto sum = [](Rgb c) { return c.r + c.g + c.b; };
  EXPECT_GT(sum(hovered), sum(idle) + 30) << "hovered " << hovered.r << "," << hovered.g << "," << hovered.b;
  EXPECT_LT(sum(held), sum(idle) - 30) << "held " << held.r << "," << held.g << "," << held.b;
  EXPECT_TRUE(Near(after, idle, 3)) << "after " << after.r << "," << after.g << "," << after.b;
  EXPECT_TRUE(screens().IsScreenTopmost(S::Menu));
}

// Play reached through the menu's control choice shows the HUD of one mode, the one play
// reached through a map button shows: never the vehicle's buttons and the walking player's at
// once.
TEST_F(DesktopScreens, PlayShowsOneHudModeWhicheverWayItIsReached) {
  StartOnTheMenu();
  engine::SceneObject* vehicleHud = Find("Ingame/VehicleHUD");
  engine::SceneObject* walkingHud = Find("Ingame/WalkingHUD");
  ASSERT_TRUE(vehicleHud && walkingHud);
  auto expectOneMode = [&](const char* path) {
    ASSERT_TRUE(screens().IsIngame()) << path;
    EXPECT_NE(vehicleHud->activeInHierarchy(), walkingHud->activeInHierarchy()) << path << ": both modes or none";
    EXPECT_TRUE(vehicleHud->activeInHierarchy()) << path << ": not the mode level entry shows";
  };

  Click(0, kThirdButtonY);  // Controls
  ASSERT_TRUE(screens().IsScreenTopmost(S::ControlSelectAdvanced));
  Click(0, kFirstButtonY);  // Joystick
  expectOneMode("menu, controls, joystick");

  ClickOn("PauseButton");  // the HUD's, wherever the banner band has put the top row
  ASSERT_TRUE(screens().IsScreenTopmost(S::Pause));
  Click(0, kSecondButtonY);  // Main Menu
  ASSERT_TRUE(screens().IsScreenTopmost(S::Menu));
  Click(0, kFirstButtonY);  // City
  WaitForIngame();
  expectOneMode("menu, city");
  EXPECT_TRUE(game().IsInVehicleMode);
  // On foot and back, through the game's own switch.
  game().SetVehicleMode(false);
  run->Frames(1);
  EXPECT_TRUE(walkingHud->activeInHierarchy() && !vehicleHud->activeInHierarchy()) << "on foot";
  game().SetVehicleMode(true);
  run->Frames(1);

  Tap(SDLK_ESCAPE);
  Click(0, kSecondButtonY);  // Main Menu
  Click(0, kThirdButtonY);   // Controls
  Click(0, kSecondButtonY);  // Tilt
  expectOneMode("city, menu, controls, tilt");
}

}  // namespace
}  // namespace zindle::test
