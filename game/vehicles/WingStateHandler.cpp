/*
 * Folds and unfolds a pair of wings by easing values between 0 and 1 and posing the parts from
 * them. FoldOut and FoldIn set targets and a starting stage; UpdateWingFolds, run every frame,
 * eases yaw and roll, poses the parts and lets UnfoldStages or FoldStages step through the stages.
 * The deployed flag separately drives the wings' z scale and, with the jet flag, the player's
 * camera angle. On sets not marked as the player's, toggling changes the flag but not the fold
 * targets. FlipRight is a separate tool that rebuilds the left wing from the right.
 */
#include "game/vehicles/WingStateHandler.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/ParticleSystem.h"
#include "game/controls/CameraManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/vehicles/FlightHandler.h"

engine::Ref<WingStateHandler> WingStateHandler::Instance;

namespace {
constexpr const char* kTag = "vehicles";
using engine::Mathf;
using engine::Transform;
using engine::Vector3;
using Sound = SoundManager::SoundList;
using Stage = WingStateHandler::FOLDSTATE;

// A step of an eased value never passes its target, however long the frame was.
float Step(float rate, float dt) { return Mathf::Clamp01(rate * dt); }

void Show(Transform* t, bool shown) {
  // Accepts null for optional parts and writes the active state only when it differs.
  if (t && t->sceneObject()->activeSelf() != shown) t->sceneObject()->SetActive(shown);
}
}  // namespace

// --- Lifecycle ------------------------------------------------------------------------------

void WingStateHandler::Awake() {
  UpdateWingScale();
  // FoldIn must come before the instant pass, which snaps to tucked only when that is the target.
  // With the needed parts present, the same pass records their resting positions before anything
  // has shifted them.
  FoldIn();
  UpdateWingFolds(true);
}

// The set enabled last answers for the flight flag, replacing an earlier one.
void WingStateHandler::OnEnable() { Instance = this; }

void WingStateHandler::OnDisable() {
  // Cleared directly and not through ToggleWingState, so no sound plays. Instance still points
  // here while the set is disabled, and VehicleHandler must then read false.
  IsWingsDeployed = false;
  FoldIn();
  UpdateWingFolds(true);
}

void WingStateHandler::OnDestroy() {
  // Callers read the flight flag through Instance; a set that is gone must not answer.
  if (Instance.get() == this) Instance = nullptr;
}

FlightHandler* WingStateHandler::Flight() const {
  // A set without its own flight handler uses the shared one; the result can still be null.
  if (FlightHandler* f = flightHandler.get()) return f;
  return FlightHandler::Instance.get();
}

// Every wing sound goes through the positioned entry, at the set: the button clicks are 2D
// sources, so the position only matters to the 3D ones.
static void PlayAt(const Vector3& at, Sound sound, float pitch, float volume) {
  if (SoundManager* sounds = SoundManager::Instance.get()) sounds->PlaySound(sound, at, pitch, volume, false);
}

// --- Interface ------------------------------------------------------------------------------

void WingStateHandler::ToggleWingState(bool force, bool viaPlayerInteraction) {
  // With force the wings end deployed whatever they were, and a player set that is already open
  // starts its unfolding again.
  IsWingsDeployed = force ? true : !IsWingsDeployed;
  if (!IsPlayerWingHandler) return;
  SoundManager* sounds = SoundManager::Instance.get();
  const Vector3 at = transform()->position();
  if (IsWingsDeployed) {
    FoldOut();
    if (viaPlayerInteraction) PlayAt(at, Sound::gui1, 1, 1);
    // The opposite sound is stopped first, as a quick second toggle could otherwise leave both
    // playing.
    if (sounds) sounds->StopSound(Sound::WingIn);
    PlayAt(at, Sound::WingOut, 1, 0.1f);
  } else {
    FoldIn();
    if (viaPlayerInteraction) PlayAt(at, Sound::gui3, 1, 1);
    if (sounds) sounds->StopSound(Sound::WingOut);
    PlayAt(at, Sound::WingIn, 1, 0.1f);
  }
}

