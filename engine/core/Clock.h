#pragma once
// Where real time comes from. The desktop program runs on the system clock; tests drive a
// manual clock by hand. Nothing else in the program reads the system clock for frame timing.

#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  /// Seconds since some fixed point; never goes back.
  virtual double Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  double Now() const override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
};

class ManualClock final : public Clock {
 public:
  double Now() const override { return m_now; }
  void Advance(double seconds) {
    if (seconds > 0) m_now += seconds;
  }

 private:
  double m_now = 0;
};

}  // namespace engine
