/*
 * Shows a modal box with either one confirm button or a yes and no pair. The ShowMessage overloads
 * only choose the kind; both kinds go through Open for the widgets, sound and banner, then store
 * their callbacks. A click runs the stored callback and ends in Close, which empties both slots
 * and returns the banner level. There is a single box and no queue, so a new message takes over
 * the one on show.
 */
#include "game/framework/feedback/MessagePopupManager.h"

#include "engine/ui/UILabel.h"
#include "game/framework/feedback/AdBannerOverlay.h"
#include "game/framework/feedback/SoundManager.h"

namespace {

// Unset scene references are skipped here and in SetText, so a box with some widgets missing still
// opens.
void ShowObject(const engine::Ref<engine::SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

void SetText(const engine::Ref<engine::UILabel>& label, const std::string& text) {
  if (label) label->SetText(text);
}

}  // namespace

void MessagePopupManager::Awake() {
  if (!Instance) Instance = this;
}

void MessagePopupManager::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void MessagePopupManager::ShowMessage(const std::string& Title, const std::string& Body) {
  ShowStandardMessage(Title, Body);
}

void MessagePopupManager::ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y) {
  ShowStandardMessage(Title, Body, std::move(Y));
}

// A string after the first callback keeps the one-button box and labels its button; a second
// callback in that place selects the question box instead.
void MessagePopupManager::ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                                      const std::string& ConfirmString) {
  ShowStandardMessage(Title, Body, std::move(Y), ConfirmString);
}

void MessagePopupManager::ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                                      CallbackFunction N) {
  // The overload decides the kind of box, not the callbacks: with an empty N the no button still
  // shows and simply closes the box.
  ShowQuestionMessage(Title, Body, std::move(Y), std::move(N));
}

void MessagePopupManager::ShowMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                                      CallbackFunction N, const std::string& YesString, const std::string& NoString) {
  ShowQuestionMessage(Title, Body, std::move(Y), std::move(N), YesString, NoString);
}

void MessagePopupManager::ShowStandardMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                                              const std::string& ConfirmString) {
  Open(Title, Body, false);
  SetText(OkLabel, ConfirmString);
  // The one-button box uses the yes slot for its callback, so OnYesClick is the handler that runs
  // it.
  StoredYesFunction = std::move(Y);
  // A box it replaced must not answer through the hidden no button.
  StoredNoFunction = nullptr;
}

void MessagePopupManager::ShowQuestionMessage(const std::string& Title, const std::string& Body, CallbackFunction Y,
                                              CallbackFunction N, const std::string& YesString,
                                              const std::string& NoString) {
  Open(Title, Body, true);
  SetText(YesLabel, YesString);
  SetText(NoLabel, NoString);
  // Both slots are overwritten, so the callbacks of a box being replaced are dropped without being
  // called.
  StoredYesFunction = std::move(Y);
  StoredNoFunction = std::move(N);
}

void MessagePopupManager::Open(const std::string& Title, const std::string& Body, bool question) {
  if (SoundManager* sound = SoundManager::Instance.get()) sound->PlaySound(SoundManager::SoundList::NotificationBeep);
  ShowObject(Container, true);
  SetText(TitleLabel, Title);
  SetText(BodyLabel, Body);
  // Both kinds share one container, so all three button groups are set each time; otherwise
  // buttons from the previous kind would stay visible.
  ShowObject(YesContainer, question);
  ShowObject(NoContainer, question);
  ShowObject(OkContainer, !question);
  m_open = true;
  // One level per box: a box that replaces an open one keeps the level it holds.
  AdBannerOverlay& banner = AdBannerOverlay::Get();
  // The flag records that this popup really pushed a level. Opening A and then B over it pushes
  // once, and the single Close gives back one. If no ad manager exists at opening, the flag stays
  // false and Close gives nothing back.
  if (!m_hidesBanner && banner.HasAdManager()) {
    banner.HideAsOverlay();
    m_hidesBanner = true;
  }
}

// The callback runs before the box closes; it is copied first because it may open a new box.
void MessagePopupManager::OnYesClick() {
  if (CallbackFunction callback = StoredYesFunction) callback();
  Close();
}

void MessagePopupManager::OnNoClick() {
  // An empty slot skips the call, so the click only closes the box.
  if (CallbackFunction callback = StoredNoFunction) callback();
  Close();
}

void MessagePopupManager::Close() {
  StoredYesFunction = nullptr;
  StoredNoFunction = nullptr;
  ShowObject(Container, false);
  m_open = false;
  if (m_hidesBanner) {
    // Cleared before the level is returned, so a further Close finds nothing left to give back.
    m_hidesBanner = false;
    AdBannerOverlay::Get().ShowActiveBanner();
  }
}