void WingStateHandler::FoldOut() {
  // Only the first slide gets its target here; UnfoldStages sets the second and third as their
  // turn comes.
  innerWingYawTarg = outerWingYawTarg = slideOutTarg = 1;
  foldstate = Stage::extending1;
  targetState = Stage::extended;
  PlayAt(transform()->position(), Sound::equip_assrifle, 1, 1);
}

void WingStateHandler::FoldIn() {
  // Folding enters at extending3 whatever stage was current, and FoldStages works down from there.
  // slideOutTarg keeps its value until the panels themselves slide in.
  innerWingYawTarg = outerWingYawTarg = slideOutTarg2 = 0;
  foldstate = Stage::extending3;
  targetState = Stage::tucked;
}

void WingStateHandler::SetWingState(bool State) {
  if (State != IsWingsDeployed) ToggleWingState(false, false);
}

void WingStateHandler::SetJetEngineState(bool State, engine::AudioSource* NitroLoopSFX) {
  // A null loop leaves the cached one in place; a new one is kept even when the state does not
  // change.
  if (NitroLoopSFX) CachedNitroLoop = NitroLoopSFX;
  if (State != IsJetEngineEnabled) ToggleJetEngineState();
}

void WingStateHandler::ToggleJetEngineState(engine::AudioSource* NitroLoopSFX) {
  if (NitroLoopSFX) CachedNitroLoop = NitroLoopSFX;
  ToggleJetEngineState();
}

void WingStateHandler::ToggleJetEngineState() {
  IsJetEngineEnabled = !IsJetEngineEnabled;
  SoundManager* sounds = SoundManager::Instance.get();
  engine::AudioSource* loop = CachedNitroLoop.get();
  engine::ParticleSystem* jets[] = {JetEngineParticlesLeft.get(), JetEngineParticlesRight.get()};
  if (!IsJetEngineEnabled) {
    for (engine::ParticleSystem* p : jets)
      if (p) p->Stop(true);
    if (sounds && loop) sounds->StopSound(loop, 1, 1, false);
    return;
  }
  for (engine::ParticleSystem* p : jets)
    if (p) p->Play(true);
  // The jets have started by now; without a sound manager or a cached loop they run silent.
  if (!sounds || !loop) return;
  if (!IsPlayerWingHandler) {
    sounds->PlaySound(loop, 1, 0.25f, true);
    return;
  }
  // On the player's set a first sound plays at once and the loop joins after kNitroLoopDelay;
  // other sets started the loop directly above.
  PlayAt(transform()->position(), Sound::NitroInitial, 1, 0.5f);
  sounds->PlaySoundDelayed(loop, 1, 0.25f, true, kNitroLoopDelay);
}

void WingStateHandler::UpdateWingScale() {
  Transform* left = LeftWing.get();
  Transform* right = RightWing.get();
  if (!left || !right) return;
  // With flipLeft the left wing is a mirrored copy of the right, so its x scale has to stay
  // negative each time the scale is rewritten.
  left->SetLocalScale({flipLeft ? -1.0f : 1.0f, 1, ZWingScale});
  right->SetLocalScale({1, 1, ZWingScale});
}

// --- Per frame ------------------------------------------------------------------------------

void WingStateHandler::Update() {
  UpdateWingFolds(false);
  const float dt = engine::Time::deltaTime();
  bool changed = false;
  if (IsWingsDeployed && ZWingScale < 1) {
    // Driven by time and clamped, so the full change takes one second at any frame rate.
    ZWingScale = std::min(ZWingScale + dt, 1.0f);
    UpdateWingScale();
    changed = true;
  } else if (!IsWingsDeployed && ZWingScale > 0) {
    ZWingScale = std::max(ZWingScale - dt, 0.0f);
    UpdateWingScale();
    changed = true;
  }
  if (IsJetEngineEnabled && JetEngineActivationPercent < 1) {
    JetEngineActivationPercent = std::min(JetEngineActivationPercent + dt, 1.0f);
    changed = true;
  } else if (!IsJetEngineEnabled && JetEngineActivationPercent > 0) {
    JetEngineActivationPercent = std::max(JetEngineActivationPercent - dt, 0.0f);
    changed = true;
  }
  // The camera is written only while a value moves and left alone once both are at rest. Wings
  // fully out with the jets at half give 60 + 10 + 10 = 80.
  if (changed && IsPlayerWingHandler)
    if (CameraManager* camera = camMan()) camera->SetCameraFOV(60 + 10 * ZWingScale + 20 * JetEngineActivationPercent);
}

