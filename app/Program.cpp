#include "app/Program.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/TestAdOverlay.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/formats/Png.h"
#include "engine/input/InputDevices.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/platform/SdlAudioBackend.h"
#include "engine/platform/SdlEvents.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/TrueTypeFont.h"
#include "engine/services/desktop/DesktopServiceHub.h"
#include "engine/storage/DataFolder.h"
#include "engine/ui/UIRoot.h"
#include "engine/storage/KeyValueStore.h"
#include "game/content/PromoContent.h"
#include "game/framework/GameManager.h"
#include "game/framework/platform/GameDataFolder.h"
#include "game/framework/save/GameStore.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/promo/IAS_Manager.h"

namespace zindle::app {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void OnSignal(int) { g_interrupted = 1; }

constexpr const char* kLogFileName = "zindle.log";

// Labels measure with the font they are drawn in, headless or not, so layout matches the picture:
// it is every root's default, for the labels without a font of their own.
class FontPlug final : public engine::RuntimeSystem {
 public:
  explicit FontPlug(std::shared_ptr<const engine::UIFont> font) : m_font(std::move(font)) {}
  void PreUpdate(engine::Runtime& runtime) override { Apply(runtime); }
  void PostLateUpdate(engine::Runtime& runtime) override { Apply(runtime); }

 private:
  void Apply(engine::Runtime& runtime) {
    for (engine::UIRoot* root : runtime.scene().FindObjectsOfType<engine::UIRoot>())
      if (root->defaultFont() != m_font) root->SetDefaultFont(m_font);
  }
  std::shared_ptr<const engine::UIFont> m_font;
};

// The consent screen reports to analytics as "Unknown Screen"; the log names it so a first
// start reads apart from an empty stack.
std::string LogName(ScreenManager::ScreenType type) {
  if (type == ScreenManager::ScreenType::GDPR) return "GDPR";
  if (type == ScreenManager::ScreenType::Unknown) return "none";
  return std::string(ScreenManager::AnalyticsName(type));
}

// One log line each time another screen comes to the top, so a run's log tells what was shown.
class ScreenLog final : public engine::RuntimeSystem {
 public:
  void PostLateUpdate(engine::Runtime& runtime) override {
    if (!m_screens) m_screens = runtime.scene().FindObjectOfType<ScreenManager>();
    if (!m_screens) return;
    ScreenManager::ScreenType top = m_screens->GetTopmostScreen();
    if (top == m_last) return;
    m_last = top;
    engine::Log::Info("app", "screen " + LogName(top));
  }

 private:
  engine::Ref<ScreenManager> m_screens;
  ScreenManager::ScreenType m_last = ScreenManager::ScreenType::Unknown;
};

// Enters a map once the main menu is on top, as its button would (--map).
class EnterMapFromMenu final : public engine::RuntimeSystem {
 public:
  explicit EnterMapFromMenu(int mapId) : m_mapId(mapId) {}
  void PostLateUpdate(engine::Runtime& runtime) override {
    if (m_done) return;
    auto* screens = runtime.scene().FindObjectOfType<ScreenManager>();
    auto* game = runtime.scene().FindObjectOfType<GameManager>();
    if (!screens || !game || !screens->IsScreenTopmost(ScreenManager::ScreenType::Menu)) return;
    m_done = true;
    engine::Log::Info("app", "entering map " + std::to_string(m_mapId + 1));
    game->StartGameMap(m_mapId);
  }

 private:
  int m_mapId;
  bool m_done = false;
};

class QuitOnSignal final : public engine::RuntimeSystem {
 public:
  void FrameStart(engine::Runtime& runtime) override {
    if (g_interrupted) runtime.Quit();
  }
};

// Asks to quit once `seconds` of real time have passed since the first frame.
class QuitAfter final : public engine::RuntimeSystem {
 public:
  QuitAfter(const engine::Clock& clock, double seconds) : m_clock(clock), m_seconds(seconds) {}
  void FrameStart(engine::Runtime& runtime) override {
    if (m_start < 0) m_start = m_clock.Now();
    if (m_clock.Now() - m_start >= m_seconds) runtime.Quit();
  }

