/*
 * Links one UITexture widget to the events of IAS_Manager. The picture and ad data for adSize and
 * adOffset are pulled in SetupAdvert, which runs on enable and again when an event names this
 * size; isTextureAssigned blocks repeats until a forced change, a reset or a disable clears it.
 * Awake has to find the widget first, since the other methods work through selfTexture. For an
 * animated promo, OnIASAnimationReady starts the frame steps in Update, which read the texture
 * entry under activeAdTextureId.
 */
#include "game/promo/IAS_Handler.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UITexture.h"
#include "game/promo/IAS_Manager.h"

namespace {
constexpr const char* kTag = "promo";
}

void IAS_Handler::Awake() {
  selfTexture = GetComponent<engine::UITexture>();
  engine::UITexture* texture = selfTexture.get();
  if (!texture) {
    engine::Log::Error(kTag, sceneObject()->name() + ": the promo object has no UITexture");
    return;
  }
  storedAspectRatio = texture->keepAspectRatio;
  storedRightAnchorTransform = texture->rightAnchor.target;
  storedRightAnchorRelative = texture->rightAnchor.relative;
  storedRightAnchorAbsolute = texture->rightAnchor.absolute;
  storedLeftAnchorRelative = texture->leftAnchor.relative;
  storedLeftAnchorAbsolute = texture->leftAnchor.absolute;
}

void IAS_Handler::OnEnable() {
  IAS_Manager::OnIASImageDownloaded.Add(this, &IAS_Handler::OnIASReady);
  IAS_Manager::OnForceChangeWanted.Add(this, &IAS_Handler::OnIASForced);
  IAS_Manager::OnIASForceReset.Add(this, &IAS_Handler::OnIASForceReset);
  IAS_Manager::OnAnimatedTexturesReady.Add(this, &IAS_Handler::OnIASAnimationReady);
  // Events raised while this object was disabled were missed, so an image that is already loaded
  // has to be picked up here.
  SetupAdvert();
}

void IAS_Handler::OnDisable() {
  IAS_Manager::OnIASImageDownloaded.Remove(this, &IAS_Handler::OnIASReady);
  IAS_Manager::OnForceChangeWanted.Remove(this, &IAS_Handler::OnIASForced);
  IAS_Manager::OnIASForceReset.Remove(this, &IAS_Handler::OnIASForceReset);
  IAS_Manager::OnAnimatedTexturesReady.Remove(this, &IAS_Handler::OnIASAnimationReady);
  isTextureAssigned = false;
}

void IAS_Handler::SetupAdvert() {
  if (isTextureAssigned || !IAS_Manager::IsAdReady(adSize, adOffset)) return;
  isActiveTextureAnimated = false;
  std::shared_ptr<engine::Texture2D> image = IAS_Manager::GetAdTexture(adSize, adOffset);
  engine::UITexture* texture = selfTexture.get();
  if (!image || !texture) return;
  texture->SetMainTexture(image);
  isTextureAssigned = true;
  const AdData* ad = IAS_Manager::GetAdData(adSize, adOffset);
  if (!ad) return;
  activeId = ad->adUniqueId;
  activeAdTextureId = ad->adTextureId;
  activeUrl = ad->adUrl;
  IAS_Manager* manager = IAS_Manager::instance.get();
  if (!manager) return;
  // OnImpression drops an id it has already logged, so running the setup again after a disable
  // adds no second ping.
  manager->OnImpression(activeId);
  if (IAS_Manager::IsAnimatedAdTexture(adSize, adOffset, ad))
    manager->LoadAnimatedTextures(activeAdTextureId, adSize, adOffset);
}

void IAS_Handler::OnIASReady(IASAdSize size) {
  if (size == adSize) SetupAdvert();
}

void IAS_Handler::OnIASForced(IASAdSize size) {
  if (size != adSize) return;
  // If the new promo is not loaded yet, SetupAdvert returns early and the old picture stays until
  // OnIASReady. The id of -1 makes a late animation event for the old promo fall through.
  isTextureAssigned = false;
  isActiveTextureAnimated = false;
  activeAdTextureId = -1;
  SetupAdvert();
}

void IAS_Handler::OnIASForceReset() {
  isTextureAssigned = false;
  isActiveTextureAnimated = false;
  activeAdTextureId = -1;
  if (engine::UITexture* texture = selfTexture.get()) texture->SetMainTexture(nullptr);
}

void IAS_Handler::OnIASAnimationReady(int adTextureId) {
  // Without the second test, an event carrying -1 would match a widget that has no promo.
  if (adTextureId != activeAdTextureId || adTextureId < 0) return;
  isActiveTextureAnimated = true;
  activeFrameIndex = 0;
  timeSinceLastFrame = 0;
  // A zero wait lets the next Update take frame 0 again and set its real duration; ShowFrame only
  // puts up the picture.
  timeUntilNextFrame = 0;
  ShowFrame(0);
}

void IAS_Handler::Update() {
  if (!isActiveTextureAnimated) return;
  timeSinceLastFrame += engine::Time::unscaledDeltaTime();
  if (timeSinceLastFrame < timeUntilNextFrame) return;
  IAS_Manager* manager = IAS_Manager::instance.get();
  const IAS_Manager::IASTextureData* data = manager ? manager->TextureData(activeAdTextureId) : nullptr;
  // A list shorter than announced, or none at all, stops the animation on the picture shown.
  int frames = data ? std::min(data->animationFrames, static_cast<int>(data->animatedTextureFrames.size())) : 0;
  if (frames <= 0) {
    isActiveTextureAnimated = false;
    return;
  }
  if (activeFrameIndex >= frames) activeFrameIndex = 0;
  const auto& frame = data->animatedTextureFrames[static_cast<std::size_t>(activeFrameIndex)];
  // Time beyond the frame's duration is dropped, so one Update moves one frame at most: a 0.10 s
  // frame with updates every 0.04 s changes at 0.12 s.
  timeSinceLastFrame = 0;
  timeUntilNextFrame = frame.timeUntilFrameChange;
  if (++activeFrameIndex >= frames) activeFrameIndex = 0;
  if (engine::UITexture* texture = selfTexture.get(); texture && frame.texture) texture->SetMainTexture(frame.texture);
}

void IAS_Handler::ShowFrame(int index) {
  IAS_Manager* manager = IAS_Manager::instance.get();
  const IAS_Manager::IASTextureData* data = manager ? manager->TextureData(activeAdTextureId) : nullptr;
  if (!data || index < 0 || index >= static_cast<int>(data->animatedTextureFrames.size())) return;
  const auto& frame = data->animatedTextureFrames[static_cast<std::size_t>(index)];
  if (engine::UITexture* texture = selfTexture.get(); texture && frame.texture) texture->SetMainTexture(frame.texture);
}

void IAS_Handler::OnClick() { DoClick(); }
void IAS_Handler::OnControllerSelect() { DoClick(); }

void IAS_Handler::DoClick() {
  if (adWasDisabled || !selfTexture || activeUrl.empty()) return;
  IAS_Manager* manager = IAS_Manager::instance.get();
  if (!manager) return;
  // The click ping goes first because OpenURL waits for pings in flight before it leaves for the
  // link.
  manager->OnClick(activeId);
  manager->OpenURL(activeUrl);
}
