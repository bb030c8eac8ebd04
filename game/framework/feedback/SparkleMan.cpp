/*
 * Duplicates the first sprites at creation, then flies the sprites from a source widget to a
 * target widget when Go is called. Awake builds one SData per sprite, Go resets them with fresh
 * random timing, and Update advances the unfinished ones until all have landed. Go must follow
 * Awake, since without spriteData it has nothing to start.
 */
#include "game/framework/feedback/SparkleMan.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIWidget.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/jobs/BikeSelect.h"

void SparkleMan::Awake() {
  lastInstance = this;
  // Five more copies of each of the first two sprites, beside their originals.
  const std::size_t originals = sprites.size();
  // Bounded by the count taken before copying, as the copies are appended to the same list. Two
  // filled entries end up as 12 sprites: 2 originals and 10 copies.
  for (std::size_t i = 0; i < 2 && i < originals; ++i) {
    engine::UISprite* original = sprites[i].get();
    if (!original) continue;
    engine::Transform* t = original->transform();
    for (int c = 0; c < kCopiesPerSprite; ++c) {
      engine::SceneObject* copy = scene().Instantiate(original->sceneObject(), t->parent());
      copy->transform()->SetLocalPosition(t->localPosition());
      copy->transform()->SetLocalRotation(t->localRotation());
      copy->transform()->SetLocalScale(t->localScale());
      sprites.emplace_back(copy->GetComponent<engine::UISprite>());
    }
  }
  spriteData.clear();
  for (const auto& sprite : sprites) {
    SData d;
    d.mySprite = sprite;
    d.sourceSprite = sourceSprite;
    d.targetSprite = targetSprite;
    spriteData.push_back(d);
  }
}

// With a delay of 0.6 s, 1.5 s after Go gives (1.5 - 0.6) / 1.5 = 0.6, and the value passes 1
// after 2.1 s.
float SparkleMan::Progress(const SData& d, float now) {
  return std::max(0.0f, (now - d.timeWhenShown - d.moveDelay) / kFlightTime);
}

bool SparkleMan::allComplete() const {
  for (const SData& d : spriteData)
    if (!d.complete) return false;
  return true;
}

void SparkleMan::Go() {
  SparkleMan* source = lastInstance ? lastInstance.get() : this;
  const float now = engine::Time::realtimeSinceStartup();
  for (SData& d : spriteData) {
    d.xAmplitude = source->xAmplitude;
    d.yAmplitude = source->yAmplitude;
    d.xPeriod = source->xPeriod;
    d.yPeriod = source->yPeriod;
    d.timeWhenShown = now;
    d.xTimeOffset = engine::Random::Range(0.0f, 100.0f);
    d.yTimeOffset = engine::Random::Range(0.0f, 100.0f);
    d.moveDelay = engine::Random::Range(0.5f, 0.9f);
    d.complete = false;
    d.wasNearEnd = false;
    if (engine::UISprite* s = d.mySprite.get()) {
      if (d.sourceSprite) s->transform()->SetPosition(d.sourceSprite->transform()->position());
      s->sceneObject()->SetActive(true);
    }
    // Applied at once so the sprite starts nearly invisible and tiny instead of showing as its
    // last flight left it.
    UpdateSparkle(d);
  }
}

bool SparkleMan::UpdateSparkle(SData& d) {
  const float now = engine::Time::realtimeSinceStartup();
  const float p = Progress(d, now);
  // Arrival is decided before the widgets are checked, so a sparkle with a missing sprite still
  // completes and does not hold up Update.
  if (p > 1) {
    d.complete = true;
    return true;
  }
  if (p > 0.9f && !d.wasNearEnd) {
    d.wasNearEnd = true;
    if (SoundManager* sound = soundMan()) sound->PlaySound(SoundManager::SoundList::LevelPassed);
  }
  engine::UISprite* s = d.mySprite.get();
  if (!s || !d.sourceSprite || !d.targetSprite) return false;
  const engine::Vector3 from = d.sourceSprite->transform()->position();
  const engine::Vector3 to = d.targetSprite->transform()->position();
  const float t = engine::Time::time();
  engine::Vector3 wobble(d.xAmplitude * std::sin((t + d.xTimeOffset) * d.xPeriod),
                         d.yAmplitude * std::sin((t + d.yTimeOffset) * d.yPeriod), 0);
  s->transform()->SetPosition(from + (to - from) * engine::Mathf::Clamp01(posCurve.Evaluate(p)) + wobble);
  // Fades in over the first real second after Go, scaled by the curve: 0.5 s in, a curve value of
  // 1 gives 0.5 for both opacity and size.
  float alpha = engine::Mathf::Clamp01(now - d.timeWhenShown) * alphaCurve.Evaluate(p);
  s->SetAlpha(alpha);
  s->transform()->SetLocalScale(engine::Vector3(alpha, alpha, alpha));
  return false;
}

void SparkleMan::Update() {
  // Leaving here when nothing flies makes the refresh below run once per flight, in the frame the
  // last sparkle lands.
  if (allComplete()) return;
  for (SData& d : spriteData)
    if (!d.complete) UpdateSparkle(d);
  if (!allComplete()) return;
  ScreenManager* screens = screenMan();
  if (screens && !screens->IsScreenTopmost(ScreenManager::ScreenType::Ingame) && BikeSelect::self)
    BikeSelect::self->UpdateScreen();
}