 private:
  const engine::Clock& m_clock;
  double m_seconds;
  double m_start = -1;
};

bool WriteScreenshot(const engine::RgbaImage& image, const std::string& path) {
  auto png = engine::EncodePng(image);
  if (!png) {
    engine::Log::Error("app", "screenshot not encoded: " + png.Error());
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.Value().data()), static_cast<std::streamsize>(png.Value().size()));
  if (!out) {
    engine::Log::Error("app", "cannot write the screenshot " + path);
    return false;
  }
  engine::Log::Info("app", "screenshot " + path);
  return true;
}

}  // namespace

void RoutePointer(engine::Runtime& runtime, const engine::PointerEvent& e) {
  using Type = engine::PointerEvent::Type;
  if (TestAdCloser::TakePointer(runtime, e)) return;
  for (engine::UIRoot* root : runtime.scene().FindObjectsOfType<engine::UIRoot>()) {
    switch (e.type) {
      case Type::Down: root->PointerDown(e.id, e.position); break;
      case Type::Move: root->PointerMove(e.id, e.position); break;
      case Type::Up: root->PointerUp(e.id, e.position); break;
      case Type::Cancel: root->PointerCancel(e.id); break;
      case Type::Scroll: root->Scroll(e.scroll, e.position); break;
    }
  }
}

void AddProgramSystems(engine::Runtime& runtime, engine::DataFolder* data, std::shared_ptr<const engine::UIFont> font) {
  engine::InputDevices::Of(runtime);
  runtime.AddSystem(std::make_shared<engine::DesktopServiceHub>(data));
  if (font) runtime.AddSystem(std::make_shared<FontPlug>(std::move(font)));
  runtime.AddSystem(std::make_shared<ScreenLog>());
  runtime.AddSystem(std::make_shared<TestAdCloser>());
}

void AddProgramOverlays(engine::GLRenderer& renderer) { renderer.AddOverlay(std::make_shared<TestAdOverlay>()); }

namespace {

// Where frames are drawn: a window, an offscreen target for a headless screenshot, or nothing.
struct Display {
  std::unique_ptr<engine::SdlWindow> window;
  std::unique_ptr<engine::GraphicsContext> offscreen;
  engine::GraphicsContext* context() const {
    return window ? static_cast<engine::GraphicsContext*>(window.get()) : offscreen.get();
  }
};

Display OpenDisplay(const Options& options) {
  Display display;
  std::string error;
  bool headless = options.headless || !engine::SdlWindow::DisplayAvailable();
  if (!headless) {
    engine::WindowSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.fullscreen = options.fullscreen;
    display.window = engine::SdlWindow::Open(settings, error);
    if (!display.window) engine::Log::Warning("app", "no window (" + error + "), running headless");
  }
  if (!display.window && !options.screenshot.empty()) {
    display.offscreen = engine::CreateOffscreenContext(options.width, options.height, error);
    if (!display.offscreen) engine::Log::Error("app", "no offscreen target for the screenshot: " + error);
  }
  engine::Log::Info("app", display.window ? "window " + std::to_string(display.window->width()) + "x" +
                                                std::to_string(display.window->height())
                                          : std::string("headless"));
  return display;
}

std::shared_ptr<engine::GLRenderer> StartRenderer(engine::Runtime& runtime, engine::GraphicsContext* context,
                                                  std::shared_ptr<const engine::TrueTypeFont> font) {
  if (!context) return nullptr;
  auto renderer = std::make_shared<engine::GLRenderer>(*context, std::move(font));
  if (!renderer->ok()) {
    engine::Log::Error("app", "renderer: " + renderer->error());
    return nullptr;
  }
  engine::Log::Info("app", "renderer " + context->rendererName());
  AddProgramOverlays(*renderer);
  runtime.AddSystem(renderer);
  return renderer;
}

void SetScreenSize(engine::Runtime& runtime, int width, int height) {
  engine::Screen::SetResolution(width, height);
  engine::RenderWorld& world = engine::RenderWorld::Of(runtime);
  world.screenWidth = width;
  world.screenHeight = height;
  for (engine::UIRoot* root : runtime.scene().FindObjectsOfType<engine::UIRoot>()) root->SetScreenSize(width, height);
}

void RunFrames(engine::Runtime& runtime, const Options& options) {
  engine::SystemClock clock;
  const double started = clock.Now();
  if (options.frames) {
    // A run of so many frames steps fixed 1/60 s frames, as fast as it can, so it is repeatable.
    for (long long i = 0; i < *options.frames && !runtime.hasQuit(); ++i) runtime.Frame(1.0 / 60.0);
  } else {
    // The real clock drives time, paced to the target frame rate; --seconds ends it as the
    // player would.
    if (options.seconds) runtime.AddSystem(std::make_shared<QuitAfter>(clock, *options.seconds));
    runtime.RunUntilQuit(clock, [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); });
  }
  engine::Log::Info("app", std::to_string(runtime.time().frameCount) + " frames in " +
                               std::to_string(clock.Now() - started) + " s");
}

