// A passenger job as the GL renderer draws it in the program's start scene: the offer with its
// buttons and the pickup's camera view in its frame, then the job HUD once accepted. The pictures
// are written to the test's temp folder for a look.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>

#include "app/Program.h"
#include "engine/core/Runtime.h"
#include "engine/formats/Png.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/MishMan.h"
#include "tests/app/AppTestSupport.h"
#include "tests/engine/render/gl/RendererFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using namespace zindle::test;

class JobScreenshotTest : public RendererTest {
 public:
  void SetUp() override {
    StartGameRun(runtime);
    RendererTest::SetUp();
  }
  void TearDown() override { EndGameRun(runtime); }

  engine::RgbaImage Shot(const std::string& name) {
    engine::RgbaImage image = Capture();
    static const std::string dir = FreshDir("zindle_job_shots");
    auto png = engine::EncodePng(image);
    if (png.IsOk()) {
      std::ofstream(dir + "/" + name + ".png", std::ios::binary)
          .write(reinterpret_cast<const char*>(png.Value().data()), static_cast<std::streamsize>(png.Value().size()));
      std::cerr << "screenshot: " << dir << "/" << name << ".png\n";
    }
    return image;
  }
};

bool Orange(Rgb p) { return p.r > 200 && p.g > 120 && p.g < 200 && p.b < 80; }
bool ButtonBlue(Rgb p) { return p.r < 90 && p.b > 150 && p.b > p.g + 60; }

TEST_F(JobScreenshotTest, AnOfferShowsThePickupCameraAndAcceptingShowsTheJobHud) {
  runtime.Build(zindle::app::BuildStartScene);
  auto* game = runtime.scene().FindObjectOfType<GameManager>();
  auto* screens = runtime.scene().FindObjectOfType<ScreenManager>();
  ASSERT_TRUE(game && screens && MishMan::Instance);
  runtime.Frames(5, 1.0 / 60);
  game->StartGameMap(0);
  for (int i = 0; i < 600 && !screens->IsIngame(); ++i) runtime.Frame(1.0 / 60);
  ASSERT_TRUE(screens->IsIngame());
  MishMan& jobs = *MishMan::Instance;
  for (int i = 0; i < 900 && !jobs.IsMissionPrompted; ++i) runtime.Frame(1.0 / 60);
  ASSERT_TRUE(jobs.IsMissionPrompted) << "an offer within 15 s of play";
  runtime.Frames(30, 1.0 / 60);

  engine::RgbaImage offer = Shot("offer");
  // The accept and decline buttons under the offer's text.
  EXPECT_TRUE(ButtonBlue(At(offer, 170 - 125 - 80, 135 - 52))) << "accept button";
  EXPECT_TRUE(ButtonBlue(At(offer, 170 + 125 + 80, 135 - 52))) << "decline button";
  // The orange frame around the pickup's camera view, on the left.
  EXPECT_GT(Share(offer, Orange), 0.004);

  jobs.AcceptMission();
  runtime.Frames(60, 1.0 / 60);
  engine::RgbaImage hud = Shot("accepted");
  // The time bar runs orange across the top of the job HUD.
  EXPECT_TRUE(Orange(At(hud, -100, 245))) << "time bar";
  EXPECT_FALSE(ButtonBlue(At(hud, 170 - 125 - 80, 135 - 52))) << "the offer is gone";
}

}  // namespace