bool WingStateHandler::HasRequiredParts() const {
  // UpdateWingFolds and its helpers use these four without checking them, so this must hold before
  // a pose is written. The outer panels and fins are optional.
  return foldingWingLeft && foldingWingRight && flapLeft && flapRight;
}

void WingStateHandler::UpdateWingFolds(bool instant) {
  const float dt = engine::Time::deltaTime();
  // Each eased value closes a fraction of its remaining gap: with a rate of 5 and a 0.02 s frame,
  // a tenth of it.
  innerWingYawVal += (innerWingYawTarg - innerWingYawVal) * Step(foldSpeed1, dt);
  outerWingYawPercent += (outerWingYawTarg - outerWingYawPercent) * Step(foldSpeed2, dt);
  // The outer panel rolls out only once its yaw is past 0.9, and starts rolling back as soon as
  // folding brings the yaw down to that mark.
  outerWingRollTarg = outerWingYawPercent > 0.9f ? 1.0f : 0.0f;
  outerWingRollPercent += (outerWingRollTarg - outerWingRollPercent) * Step(foldSpeed2, dt);
  if (instant) {
    innerWingYawVal = innerWingYawTarg;
    outerWingYawPercent = outerWingYawTarg;
    innerWingRollPercent = outerWingRollPercent = innerWingRollTarg;
    slideOutVal = slideOutTarg;
    // A fold asked for at once ends tucked: flaps and fins in, whatever the stage was.
    if (targetState == Stage::tucked) {
      slideOutTarg = slideOutVal = 0;
      slideOutTarg2 = slideOutVal2 = 0;
      slideOutTarg3 = slideOutVal3 = 0;
      outerWingRollPercent = 0;
      // From tucked, the FoldStages call below has no stage left to step down.
      foldstate = Stage::tucked;
    }
  }

  if (!HasRequiredParts()) {
    if (IsPlayerWingHandler && !m_warnedMissing) {
      engine::Log::Warning(kTag, sceneObject()->name() + ": no inner panels or flaps, the wings are not posed");
      m_warnedMissing = true;
    }
    // The stages advance even without the parts, so foldstate still reaches its end and the
    // unfolding sounds still play.
    if (targetState == Stage::extended) UnfoldStages(dt);
    else FoldStages(dt);
    return;
  }
  UpdatePoses();
  UpdateVisibility();
  if (doesScale) UpdateScales();
  UpdateFlaps(dt);
  UpdateTrails();
  if (targetState == Stage::extended) UnfoldStages(dt);
  else FoldStages(dt);
  // Taken once, before UpdateSlides first moves the parts. A later reading would include the slide
  // offset, and the parts would drift.
  if (!gotInitialWingsPos) {
    leftWingOriginalPos = foldingWingLeft->localPosition();
    rightWingOriginalPos = foldingWingRight->localPosition();
    leftFlapOriginalPos = flapLeft->localPosition();
    rightFlapOriginalPos = flapRight->localPosition();
    gotInitialWingsPos = true;
  }
  UpdateSlides();
}