// The PNG of the frame as the run ends; false when it could not be made.
bool TakeScreenshot(engine::Runtime& runtime, engine::GLRenderer* renderer, const std::string& path) {
  if (!renderer) {
    engine::Log::Error("app", "no screenshot: nothing renders");
    return false;
  }
  renderer->CaptureNextFrame();
  renderer->DrawFrame(runtime, false);
  return WriteScreenshot(renderer->capturedImage(), path);
}

}  // namespace

// What a run holds, declared in the order it is taken down in reverse: the lock outlives the
// log, the window outlives the renderer in the runtime.
struct Program::State {
  std::unique_ptr<engine::DataFolder> data;
  std::unique_ptr<engine::DataFolderLock> lock;
  bool logOpen = false;
  Display display;
  std::shared_ptr<engine::TrueTypeFont> font;
  std::unique_ptr<engine::Runtime> runtime;
  std::shared_ptr<engine::GLRenderer> renderer;
  struct sigaction previousInt {}, previousTerm {};
  bool signalsSet = false;
  bool finished = false;

  // SIGINT and SIGTERM end the run as the quit button does; the handlers before it come back after.
  void SetSignals() {
    g_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    signalsSet = true;
  }
  void RestoreSignals() {
    if (!signalsSet) return;
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    signalsSet = false;
  }
};

