#pragma once
// AverageFramerate: counts frames per second of real time, averages the last few seconds and,
// once enough seconds have been counted, forces low quality when the average is too low.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class UILabel;
}

class AverageFramerate : public engine::Behaviour {
  ENGINE_COMPONENT(AverageFramerate)

 public:
  /// The last one started.
  static engine::Ref<AverageFramerate> Instance;

  float numSecondsToAverage = 5;     // recorded seconds in the average
  float minimumFrameRate = 35;       // frames per second below which quality drops
  float secondsBeforeChecking = 8;   // recorded seconds before the first check
  /// Optional: shows "FPS: " and the average while it is active.
  engine::Ref<engine::UILabel> drawLabel;

  // Runtime state
  double lastRecordTime = 0;         // real seconds: where the current second began
  int framesThisSecond = 0;
  std::vector<int> framerateList;    // one frame count per recorded second, oldest first
  int numSecondsCounted = 0;

  AverageFramerate() = default;

  /// Mean of the recorded counts (divided by 1 when there are none).
  float getAverageFramerate() const;

 protected:
  void Start() override;
  void Update() override;

 private:
  void RecordSecond();
  void ShowLabel();

  double m_lastFrameTime = 0;  // real seconds of the last frame counted
};

inline engine::Ref<AverageFramerate> AverageFramerate::Instance;
