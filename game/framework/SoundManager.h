#pragma once
// SoundManager: the 27 named sounds. Declared with the members the framework calls; sources,
// fades and the master pitch come with the sound manager's own work.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class SoundManager : public engine::Behaviour {
  ENGINE_COMPONENT(SoundManager)

 public:
  enum class SoundList {
    WaterSplash = 0, SirenStinger, SirenWail, SirenYelp, NotificationBeep, MenuMusic, EnterVehicle,
    ExitVehicle, Radio_AcceptJob1, Radio_AcceptJob2, Radio_OnScene1, Radio_OnScene2, Radio_PromptJob1,
    Radio_PromptJob2, Radio_PromptJob3, Radio_PromptJob4, Radio_Random1, Radio_Random2, WingIn, WingOut,
    NitroInitial, LevelPassed, CashBing, gui1, gui3, equip_assrifle, equip_sniperbolt2,
  };

  static engine::Ref<SoundManager> Instance;

  SoundManager() = default;

  /// Plays a sound at a world point. Not built yet: does nothing (virtual for tests).
  virtual void PlaySound(SoundList /*RequestedSound*/, const engine::Vector3& /*Position*/, float /*Pitch*/ = 1,
                         float /*Volume*/ = 1, bool /*Loop*/ = false) {}

 protected:
  // The last instance wins.
  void Awake() override { Instance = this; }
};

inline engine::Ref<SoundManager> SoundManager::Instance;