namespace {

// Why `path` cannot take the screenshot; empty when it can. Checked before the first frame so a
// long run does not end in a file that cannot be written.
std::string ScreenshotRefusal(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file(path);
  if (fs::is_directory(file, ec)) return "it is a folder";
  if (fs::exists(file, ec)) return ::access(path.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
  fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (!fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the folder " + folder.string() + " is not writable (" + std::strerror(errno) + ")";
  return "";
}

}  // namespace

Program::Program(Options options) : m_options(std::move(options)), m_state(std::make_unique<State>()) {}

Program::~Program() { Finish(); }

engine::Runtime& Program::runtime() { return *m_state->runtime; }
engine::SdlWindow* Program::window() { return m_state->display.window.get(); }

int Program::Start() {
  State& st = *m_state;
  const Options& options = m_options;
  st.data = std::make_unique<engine::DataFolder>(options.dataDir.empty() ? engine::DataFolder::DefaultRoot()
                                                                          : options.dataDir);
  engine::DataFolder& data = *st.data;
  if (!data.EnsureExists()) {
    std::fprintf(stderr, "zindle: cannot create the data folder %s\n", data.Root().c_str());
    return 1;
  }
  // A second instance on the same folder would write one store and one log with the first.
  std::string error;
  switch (engine::DataFolderLock::Acquire(data.Root(), st.lock, error)) {
    case engine::DataFolderLock::Outcome::Locked: break;
    case engine::DataFolderLock::Outcome::InUse:
      std::fprintf(stderr, "zindle: the data folder %s is in use by another running zindle; close that one first\n",
                   data.Root().c_str());
      return 1;
    case engine::DataFolderLock::Outcome::Failed:
      std::fprintf(stderr, "zindle: cannot lock the data folder %s (%s); running without the lock\n",
                   data.Root().c_str(), error.c_str());
      break;
  }
  const std::string logPath = data.PathOf(kLogFileName);
  st.logOpen = engine::Log::OpenSessionFile(logPath, kKeptLogSessions, &error);
  if (!st.logOpen) engine::Log::Warning("app", "cannot write the log file " + logPath + ": " + error + "; logging to stderr only");
  engine::Log::Info("app", "data folder " + data.Root());
  if (::access(data.Root().c_str(), W_OK) != 0)
    engine::Log::Warning("app", "the data folder " + data.Root() + " is not writable (" + std::strerror(errno) +
                                    "): settings and progress will not be saved");
  if (!options.screenshot.empty()) {
    if (std::string why = ScreenshotRefusal(options.screenshot); !why.empty()) {
      engine::Log::Error("app", "cannot write the screenshot " + options.screenshot + ": " + why);
      return 1;
    }
  }
  if (options.seed) engine::Random::InitState(*options.seed);
  st.SetSignals();

  st.runtime = std::make_unique<engine::Runtime>();
  engine::Runtime& runtime = *st.runtime;
  runtime.AddSystem(std::make_shared<QuitOnSignal>());
  runtime.targetFrameRate = 60;

  st.display = OpenDisplay(options);
  engine::GraphicsContext* context = st.display.context();
  st.font = engine::TrueTypeFont::LoadDefault(error);
  if (!st.font) engine::Log::Warning("app", error + "; labels use fixed metrics");

  // SDL events come first, so the input devices apply them in the same frame.
  if (st.display.window) {
    auto events = std::make_shared<engine::SdlEvents>();
    events->SetWindowSize(st.display.window->width(), st.display.window->height());
    events->onPointer = [&runtime](const engine::PointerEvent& e) { RoutePointer(runtime, e); };
    events->onResize = [&runtime](int w, int h) { SetScreenSize(runtime, w, h); };
    runtime.AddSystem(events);
  }
  AddProgramSystems(runtime, &data, st.font);
  GameStore::Attach(runtime, engine::KeyValueStore::Open(data.PathOf(kStoreFileName)));
  // The game's own files there: the promo image and frame cache.
  GameDataFolder::Attach(runtime, data.Root());
  engine::AudioSystem& audio = engine::AudioSystem::Of(runtime);
  // A device that does not open says so in one line; otherwise the log names the output.
  if (!st.display.window || audio.SetBackend(std::make_unique<engine::SdlAudioBackend>()))
    engine::Log::Info("app", "audio " + audio.backend().name());
  // Tiers 1..3 on the command line are the engine's 0..2.
  if (options.graphicsTier) engine::QualitySettings::SetGraphicsTier(*options.graphicsTier - 1);
  st.renderer = StartRenderer(runtime, context, st.font);

  const int width = context ? context->width() : options.width;
  const int height = context ? context->height() : options.height;
  SetScreenSize(runtime, width, height);
  // The ads stand-in lays banners out at 160 dpi; the banner widgets measure with the density the
  // program reports, so both must agree on where a banner lies.
  engine::Screen::SetDpi(160);
  runtime.Build(BuildStartScene);
  SetScreenSize(runtime, width, height);
  if (!options.promoServer.empty() && IAS_Manager::instance && !content::SetPromoServer(*IAS_Manager::instance, options.promoServer))
    engine::Log::Warning("app", "promo server not used: " + options.promoServer);
  if (options.map) runtime.AddSystem(std::make_shared<EnterMapFromMenu>(*options.map - 1));
  return 0;
}

void Program::Run() {
  if (m_state->runtime) RunFrames(*m_state->runtime, m_options);
}

int Program::Finish() {
  State& st = *m_state;
  if (st.finished) return 0;
  st.finished = true;
  int exitCode = 0;
  const bool ran = st.runtime != nullptr;
  if (st.runtime) {
    engine::Runtime& runtime = *st.runtime;
    if (!m_options.screenshot.empty() && !TakeScreenshot(runtime, st.renderer.get(), m_options.screenshot)) exitCode = 1;
    // Quit as the player would, so quit callbacks run and the store is written.
    if (!runtime.hasQuit()) {
      runtime.Quit();
      runtime.Frame(0);
    }
    engine::AudioSystem::Of(runtime).SetBackend(nullptr);
    // The scene goes while the log is open: its last lines (the session's play time) belong in it.
    st.renderer.reset();
    st.runtime.reset();
  }
  st.display = Display{};
  st.font.reset();
  st.RestoreSignals();
  if (ran) engine::Log::Info("app", "quit");
  if (st.logOpen) engine::Log::CloseFile();
  st.logOpen = false;
  st.lock.reset();
  return exitCode;
}

int RunProgram(const Options& options) {
  Program program(options);
  if (int code = program.Start(); code != 0) {
    program.Finish();
    return code;
  }
  program.Run();
  return program.Finish();
}

}  // namespace zindle::app
