#pragma once
// A run of the start scene drawn offscreen at a window size of the test's choice, for the tests
// that look at whole screens: the menu, the consent preferences and the HUD in each control
// mode. The run gets the program's systems (input, services, the font that labels measure with),
// so what the tests read from the widget kit is what the picture shows.

#include <memory>
#include <string>

#include "engine/formats/Png.h"
#include "tests/support/GameFixture.h"

namespace engine {
class GLRenderer;
class GraphicsContext;
class SdlEvents;
class TrueTypeFont;
class UIRoot;
}  // namespace engine
class GameManager;
class ScreenManager;

namespace zindle::test {

/// Stores the settings of a player who has answered the ad-consent question in `store`, with
/// the given control method (0 joystick, 1 tilt).
void SeedAnsweredConsent(engine::KeyValueStore& store, int controlMethod = 0);

class ScreenShotRun {
 public:
  /// A run drawn at `width` x `height` pixels; ok() says whether the offscreen target came up.
  /// With `sdlEvents` the run reads SDL's event queue as the program does (SDL's event part
  /// must be initialised), so tests push mouse and key events to it.
  ScreenShotRun(int width, int height, bool sdlEvents = false);
  ~ScreenShotRun();

  bool ok() const { return m_error.empty(); }
  const std::string& error() const { return m_error; }

  GameRuntime runtime;
  engine::KeyValueStore& store() { return runtime.store(); }

  /// Builds the start scene and steps a few frames.
  void Start();
  /// Enters map `map` as the map buttons do and steps until the in-game screen is on top.
  bool EnterMap(int map);
  void Frames(int n);

  GameManager* game() const;
  ScreenManager* screens() const;
  engine::UIRoot* uiRoot();

  /// Draws the frame and writes it to `name`.png in ShotFolder(); returns the picture.
  engine::RgbaImage Capture(const std::string& name);

  /// Window pixels (rows from the top, as SDL counts them) of a virtual-screen point.
  void WindowPoint(float vx, float vy, int& x, int& y);

 private:
  void ApplyScreenSize();

  int m_width, m_height;
  std::string m_error;
  std::unique_ptr<engine::GraphicsContext> m_context;
  std::shared_ptr<engine::TrueTypeFont> m_font;
  std::shared_ptr<engine::GLRenderer> m_renderer;
  std::shared_ptr<engine::SdlEvents> m_events;
};

/// Level entry's interstitial (its wait screen or the stand-in's card) still covers play.
bool LevelEntryAdShowing(engine::Runtime& runtime);

/// Where the pictures go: a folder under the test temp dir, kept after the run so they can be
/// looked at.
std::string ShotFolder();

}  // namespace zindle::test