void WingStateHandler::UpdatePoses() {
  // Blends from the inside to the outside angle: for 80 inside and 0 outside, a value of 0.25
  // gives 80 - 20 = 60 degrees.
  const float innerRight = wingAngleInsideRight + (wingAngleOutside - wingAngleInsideRight) * innerWingYawVal;
  const float innerLeft = wingAngleInsideLeft + (wingAngleOutside - wingAngleInsideLeft) * innerWingYawVal;
  foldingWingRight->SetLocalEulerAngles({0, innerRight, 0});
  foldingWingLeft->SetLocalEulerAngles({0, innerLeft, 0});
  if (Transform* outer = foldingWingRight2.get()) {
    // The outer panel runs on its own percentage, so the two fold speeds decide whether it trails
    // the inner one.
    const float yaw = wingAngleInsideRight + (wingAngleOutside - wingAngleInsideRight) * outerWingYawPercent;
    const float roll = rightWingZAngleInside + (rightWingZAngleOutside - rightWingZAngleInside) * outerWingRollPercent;
    outer->SetLocalEulerAngles({0, yaw, roll});
  }
  if (Transform* outer = foldingWingLeft2.get()) {
    const float yaw = wingAngleInsideLeft + (wingAngleOutside - wingAngleInsideLeft) * outerWingYawPercent;
    float roll = leftWingZAngleInside + (leftWingZAngleOutside - leftWingZAngleInside) * outerWingRollPercent;
    // A mirrored panel needs the opposite roll to match the other side.
    if (flipLeft) roll = -roll;
    outer->SetLocalEulerAngles({0, yaw, roll});
  }
}

void WingStateHandler::UpdateVisibility() {
  // Parts appear as soon as unfolding is asked for. When folding, each stays visible until the
  // value that folds it is down to 0.01, so it does not vanish in mid-move.
  const bool unfolding = targetState != Stage::tucked;
  const bool outer = unfolding || outerWingYawPercent > 0.01f;
  const bool flaps = unfolding || slideOutVal2 > 0.01f;
  const bool inner = unfolding || slideOutVal > 0.01f;
  Show(foldingWingLeft2.get(), outer);
  Show(foldingWingRight2.get(), outer);
  Show(flapLeft.get(), flaps);
  Show(flapRight.get(), flaps);
  Show(foldingWingLeft.get(), inner);
  Show(foldingWingRight.get(), inner);
  Show(vertLeft.get(), unfolding || slideOutVal3 > 0.01f);
  Show(vertRight.get(), unfolding || slideOutVal3 > 0.01f);
}

void WingStateHandler::UpdateScales() {
  const bool sliding = slideOutTarg - slideOutVal > 0.01f;
  // The panels keep a fifth of their depth while sliding out; then the second slide opens them, so
  // a value of 0.5 gives 0.2 + 0.4 = 0.6.
  const float z = sliding ? 0.2f : 0.2f + 0.8f * slideOutVal2;
  foldingWingLeft->SetLocalScale({flipLeft ? -slideOutVal : slideOutVal, 1, z});
  foldingWingRight->SetLocalScale({slideOutVal, 1, z});
  for (Transform* fin : {vertLeft.get(), vertRight.get()}) {
    if (!fin) continue;
    Vector3 s = fin->localScale();
    // Only the height follows the third slide; the fin's other two scales are kept.
    s.y = slideOutVal3;
    fin->SetLocalScale(s);
  }
}

void WingStateHandler::UpdateFlaps(float dt) {
  const bool sliding = slideOutTarg - slideOutVal > 0.01f;
  // During the slide the flaps already have their full target width, while panels that scale are
  // still growing. Afterwards both follow the same values.
  Vector3 scale = sliding ? Vector3(slideOutTarg, 1, 0.2f) : Vector3(slideOutVal, 1, 0.2f + 0.8f * slideOutVal2);
  flapRight->SetLocalScale(scale);
  if (flipLeft) scale.x = -scale.x;
  flapLeft->SetLocalScale(scale);

  const FlightHandler* flight = Flight();
  const float steer = flight ? flight->input_player_x : 0.0f;
  const float throttle = flight ? flight->input_player_y : 0.0f;
  // Throttle moves both flaps together and steering moves them apart: with flapPitchMax at 30,
  // steering of 1 alone gives -30 and 30, and adding a throttle of 1 gives 0 and 60.
  flapLeftTarg = flapPitchMax * (throttle - steer);
  flapRightTarg = flapPitchMax * (throttle + steer);
  flapLeftVal += (flapLeftTarg - flapLeftVal) * Step(flapSpeed, dt);
  flapRightVal += (flapRightTarg - flapRightVal) * Step(flapSpeed, dt);
  // The flaps turn with the inner panels by copying their yaw, so UpdatePoses has to run earlier
  // in the frame.
  flapLeft->SetLocalEulerAngles({flapLeftVal, Mathf::DeltaAngle(0, foldingWingLeft->localEulerAngles().y), 0});
  flapRight->SetLocalEulerAngles({flapRightVal, Mathf::DeltaAngle(0, foldingWingRight->localEulerAngles().y), 0});
}

