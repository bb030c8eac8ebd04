// A roster vehicle's sound in play: the engine sounds while driving and stops with the pause
// screen, while a siren that is on keeps sounding and its lights keep flashing in turn.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "game/vehicles/SirenHandler.h"
#include "game/vehicles/physics/VehicleAudio.h"
#include "tests/game/vehicles/VehicleScene.h"

namespace zindle::test {
namespace {

using Siren = VehicleManager::SirenTypes;

class VehicleAudioPlayTest : public VehicleScene {};

TEST_F(VehicleAudioPlayTest, PauseSilencesTheVehicleButNotItsSiren) {
  BuildScene();
  Play();
  vehicles->SpawnVehicle(Id("Police Cruiser"), {0, 0.3f, 0}, engine::Quaternion::identity);
  fw.input->SetAxis("Vertical_TouchInput", 1);
  StepSeconds(2);
  Tandrel::VehicleAudio& audio = *active()->vehicleAudio;
  ASSERT_TRUE(audio.engine.audioSource && audio.wind.windAudioSource);
  EXPECT_TRUE(audio.engine.audioSource->isPlaying());
  EXPECT_GT(audio.simulatedGear(), 0) << "driving forward";
  EXPECT_GT(audio.simulatedEngineRpm(), audio.engine.idleRpm);

  vehicles->ChangeSirenType(Siren::Wail);
  SirenHandler& siren = *active()->data.Siren;
  ASSERT_GE(siren.SirenLights.size(), 2u);
  auto lights = [&] {
    std::string s;
    for (const auto& light : siren.SirenLights) s += light->activeSelf() ? "*" : ".";
    return s;
  };
  // The lights take turns: sampled over a cycle, each is lit at some time and dark at another.
  std::string seen0, seen1;
  for (int i = 0; i < 25; ++i) {
    Step(1);
    seen0 += lights()[0];
    seen1 += lights()[1];
  }
  EXPECT_NE(seen0.find('*'), std::string::npos);
  EXPECT_NE(seen0.find('.'), std::string::npos);
  EXPECT_NE(seen0, seen1) << "neighbours flash in turn";

  fw.screens->SetScreen(ScreenManager::ScreenType::Pause);
  Step(1);
  for (engine::AudioSource* source :
       {audio.engine.audioSource.get(), audio.engineExtras.transmissionAudioSource.get(), audio.wheels.skidAudioSource.get(),
        audio.wheels.offroadAudioSource.get(), audio.drags.hardDragAudioSource.get(), audio.wind.windAudioSource.get()})
    EXPECT_FALSE(source->isPlaying()) << source->sceneObject()->name();
  EXPECT_TRUE(audio.WailSiren->isPlaying()) << "the siren goes on";

  Play();
  vehicles->ChangeSirenType(Siren::None);
  Step(1);
  EXPECT_FALSE(audio.WailSiren->isPlaying()) << "switched off, it stops sounding";
  EXPECT_EQ(lights(), std::string(siren.SirenLights.size(), '.'));
  EXPECT_TRUE(audio.engine.audioSource->isPlaying());
}

}  // namespace
}  // namespace zindle::test
