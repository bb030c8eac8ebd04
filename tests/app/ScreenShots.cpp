/*
 * Drives the start scene at a chosen size, one simulated frame at a time, and draws only when a
 * picture is asked for. The constructor brings up the offscreen context, font and renderer before
 * it adds the program's systems, so ok() must hold before the rest is used. Start then builds the
 * scene, EnterMap steps it into play, and Capture draws whatever state the stepping has reached.
 * The screen resolution is global, so the destructor puts the default back for later tests.
 */
#include "tests/app/ScreenShots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/Program.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/platform/SdlEvents.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/TrueTypeFont.h"
#include "engine/services/ServiceHub.h"
#include "engine/ui/UIRoot.h"
#include "game/ads/AdMob_Manager.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/save/SettingsStore.h"
#include "game/framework/screens/ScreenManager.h"

namespace zindle::test {

// Settings not assigned here keep their defaults. The value is encrypted and keyed through
// SaveDataManager, so it has the form of a real save.
void SeedAnsweredConsent(engine::KeyValueStore& store, int controlMethod) {
  SettingsStore settings;
  settings.personalisedAds = 2;
  settings.ControlMethod = static_cast<ControlMethods>(controlMethod);
  store.SetString(std::string(SaveDataManager::KeyOf(SaveDataManager::SaveDataTypes::SavedData_Settings)),
                  SaveDataManager().EncryptData(settings));
}

// A missing manager or hub counts as no ad.
bool LevelEntryAdShowing(engine::Runtime& runtime) {
  AdMob_Manager* ads = AdMob_Manager::instance.get();
  engine::ServiceHub* hub = runtime.GetSystem<engine::ServiceHub>();
  return (ads && ads->isIntLoadingScreenActive()) || (hub && hub->Ads().ShowingAd());
}

std::string ShotFolder() {
  std::string dir = ::testing::TempDir() + "zindle_screens";
  std::filesystem::create_directories(dir);
  return dir;
}

ScreenShotRun::ScreenShotRun(int width, int height, bool sdlEvents) : m_width(width), m_height(height) {
  m_context = engine::CreateOffscreenContext(width, height, m_error);
  if (!m_context) return;
  m_font = engine::TrueTypeFont::LoadDefault(m_error);
  if (!m_font) return;
  m_renderer = std::make_shared<engine::GLRenderer>(*m_context, m_font);
  if (!m_renderer->ok()) {
    m_error = m_renderer->error();
    return;
  }
  // ok() tests only for an empty m_error, so text left by a step that succeeded would read as
  // failure.
  m_error.clear();
  // The stand-in's test ads over the widgets, as the program draws them.
  zindle::app::AddProgramOverlays(*m_renderer);
  if (sdlEvents) {
    // First, as in the program, so the input devices apply the events in the same frame.
    m_events = std::make_shared<engine::SdlEvents>();
    m_events->SetWindowSize(width, height);
    // The callback keeps a raw `this`, which is why the destructor takes this system out of the
    // runtime.
    m_events->onPointer = [this](const engine::PointerEvent& e) { zindle::app::RoutePointer(runtime, e); };
    runtime.AddSystem(m_events);
  }
  // Drawn only when captured: the software renderer would take long over every frame at 4K.
  zindle::app::AddProgramSystems(runtime, nullptr, m_font);
}

ScreenShotRun::~ScreenShotRun() {
  if (m_events) runtime.RemoveSystem(m_events.get());
  engine::Screen::SetResolution(engine::UIRoot::kDefaultWidth, engine::UIRoot::kDefaultHeight);
}

void ScreenShotRun::WindowPoint(float vx, float vy, int& x, int& y) {
  engine::UIRoot* root = uiRoot();
  // Without a root, one unit is one pixel from the centre: at 640 x 360, (0, 100) becomes (320,
  // 280), then row 80 after the flip below.
  engine::Vector2 px = root ? root->VirtualToScreen({vx, vy}) : engine::Vector2{vx + m_width * 0.5f, vy + m_height * 0.5f};
  x = static_cast<int>(std::lround(px.x));
  y = static_cast<int>(std::lround(m_height - px.y));
}

void ScreenShotRun::ApplyScreenSize() {
  engine::Screen::SetResolution(m_width, m_height);
  engine::RenderWorld& world = engine::RenderWorld::Of(runtime);
  world.screenWidth = m_width;
  world.screenHeight = m_height;
  // Before the scene is built this finds no roots, hence Start's second call.
  for (engine::UIRoot* root : runtime.scene().FindObjectsOfType<engine::UIRoot>()) root->SetScreenSize(m_width, m_height);
}

void ScreenShotRun::Start() {
  // Set before the build too, so code that runs during it already sees this size.
  ApplyScreenSize();
  runtime.Build(zindle::app::BuildStartScene);
  ApplyScreenSize();
  Frames(5);
}

bool ScreenShotRun::EnterMap(int map) {
  GameManager* g = game();
  ScreenManager* s = screens();
  if (!g || !s) return false;
  g->StartGameMap(map);
  // At most 600 frames, ten simulated seconds, so a stuck load returns false instead of hanging.
  for (int i = 0; i < 600 && !s->IsIngame(); ++i) runtime.Frame(1.0 / 60);
  // Level entry's interstitial covers the start of play until it closes by itself.
  for (int i = 0; i < 600 && LevelEntryAdShowing(runtime); ++i) runtime.Frame(1.0 / 60);
  Frames(2);
  return s->IsIngame();
}

void ScreenShotRun::Frames(int n) { runtime.Frames(n, 1.0 / 60); }

GameManager* ScreenShotRun::game() const { return GameManager::Instance.get(); }
ScreenManager* ScreenShotRun::screens() const { return ScreenManager::self.get(); }

engine::UIRoot* ScreenShotRun::uiRoot() {
  auto roots = runtime.scene().FindObjectsOfType<engine::UIRoot>();
  return roots.empty() ? nullptr : roots.front();
}

engine::RgbaImage ScreenShotRun::Capture(const std::string& name) {
  if (!m_renderer) return {};
  // The request must precede the draw it applies to.
  m_renderer->CaptureNextFrame();
  m_renderer->DrawFrame(runtime, false);
  const engine::RgbaImage& image = m_renderer->capturedImage();
  auto png = engine::EncodePng(image);
  // A failed encoding skips only the file; the caller still gets the pixels, as a copy.
  if (png) {
    std::ofstream out(ShotFolder() + "/" + name + ".png", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.Value().data()), static_cast<std::streamsize>(png.Value().size()));
  }
  return image;
}

}  // namespace zindle::test