void WingStateHandler::UpdateTrails() {
  engine::ParticleSystem* a = newParticle1.get();
  engine::ParticleSystem* b = newParticle2.get();
  if (!a || !b) return;
  // The trails go by the same test as the outer panels' visibility.
  const bool on = targetState != Stage::tucked || outerWingYawPercent > 0.01f;
  const FlightHandler* flight = Flight();
  const float engine = flight ? flight->engineTargetValue : 0.0f;
  for (engine::ParticleSystem* p : {a, b}) {
    p->emission.enabled = on;
    // With a base of 1, a full size of 2 and an engine value of 0.5, the lifetime is 1 + 2 * 0.5 *
    // 0.5 = 1.5.
    p->main.startLifetime = particleSystemBaseSpeed + particleSystemFullSize * engine * 0.5f;
  }
}

void WingStateHandler::UnfoldStages(float dt) {
  const Vector3 at = transform()->position();
  // The stages are separate tests and not an else chain, so a stage that finishes hands over to
  // the next in the same update.
  if (foldstate == Stage::extending1) {
    slideOutTarg = 1;
    slideOutVal += (1 - slideOutVal) * Step(wingSlideSpeed * 6, dt);
    slideOutVal2 = 0;
    // Easing may only creep toward 1, so 0.99 counts as done and is snapped. From 0 with a step of
    // 0.5 the slide goes 0.5, 0.75, 0.875 and ends on the seventh update.
    if (slideOutVal >= 0.99f) {
      slideOutVal = 1;
      slideOutTarg2 = 1;
      foldstate = Stage::extending2;
      PlayAt(at, Sound::equip_assrifle, 1, 1);
    }
  }
  if (foldstate == Stage::extending2) {
    slideOutVal = 1;
    slideOutVal2 += (1 - slideOutVal2) * Step(wingSlideSpeed * 6, dt);
    if (slideOutVal2 >= 0.99f) {
      slideOutVal2 = 1;
      foldstate = Stage::extending3;
      PlayAt(at, Sound::equip_sniperbolt2, 1, 1);
    }
  }
  if (foldstate == Stage::extending3) {
    // Both earlier slides are held at 1 while the fins rise, at less than a quarter of the rate
    // used before.
    slideOutVal = slideOutVal2 = 1;
    slideOutTarg3 = 1;
    slideOutVal3 += (1 - slideOutVal3) * Step(wingSlideSpeed * 1.4f, dt);
    if (slideOutVal3 >= 0.99f) {
      slideOutVal3 = 1;
      foldstate = Stage::extended;
    }
  }
}

void WingStateHandler::FoldStages(float dt) {
  if (foldstate == Stage::extending3) {
    // The fins wait one update: the stage steps down first.
    foldstate = Stage::extending2;
  } else {
    // Not tied to one stage: the fins go on shrinking during the other folds and even once tucked.
    slideOutTarg3 = 0;
    slideOutVal3 -= slideOutVal3 * Step(wingSlideSpeed * 12, dt);
  }
  if (foldstate == Stage::extending2) {
    // The panels stay fully out until the second slide is in, the reverse of the unfolding order.
    slideOutVal = 1;
    slideOutTarg2 = 0;
    slideOutVal2 -= slideOutVal2 * Step(wingSlideSpeed * 8, dt);
    if (slideOutVal2 <= 0.01f) {
      slideOutVal2 = 0;
      foldstate = Stage::extending1;
    }
  }
  if (foldstate == Stage::extending1) {
    slideOutTarg = 0;
    slideOutVal -= slideOutVal * Step(wingSlideSpeed * 8, dt);
    slideOutVal2 = 0;
    if (slideOutVal <= 0.01f) {
      slideOutVal = 0;
      foldstate = Stage::tucked;
    }
  }
}

