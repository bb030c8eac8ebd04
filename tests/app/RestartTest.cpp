// Settings survive a restart. The program runs in this process with a window on an X server of
// the test's own; the test plays it through SDL's event queue as a player would (mouse clicks,
// a drag, key taps), ends it in each orderly way, starts it again on the same data folder and
// reads the settings back.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/Program.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/SdlWindow.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/UIRoot.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/GameFixture.h"
#include "tests/app/ScreenShots.h"

namespace {

using namespace zindle::test;
using Screen = ScreenManager::ScreenType;

constexpr double kFrame = 1.0 / 30;

// The program, started on `dir` in a small window, and what a player does with it.
class Player {
 public:
  explicit Player(const std::string& dir) : m_program(WindowOptions(dir)) {
    m_started = m_program.Start() == 0 && m_program.window();
  }
  ~Player() {
    m_program.Finish();
    ResetGameStatics();
  }

  bool started() const { return m_started; }
  zindle::app::Program& program() { return m_program; }
  engine::Runtime& runtime() { return m_program.runtime(); }
  ScreenManager& screens() { return *runtime().scene().FindObjectOfType<ScreenManager>(); }
  GameManager& game() { return *runtime().scene().FindObjectOfType<GameManager>(); }
  SaveDataManager& save() { return *runtime().scene().FindObjectOfType<SaveDataManager>(); }

  void Frames(int n) {
    for (int i = 0; i < n && !runtime().hasQuit(); ++i) runtime().Frame(kFrame);
  }
  /// Frames until `done` (at most `limit` of them); whether it came.
  bool FramesUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit && !runtime().hasQuit(); ++i) {
      if (done()) return true;
      runtime().Frame(kFrame);
    }
    return done();
  }

  /// A press and release of `key` between two frames, as `xdotool key` gives.
  void Tap(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = m_program.window()->id();
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    Frames(3);
  }

  /// Clicks the widget at `path` under the UI root.
  void Click(const std::string& path) {
    auto [x, y] = Pixel(path, 0);
    Mouse(SDL_MOUSEBUTTONDOWN, x, y);
    Frames(1);
    Mouse(SDL_MOUSEBUTTONUP, x, y);
    Frames(3);
  }

  /// Presses the widget at `path` and drags it `units` to the right before letting go.
  void Drag(const std::string& path, float units) {
    auto [x, y] = Pixel(path, 0);
    auto [toX, toY] = Pixel(path, units);
    Mouse(SDL_MOUSEBUTTONDOWN, x, y);
    Frames(1);
    for (int step = 1; step <= 5; ++step) {
      Mouse(SDL_MOUSEMOTION, x + (toX - x) * step / 5, y);
      Frames(1);
    }
    Mouse(SDL_MOUSEBUTTONUP, toX, toY);
    Frames(3);
  }

  bool Has(const std::string& path) { return UiRoot() && UiRoot()->transform()->Find(path); }

 private:
  static zindle::app::Options WindowOptions(const std::string& dir) {
    zindle::app::Options o;
    o.dataDir = dir;
    o.width = 640;
    o.height = 360;
    return o;
  }

  engine::SceneObject* UiRoot() { return runtime().scene().Find("UI Root"); }

  // Window pixels (from the top left) of the widget's centre moved `dx` virtual units right,
  // through the root's own mapping, whatever the window's size.
  std::pair<int, int> Pixel(const std::string& path, float dx) {
    engine::Transform* t = UiRoot()->transform()->Find(path);
    EXPECT_TRUE(t) << path;
    auto* root = UiRoot()->GetComponent<engine::UIRoot>();
    if (!t || !root) return {0, 0};
    engine::Vector2 v = root->WorldToRoot(t->position());
    engine::Vector2 px = root->VirtualToScreen({v.x + dx, v.y});
    return {static_cast<int>(px.x), m_program.window()->height() - static_cast<int>(px.y)};
  }

  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = m_program.window()->id();
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.windowID = m_program.window()->id();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }

  zindle::app::Program m_program;
  bool m_started = false;
};

struct Played {
  bool rightHanded = true;
  float sensitivity = 0;
};

