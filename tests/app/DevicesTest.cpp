// SDL2 devices into the engine: events pushed on SDL's queue reach the input devices and the
// application callbacks at the next frame.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputDevices.h"
#include "engine/platform/SdlAudioBackend.h"
#include "engine/platform/SdlEvents.h"
#include "app/Program.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::KeyCode;

TEST(SdlKeys, MapToEngineKeyCodes) {
  struct Case {
    SDL_Keycode sdl;
    KeyCode key;
  };
  const Case cases[] = {
      {SDLK_a, KeyCode::A},         {SDLK_z, KeyCode::Z},           {SDLK_0, KeyCode::Alpha0},
      {SDLK_SPACE, KeyCode::Space}, {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_LEFT, KeyCode::LeftArrow},
      {SDLK_UP, KeyCode::UpArrow},  {SDLK_LSHIFT, KeyCode::LeftShift}, {SDLK_F12, KeyCode::F12},
      {SDLK_KP_5, KeyCode::Keypad5}, {SDLK_KP_0, KeyCode::Keypad0}, {SDLK_RETURN, KeyCode::Return},
      {SDLK_VOLUMEUP, KeyCode::None},  // no engine key: ignored
  };
  for (const Case& c : cases) EXPECT_EQ(engine::KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

// Records the application callbacks.
class AppCallbacks : public engine::Behaviour {
  ENGINE_COMPONENT(AppCallbacks)
 public:
  std::vector<std::string> calls;
  void OnApplicationFocus(bool focus) override { calls.push_back(focus ? "focus" : "blur"); }
  void OnApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
  void OnApplicationQuit() override { calls.push_back("quit"); }
};

class SdlEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    events = std::make_shared<engine::SdlEvents>();
    events->SetWindowSize(1280, 720);
    events->onPointer = [this](const engine::PointerEvent& e) { pointers.push_back(e); };
    runtime.AddSystem(events);
    input = &engine::InputDevices::Of(runtime);
    runtime.Build([this](engine::Scene& scene) { app = scene.CreateObject("App")->AddComponent<AppCallbacks>(); });
    runtime.Frame(1.0 / 60);
  }
  void TearDown() override {
    runtime.RemoveSystem(events.get());
    events.reset();
    SDL_Quit();
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  }

  engine::Runtime runtime;
  std::shared_ptr<engine::SdlEvents> events;
  engine::InputDevices* input = nullptr;
  AppCallbacks* app = nullptr;
  std::vector<engine::PointerEvent> pointers;
};

TEST_F(SdlEventsTest, KeysMouseAndTouchesReachTheDevicesInTheNextFrame) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_w;
  Push(key);
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 100;
  press.button.y = 20;  // from the top: 700 from the bottom
  Push(press);
  runtime.Frame(1.0 / 60);
  EXPECT_TRUE(input->GetKeyDown(KeyCode::W));
  EXPECT_TRUE(input->GetMouseButtonDown(0));
  ASSERT_EQ(input->touchCount(), 1);  // the left button is a touch
  EXPECT_FLOAT_EQ(input->GetTouch(0).position.x, 100);
  EXPECT_FLOAT_EQ(input->GetTouch(0).position.y, 700);
  ASSERT_EQ(pointers.size(), 1u);
  EXPECT_EQ(pointers[0].type, engine::PointerEvent::Type::Down);
  EXPECT_EQ(pointers[0].id, -1);

  key.type = SDL_KEYUP;
  Push(key);
  runtime.Frame(1.0 / 60);
  EXPECT_FALSE(input->GetKey(KeyCode::W));
  EXPECT_TRUE(input->GetKeyUp(KeyCode::W));
}

TEST_F(SdlEventsTest, FocusMinimiseAndCloseBecomeApplicationCallbacks) {
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  Push(press);
  Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  Push(Window(SDL_WINDOWEVENT_MINIMIZED));
  runtime.Frame(1.0 / 60);
  EXPECT_FALSE(runtime.focused());
  EXPECT_TRUE(runtime.paused());
  // The press in progress ends without a click, and its touch is gone.
  ASSERT_EQ(pointers.size(), 2u);
  EXPECT_EQ(pointers[1].type, engine::PointerEvent::Type::Cancel);
  ASSERT_EQ(input->touchCount(), 1);
  EXPECT_EQ(input->GetTouch(0).phase, engine::TouchPhase::Canceled);
  Push(Window(SDL_WINDOWEVENT_RESTORED));
  Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  runtime.Frame(1.0 / 60);
  EXPECT_TRUE(runtime.focused());
  EXPECT_FALSE(runtime.paused());
  EXPECT_EQ(input->touchCount(), 0);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  runtime.Frame(1.0 / 60);
  EXPECT_TRUE(runtime.hasQuit());
  EXPECT_EQ(app->calls, (std::vector<std::string>{"blur", "pause", "resume", "focus", "quit"}));
}