void WingStateHandler::UpdateSlides() {
  // This is 0 when fully out and 1 when tucked. Offsets are added to the recorded resting
  // positions, so they cannot build up: at a slide of 0.75 an offset of 0.4 shifts a part by 0.1.
  const float in = 1 - slideOutVal;
  foldingWingLeft->SetLocalPosition(leftWingOriginalPos + Vector3(1, 0, 0) * (in * leftWingInsideOffset));
  foldingWingRight->SetLocalPosition(rightWingOriginalPos + Vector3(-1, 0, 0) * (in * rightWingInsideOffset));
  flapLeft->SetLocalPosition(leftFlapOriginalPos + Vector3(1, 0, 0) * (in * leftFlapInsideOffset));
  flapRight->SetLocalPosition(rightFlapOriginalPos + Vector3(-1, 0, 0) * (in * rightFlapInsideOffset));
}

// --- Authoring ------------------------------------------------------------------------------

namespace {
std::string LeftName(const std::string& rightName) {
  std::string lower = rightName;
  // The whole name is lowered before the first "right" is replaced, so "WingRight2" becomes
  // "wingleft2". The unsigned char parameter matters, as tolower is undefined for most negative
  // values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (std::size_t at = lower.find("right"); at != std::string::npos) lower.replace(at, 5, "left");
  return lower;
}

Transform* MirroredCopy(engine::Scene& scene, Transform* right) {
  engine::SceneObject* copy = scene.Instantiate(right->sceneObject(), right->parent());
  Transform* t = copy->transform();
  copy->SetName(right->sceneObject()->name() + "_flipped");
  Vector3 p = right->localPosition();
  // Mirrored by negating x in both position and scale under the same parent; the local angles are
  // kept.
  p.x = -p.x;
  t->SetLocalPosition(p);
  t->SetLocalEulerAngles(right->localEulerAngles());
  Vector3 s = right->localScale();
  s.x = -s.x;
  t->SetLocalScale(s);
  copy->SetName(LeftName(right->sceneObject()->name()));
  return t;
}

Transform* FindDeep(Transform* root, const std::string& name) {
  if (!root) return nullptr;
  for (int i = 0; i < root->childCount(); ++i) {
    Transform* c = root->GetChild(i);
    // Searches depth first and returns the first match; the root's own name is not tested.
    if (c->sceneObject()->name() == name) return c;
    if (Transform* found = FindDeep(c, name)) return found;
  }
  return nullptr;
}
}  // namespace

void WingStateHandler::FlipRight() {
  // UpdateWingScale, UpdateScales and UpdateFlaps give the left side a negative x scale only with
  // flipLeft set; without it they would undo the mirroring made here.
  if (!flipLeft) {
    engine::Log::Error(kTag, "flip left first!");
    return;
  }
  engine::Scene& s = scene();
  for (Transform* old : {foldingWingLeft.get(), foldingWingLeft2.get(), flapLeft.get(), vertLeft.get()})
    if (old) s.DestroyImmediate(old->sceneObject());
  // The flap is copied by itself; the outer panel, fin and trail are looked for inside the copy of
  // the inner panel.
  if (flapRight) flapLeft = MirroredCopy(s, flapRight.get());
  if (!foldingWingRight) return;
  foldingWingLeft = MirroredCopy(s, foldingWingRight.get());
  auto adopt = [&](Transform* right) -> Transform* {
    // Parts in the copy are looked up by their right-hand names, so the renaming has to come after
    // the search. A part not found there gives null.
    Transform* found = right ? FindDeep(foldingWingLeft.get(), right->sceneObject()->name()) : nullptr;
    if (found) found->sceneObject()->SetName(LeftName(found->sceneObject()->name()));
    return found;
  };
  foldingWingLeft2 = adopt(foldingWingRight2.get());
  vertLeft = adopt(vertRight.get());
  // An existing second trail is kept.
  if (newParticle1 && !newParticle2) {
    if (Transform* trail = adopt(newParticle1->transform())) newParticle2 = trail->sceneObject()->GetComponent<engine::ParticleSystem>();
  }
}
