#include "game/framework/quality/AverageFramerate.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/formats/NumberFormat.h"
#include "engine/ui/UILabel.h"
#include "game/framework/quality/QualityThingie.h"

namespace {
// Clock sums drift by rounding; a frame landing on the second mark still belongs to that second.
constexpr double kSecondMark = 1.0 + 1e-6;
}  // namespace

void AverageFramerate::Start() { Instance = this; }

void AverageFramerate::Update() {
  const double now = engine::Time::realtimeSinceStartupAsDouble();
  // The frame that crosses the second mark opens the next second: counting it in the old one
  // would record one frame more than the second held (35 for a device at 34).
  if (now - lastRecordTime > kSecondMark) RecordSecond();
  ++framesThisSecond;
  m_lastFrameTime = now;

  ShowLabel();
  if (numSecondsCounted >= secondsBeforeChecking && getAverageFramerate() < minimumFrameRate)
    QualityThingie::forceLow = true;
}

void AverageFramerate::RecordSecond() {
  framerateList.push_back(framesThisSecond);
  framesThisSecond = 0;
  lastRecordTime = m_lastFrameTime;
  ++numSecondsCounted;
  if (static_cast<float>(framerateList.size()) > numSecondsToAverage) framerateList.erase(framerateList.begin());
}

void AverageFramerate::ShowLabel() {
  if (!drawLabel) return;
  if (!drawLabel->sceneObject()->activeInHierarchy()) {
    drawLabel = nullptr;
    return;
  }
  drawLabel->SetText("FPS: " + engine::FormatRoundTrip(getAverageFramerate()));
}

float AverageFramerate::getAverageFramerate() const {
  int sum = 0;
  for (int frames : framerateList) sum += frames;
  const int count = framerateList.empty() ? 1 : static_cast<int>(framerateList.size());
  return static_cast<float>(sum) / static_cast<float>(count);
}