// `xdotool key` presses and releases about 12 ms apart, within one frame: the frame sees the
// button held and going down, the next sees it going up, as with any longer press.
TEST_F(SdlEventsTest, APressShorterThanAFrameIsHeldForOneFrameThenReleased) {
  struct Case {
    const char* what;
    SDL_EventType down, up;
    KeyCode key;
  };
  const Case cases[] = {
      {"Escape key", SDL_KEYDOWN, SDL_KEYUP, KeyCode::Escape},
      {"left mouse button", SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, KeyCode::Mouse0},
  };
  auto state = [&](KeyCode key) {
    return std::string(input->GetKeyDown(key) ? "down " : "") + (input->GetKey(key) ? "held " : "") +
           (input->GetKeyUp(key) ? "up " : "");
  };
  for (const Case& c : cases) {
    SDL_Event e{};
    if (c.down == SDL_KEYDOWN) {
      e.key.keysym.sym = SDLK_ESCAPE;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = 10;
      e.button.y = 10;
    }
    e.type = c.down;
    Push(e);
    e.type = c.up;
    Push(e);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
      runtime.Frame(1.0 / 60);
      seen.push_back(state(c.key));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"down held ", "up ", ""})) << c.what;
  }

  // Two taps within one frame: two presses, one frame apart.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_q;
  for (SDL_EventType type : {SDL_KEYDOWN, SDL_KEYUP, SDL_KEYDOWN, SDL_KEYUP}) {
    e.type = type;
    Push(e);
  }
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    runtime.Frame(1.0 / 60);
    seen.push_back(state(KeyCode::Q));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"down held ", "down held up ", "up ", ""}));
}

// A virtual game controller plugged in, moved, pressed and pulled out while the game runs.
TEST_F(SdlEventsTest, ControllersArriveWithTheirNameAxesAndButtonsAndLeave) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Test Pad";
  int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_TRUE(stick) << SDL_GetError();
  runtime.Frame(1.0 / 60);
  runtime.Frame(1.0 / 60);
  ASSERT_EQ(input->GetJoystickNames().size(), 1u);
  EXPECT_FALSE(input->GetJoystickNames()[0].empty());

  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickUpdate();
  runtime.Frame(1.0 / 60);
  runtime.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(input->GetControllerAxis(0, 0), 1.0f);
  EXPECT_TRUE(input->GetKey(engine::JoystickButton(1, 0)));

  SDL_JoystickClose(stick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
  runtime.Frame(1.0 / 60);
  runtime.Frame(1.0 / 60);
  // The slot stays listed, empty, as a phone lists a controller that went away.
  ASSERT_EQ(input->GetJoystickNames().size(), 1u);
  EXPECT_TRUE(input->GetJoystickNames()[0].empty());
  EXPECT_FALSE(input->GetKey(engine::JoystickButton(1, 0)));
}

// A mouse click on the menu's "City" button, through SDL's queue, starts the city map.
TEST(SdlPointer, ClickOnTheMenuButtonEntersTheMap) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  {
    zindle::test::GameRuntime runtime;
    auto events = std::make_shared<engine::SdlEvents>();
    events->SetWindowSize(1280, 720);
    events->onPointer = [&runtime](const engine::PointerEvent& e) { zindle::app::RoutePointer(runtime, e); };
    runtime.AddSystem(events);
    zindle::app::AddProgramSystems(runtime, nullptr, nullptr);
    SettingsStore answered;
    answered.personalisedAds = 2;  // the consent question is answered: the game opens on its menu
    runtime.store().SetString(std::string(SaveDataManager::KeyOf(SaveDataManager::SaveDataTypes::SavedData_Settings)),
                              SaveDataManager().EncryptData(answered));
    runtime.Build(zindle::app::BuildStartScene);
    runtime.Frames(5, 1.0 / 60);
    auto* screens = runtime.scene().FindObjectOfType<ScreenManager>();
    ASSERT_TRUE(screens);
    ASSERT_TRUE(screens->IsScreenTopmost(ScreenManager::ScreenType::Menu));

    // The button sits 120 units above the middle of the 1280 x 720 window.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 640;
    e.button.y = 240;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    for (int i = 0; i < 300 && !screens->IsIngame(); ++i) runtime.Frame(1.0 / 60);
    EXPECT_TRUE(screens->IsIngame());
    runtime.RemoveSystem(events.get());
  }
  SDL_Quit();
}

