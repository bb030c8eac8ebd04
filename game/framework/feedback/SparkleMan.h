#pragma once
// SparkleMan: the cash sparkles that fly from a source widget to the cash counter on every
// award, wobbling on the way; the last to land refreshes the garage screen outside play.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "game/framework/MonoBase.h"

namespace engine {
class UISprite;
class UIWidget;
}  // namespace engine

/// One flying sprite.
struct SData {
  engine::Ref<engine::UISprite> mySprite;
  bool complete = true;
  bool wasNearEnd = false;
  float xAmplitude = 0, yAmplitude = 0, xPeriod = 0, yPeriod = 0;
  float xTimeOffset = 0, yTimeOffset = 0;
  float moveDelay = 1;  // s, real time
  engine::Ref<engine::UIWidget> targetSprite, sourceSprite;
  float timeWhenShown = 0;  // s, real time
};

class SparkleMan : public MonoBase {
  ENGINE_COMPONENT(SparkleMan)

 public:
  static constexpr float kFlightTime = 1.5f;  // s, real time after the delay
  static constexpr int kCopiesPerSprite = 5;

  /// The instance created or enabled last.
  static engine::Ref<SparkleMan> lastInstance;

  engine::AnimationCurve posCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  engine::AnimationCurve alphaCurve = engine::AnimationCurve::Linear(0, 1, 1, 1);
  engine::Ref<engine::UIWidget> sourceSprite, targetSprite;
  std::vector<engine::Ref<engine::UISprite>> sprites;
  float xAmplitude = 0.1f;
  float yAmplitude = 0.15f;
  float xPeriod = 3;
  float yPeriod = 4;
  /// One per sprite, built at creation.
  std::vector<SData> spriteData;

  SparkleMan() = default;

  /// Starts every sparkle from the source towards the target.
  void Go();
  bool allComplete() const;
  /// A sparkle's progress: 0 until its delay is over, above 1 once it has arrived.
  static float Progress(const SData& d, float now);

 protected:
  void Awake() override;
  void OnEnable() override { lastInstance = this; }
  void Update() override;

 private:
  /// Moves, fades and scales one sparkle; true when it has arrived.
  bool UpdateSparkle(SData& d);
};

inline engine::Ref<SparkleMan> SparkleMan::lastInstance;
