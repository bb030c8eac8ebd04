#pragma once
// PersonalisationManager: the consent screen shown before the first main menu. A switch (on by
// default) chooses between agreeing and declining; a preferences panel opens and closes; one
// continue button, whose caption follows the switch, leaves for the menu. Agreeing is stored
// in the ad manager's flag and the settings record and never asked again; declining stores
// nothing, so the screen comes back at the next start.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace engine {
class TweenAlpha;
class UIButton;
class UILabel;
class UIWidget;
}  // namespace engine

class PersonalisationManager : public engine::Behaviour {
  ENGINE_COMPONENT(PersonalisationManager)

 public:
  enum class TrackingAuthStatus { NOT_DETERMINED = 0, RESTRICTED = 1, DENIED = 2, AUTHORIZED = 3 };

  /// The first manager created.
  static engine::Ref<PersonalisationManager> Instance;
  /// Completion of a tracking-authorisation request.
  static engine::Event<TrackingAuthStatus> OnAuthRequestComplete;

  // Scene data
  engine::Ref<engine::UILabel> explanationLabel;
  /// Fades the preferences panel in and out.
  engine::Ref<engine::TweenAlpha> personalisationSettingsTween;
  /// Tinted by the switch; optional.
  engine::Ref<engine::UIWidget> personalisationSettingsBackground;
  /// The sentence under the switch.
  engine::Ref<engine::UILabel> personalisationSettingsLabel;
  /// The switch knob, moved by its left and right anchors.
  engine::Ref<engine::UIWidget> personalisationSliderForeground;
  /// The switch track, tinted by the switch.
  engine::Ref<engine::UIWidget> personalisationSliderBackground;
  engine::Ref<engine::UILabel> continueButtonLabel;
  engine::Ref<engine::UILabel> managePreferencesButtonLabel;
  engine::Ref<engine::UIButton> managePreferencesButton;

  // Runtime state
  bool isManagePreferencesOpen = false;
  bool isPersonalisationEnabled = true;

  PersonalisationManager() = default;

  /// The consent screen on top, the other screens closed.
  virtual void ShowAdPersonalisationScreen();
  void HideAdPersonalisationScreen();

  /// Opens or closes the preferences panel.
  void OnManagePreferencesClicked();
  /// Flips the switch and restyles the screen to match.
  void OnPreferenceToggled();
  /// Hides the screen and ends the flow.
  void OnContinueButtonClicked();
  bool IsPersonalisationEnabled() const { return isPersonalisationEnabled; }
  /// Stores consent when the switch is on, reports the choice and opens the main menu.
  void EndPersonalisationFlow();

  // --- Tracking authorisation: a system prompt elsewhere, nothing to ask on Android ---------
  TrackingAuthStatus GetAuthStatus() const { return TrackingAuthStatus::NOT_DETERMINED; }
  bool DoesSystemHandleTrackingAuth();
  /// Completes at once with NOT_DETERMINED.
  void RequestTrackingAuth();
  /// The system's settings page of this app.
  void OpenSettingsApp();
  /// The Android SDK level; 0 when it cannot be read.
  int GetMajorDeviceVersion();

  // Captions and texts the screen shows.
  static constexpr const char* kManageCaption = "[FFFF00]MANAGE[-]\n[sup]PREFERENCES[/sup]";
  static constexpr const char* kCloseCaption = "[FFFF00]CLOSE[-]\n[sup]PREFERENCES[/sup]";
  static constexpr const char* kAgreeCaption = "[FFFF00][b]AGREE & CONTINUE[-]\n[sup]PERSONALISED[/B][/sup]";
  static constexpr const char* kDeclineCaption = "[FFFF00][b]DECLINE & CONTINUE[-]\n[sup]UNPERSONALISED[/B][/sup]";
  static constexpr const char* kEnabledSentence =
      "Personalisation [00FF00]enabled[-], allowing a personalised & improve game experience!";
  static constexpr const char* kDisabledSentence =
      "Personalisation [FF0000]disabled[-], content won't be personalised which will negatively affect gameplay.";
  // Colours of the switch, on and off.
  static constexpr engine::Color kBackgroundOn{0.1803922f, 0.654902f, 0.2335321f, 1};
  static constexpr engine::Color kBackgroundOff{0.654902f, 0.2068862f, 0.1803922f, 1};
  static constexpr engine::Color kTrackOn{0.268698f, 0.764151f, 0.1477839f, 1};
  static constexpr engine::Color kTrackOff{0.7647059f, 0.2293955f, 0.1490196f, 1};

 protected:
  void Awake() override;
  void Start() override;

 private:
  void OnRequestComplete(TrackingAuthStatus status);
};