// From the main menu into the city, then on the pause screen: the handed layout switched and
// the steering sensitivity dragged up.
Played ChangeSettings(Player& p) {
  Played out;
  EXPECT_TRUE(p.FramesUntil([&] { return p.screens().IsScreenTopmost(Screen::Menu); }));
  p.Click("Menu/StartGameMap1");
  EXPECT_TRUE(p.FramesUntil([&] { return p.screens().IsScreenTopmost(Screen::Ingame); }, 900)) << "not in play";
  // Level entry's interstitial takes the back key until it closes.
  p.FramesUntil([&] { return !LevelEntryAdShowing(p.runtime()); });
  p.Tap(SDLK_ESCAPE);
  EXPECT_TRUE(p.screens().IsScreenTopmost(Screen::Pause));
  p.Click("Pause/HandedMode");
  p.Drag("Pause/SensitivityBar", 200);
  out.rightHanded = p.game().IsRightHandedMode;
  out.sensitivity = p.game().RotationSensitivity;
  EXPECT_FALSE(out.rightHanded) << "the handed switch did not take";
  EXPECT_GT(out.sensitivity, 20.0f) << "the drag did not move the bar";
  return out;
}

class Restart : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(x.ok()) << "Xvfb did not start: install xvfb (scripts/packages.txt)";
  }
  void TearDown() override { ::unsetenv("SDL_AUDIODRIVER"); }
  XvfbServer x{"640x360x24"};
};

TEST_F(Restart, SettingsChangedOnTheScreensSurviveEveryOrderlyEnd) {
  struct Case {
    const char* end;
    void (*quit)(Player& p);
  };
  const Case cases[] = {
      {"the quit button", [](Player& p) {
         p.Tap(SDLK_ESCAPE);  // on the pause screen: the "Quit the game?" box
         ASSERT_TRUE(p.screens().IsScreenActive(Screen::Backscreen));
         p.Click("Backscreen/BackscreenQuit");
       }},
      {"the window's close", [](Player& p) {
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_CLOSE;
         e.window.windowID = p.program().window()->id();
         SDL_PushEvent(&e);
         p.Frames(2);
       }},
      {"SIGTERM", [](Player& p) {
         std::raise(SIGTERM);
         p.Frames(2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    const std::string dir = FreshDir(std::string("zindle_restart_") + std::to_string(&c - cases));
    SeedReturningPlayer(dir);
    Played played;
    {
      Player first(dir);
      ASSERT_TRUE(first.started());
      played = ChangeSettings(first);
      c.quit(first);
      EXPECT_TRUE(first.runtime().hasQuit()) << "the program did not end";
    }
    Player second(dir);
    ASSERT_TRUE(second.started());
    second.Frames(5);
    EXPECT_EQ(second.game().IsRightHandedMode, played.rightHanded);
    EXPECT_FLOAT_EQ(second.game().RotationSensitivity, played.sensitivity);
    EXPECT_EQ(second.save().PlayerSettings.IsRightHanded, played.rightHanded);
  }
}

// Minimising the window is the application's pause: what was stored is on disk from then on,
// so a kill -9 after it loses nothing.
TEST_F(Restart, MinimisingWritesTheStoredSettingsToDisk) {
  const std::string dir = FreshDir("zindle_restart_minimise");
  SeedReturningPlayer(dir);
  Player p(dir);
  ASSERT_TRUE(p.started());
  Played played = ChangeSettings(p);
  auto onDisk = [&] {
    auto store = engine::KeyValueStore::Open(dir + "/" + zindle::app::kStoreFileName);
    std::string text = store->GetString(std::string(SaveDataManager::KeyOf(SaveDataManager::SaveDataTypes::SavedData_Settings)));
    return SaveDataManager().DecryptString(text, SettingsStore{});
  };
  EXPECT_TRUE(onDisk().IsRightHanded) << "on disk before any pause or quit";
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  e.window.windowID = p.program().window()->id();
  SDL_PushEvent(&e);
  p.Frames(2);
  ASSERT_TRUE(p.runtime().paused());
  SettingsStore stored = onDisk();
  EXPECT_EQ(stored.IsRightHanded, played.rightHanded);
  EXPECT_FLOAT_EQ(stored.RotationSensitivity, played.sensitivity);
}

}  // namespace