// Escape tapped within one frame on the main menu, as `xdotool key Escape` does, opens the
// "Quit the game?" box: the game reads the back key's held state from frame to frame.
TEST(SdlKeys, EscapeTappedWithinOneFrameOpensTheQuitBox) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  {
    zindle::test::GameRuntime runtime;
    auto events = std::make_shared<engine::SdlEvents>();
    runtime.AddSystem(events);
    zindle::app::AddProgramSystems(runtime, nullptr, nullptr);
    SettingsStore answered;
    answered.personalisedAds = 2;
    runtime.store().SetString(std::string(SaveDataManager::KeyOf(SaveDataManager::SaveDataTypes::SavedData_Settings)),
                              SaveDataManager().EncryptData(answered));
    runtime.Build(zindle::app::BuildStartScene);
    runtime.Frames(5, 1.0 / 60);
    auto* screens = runtime.scene().FindObjectOfType<ScreenManager>();
    ASSERT_TRUE(screens);
    ASSERT_TRUE(screens->IsScreenTopmost(ScreenManager::ScreenType::Menu));
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    runtime.Frames(3, 1.0 / 60);
    EXPECT_TRUE(screens->IsScreenActive(ScreenManager::ScreenType::Backscreen));
    runtime.RemoveSystem(events.get());
  }
  SDL_Quit();
}

}  // namespace

namespace {

// SDL audio opens through the engine mixer on a working driver; a driver that cannot open
// leaves the program on the silent backend instead of failing.
TEST(SdlAudio, OpensOnADriverAndFallsBackToSilence) {
  struct Case {
    const char* driver;
    const char* backend;
  };
  for (const Case& c : {Case{"dummy", "sdl: dummy"}, Case{"no-such-driver", "silent"}}) {
    ::setenv("SDL_AUDIODRIVER", c.driver, 1);
    engine::Runtime runtime;
    engine::AudioSystem& audio = engine::AudioSystem::Of(runtime);
    audio.SetBackend(std::make_unique<engine::SdlAudioBackend>());
    EXPECT_EQ(audio.backend().name(), c.backend) << c.driver;
    runtime.Frames(3, 1.0 / 60);
    audio.SetBackend(nullptr);
    EXPECT_EQ(audio.backend().name(), "silent");
  }
  ::unsetenv("SDL_AUDIODRIVER");
}

// On a machine with no sound device (here: ALSA asked for a device that does not exist) the
// start-up says so in one line: none of the sound library's own lines reach stderr.
TEST(SdlAudio, AMissingSoundDeviceIsOneLine) {
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  ::setenv("AUDIODEV", "zindle_no_such_device", 1);
  std::string path = ::testing::TempDir() + "zindle_audio_stderr.txt";
  std::fflush(stderr);
  int saved = ::dup(2);
  int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  ::dup2(file, 2);
  ::close(file);
  std::vector<zindle::test::LogLine> lines;
  {
    zindle::test::LogCapture log;
    engine::Runtime runtime;
    engine::AudioSystem& audio = engine::AudioSystem::Of(runtime);
    EXPECT_FALSE(audio.SetBackend(std::make_unique<engine::SdlAudioBackend>()));
    EXPECT_EQ(audio.backend().name(), "silent");
    audio.SetBackend(nullptr);
    lines = log.Lines();
  }
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("AUDIODEV");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
  EXPECT_NE(lines[0].message.find("no sound device"), std::string::npos) << lines[0].message;
  std::ifstream in(path);
  std::vector<std::string> printed;
  for (std::string l; std::getline(in, l);) printed.push_back(l);
  ASSERT_EQ(printed.size(), 1u) << "stderr: " << ::testing::PrintToString(printed);
  EXPECT_NE(printed[0].find("no sound device"), std::string::npos) << printed[0];
}

}  // namespace
