// The driving table: every vehicle of the roster, headless on a flat road, driven through the
// input manager's axes as a player would. Each reaches most of its top speed, stops within the
// distance its class allows, holds a 20 m turn at 10 m/s upright, stands still at rest, and a
// motorbike keeps its roll moderate through a slalom and a stop.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "engine/math/Mathf.h"
#include "tests/game/vehicles/DrivingRig.h"

namespace zindle::test {
namespace {

using content::VehicleClass;
using engine::Mathf;
using engine::Vector3;

bool IsBike(VehicleClass c) { return c == VehicleClass::SmallMotorbike || c == VehicleClass::SportsMotorbike; }

/// The least mean deceleration of a full stop, by class (m/s^2): road-test braking figures with
/// some margin, so a stop from v must end within v^2 / (2 a).
float StopDeceleration(VehicleClass c) {
  switch (c) {
    case VehicleClass::SmallMotorbike: return 6.5f;   // 100-0 km/h in about 60 m
    case VehicleClass::SportsMotorbike: return 7.5f;  // about 51 m
    case VehicleClass::SmallCar: return 8.0f;         // about 48 m
    case VehicleClass::SportsCar: return 8.5f;        // about 45 m
    case VehicleClass::EmergencyCar: return 7.5f;     // about 51 m
    case VehicleClass::FireTruck: return 5.0f;        // about 77 m
  }
  return 5.0f;
}

class DrivingTable : public DrivingRig {
 protected:
  void SetUp() override { BuildRig(); }

  // Steers along the line x = lineX heading +z; gentler with speed.
  float HoldLine(float lineX) const {
    const float x = Position().x - lineX;
    const float heading = Heading() * Mathf::Deg2Rad;
    const float v = Mathf::Max(Speed(), 1.0f);
    return Mathf::Clamp((-0.12f * x - 1.6f * heading) / (1.0f + v / 8.0f), -1.0f, 1.0f);
  }

  // Steering towards a point ahead on the circle of `radius` round `centre`, turning right.
  float FollowCircle(const Vector3& centre, float radius, float wheelbase, float maxSteer) const {
    const Vector3 p = Position();
    const Vector3 r = Vector3(p.x - centre.x, 0, p.z - centre.z);
    const float angle = std::atan2(r.x, r.z);
    // Clockwise seen from above the angle round the centre (from +z towards +x) grows.
    const float lookahead = 7.0f;
    const float ahead = angle + lookahead / radius;
    const Vector3 target(centre.x + radius * std::sin(ahead), 0, centre.z + radius * std::cos(ahead));
    const Vector3 to = Vector3(target.x - p.x, 0, target.z - p.z);
    const Vector3 f = body->transform()->forward();
    const float alpha = std::atan2(f.z * to.x - f.x * to.z, f.x * to.x + f.z * to.z);  // + to the right
    const float curvature = 2 * std::sin(alpha) / to.magnitude();
    const float delta = std::atan(curvature * wheelbase) * Mathf::Rad2Deg;
    return Mathf::Clamp(delta / maxSteer, -1.0f, 1.0f);
  }
};

struct Figures {
  float restDrift = 0;      // m over 10 s
  float topSpeed = 0;       // m/s reached
  float timeTo100 = -1;     // s from rest to 27.8 m/s
  float timeToTop = -1;     // s to 85 % of the top speed
  float stopFrom = 0;       // m/s
  float stopDistance = 0;   // m
  float turnSpeed = 0;      // m/s, mean over the measured lap
  float turnRadiusError = 0;  // m, largest
  float turnTilt = 0;       // degrees, largest
  float slalomRoll = 0;     // degrees, largest (motorbikes)
  float slalomSwing = 0;    // m, largest distance from the centre line: it does weave
  float stopRoll = 0;       // degrees, largest while stopping from the slalom (motorbikes)
};

TEST_F(DrivingTable, EveryRosterVehicleDrivesBrakesTurnsAndStandsStill) {
  const auto& roster = content::Roster();
  ASSERT_GE(roster.size(), 8u);
  for (int id = 0; id < static_cast<int>(roster.size()); ++id) {
    const content::RosterEntry& entry = roster[static_cast<std::size_t>(id)];
    SCOPED_TRACE(entry.name);
    Figures f;
    ASSERT_TRUE(Spawn(id, 0, -60));
    const float top = controller->maxSpeedForward;
    const float wheelbase = controller->vehicleFrame().frontPosition - controller->vehicleFrame().rearPosition;

    // At rest, no input: it stands.
    const Vector3 rest = Position();
    StepSeconds(10);
    f.restDrift = Vector3::Distance(rest, Position());

    // Full throttle down the road.
    float t = 0;
    while (t < 150 && Speed() < 0.85f * top) {
      Drive(1, HoldLine(0));
      Step(1);
      t += 0.02f;
      if (f.timeTo100 < 0 && Speed() >= 27.78f) f.timeTo100 = t;
    }
    f.topSpeed = Speed();
    if (Speed() >= 0.85f * top) f.timeToTop = t;

    // Full brake, wheel straight.
    f.stopFrom = Speed();
    const Vector3 braking = Position();
    for (float s = 0; s < 40 && Speed() > 0.3f; s += 0.02f) {
      Drive(-1, 0);
      Step(1);
    }
    f.stopDistance = Vector3::Distance(braking, Position());
    Drive(0, 0);
    StepSeconds(1);

    // A 20 m turn at 10 m/s: a fresh spawn on an open stretch.
    Spawn(id, 0, 100);
    const Vector3 centre = Position() + Vector3(20, 0, 0);
    float lapTime = 0, speedSum = 0;
    int samples = 0;
    for (float s = 0; s < 45; s += 0.02f) {
      const float a = Speed() < 10 ? Mathf::Clamp(0.4f * (10 - Speed()), 0.0f, 1.0f) : 0.0f;
      Drive(a, FollowCircle(centre, 20, wheelbase, controller->maxSteerAngle));
      Step(1);
      f.turnTilt = std::max(f.turnTilt, Tilt());
      if (s > 20) {
        const Vector3 p = Position();
        const float radius = Vector3(p.x - centre.x, 0, p.z - centre.z).magnitude();
        f.turnRadiusError = std::max(f.turnRadiusError, Mathf::Abs(radius - 20));
        speedSum += Speed();
        ++samples;
        lapTime += 0.02f;
      }
    }
    f.turnSpeed = samples ? speedSum / static_cast<float>(samples) : 0;

    if (IsBike(entry.type)) {
      // A slalom round cones 20 m apart, 2.5 m either side, at 12 m/s; then a full stop.
      Spawn(id, 0, 300);
      const float z0 = Position().z;
      for (float s = 0; s < 25; s += 0.02f) {
        const Vector3 p = Position();
        const float phase = 2 * Mathf::PI * (p.z - z0) / 40.0f;
        const float wantX = 2.5f * std::sin(phase);
        const float slope = 2.5f * 2 * Mathf::PI / 40.0f * std::cos(phase);
        const float wantHeading = std::atan(slope) + 0.15f * (wantX - p.x);
        const float heading = Heading() * Mathf::Deg2Rad;
        const float steer = Mathf::Clamp(2.5f * (wantHeading - heading), -1.0f, 1.0f);
        const float a = Speed() < 12 ? Mathf::Clamp(0.4f * (12 - Speed()), 0.0f, 1.0f) : 0.0f;
        Drive(a, steer);
        Step(1);
        if (s > 3) {
          f.slalomRoll = std::max(f.slalomRoll, Mathf::Abs(Roll()));
          f.slalomSwing = std::max(f.slalomSwing, Mathf::Abs(Position().x));
        }
      }
      for (float s = 0; s < 10 && Speed() > 0.3f; s += 0.02f) {
        Drive(-1, 0);
        Step(1);
        f.stopRoll = std::max(f.stopRoll, Mathf::Abs(Roll()));
      }
    }

    std::printf("%-16s rest %.4f m | top %.1f of %.1f m/s, 0-100 %.1f s, 85%% %.1f s | stop from %.1f in %.1f m"
                " (%.1f m/s2) | turn %.1f m/s, radius err %.2f m, tilt %.1f deg | slalom swing %.1f m, roll %.1f, stop roll %.1f\n",
                entry.name.c_str(), f.restDrift, f.topSpeed, top, f.timeTo100, f.timeToTop, f.stopFrom, f.stopDistance,
                f.stopFrom * f.stopFrom / (2 * std::max(0.01f, f.stopDistance)), f.turnSpeed, f.turnRadiusError,
                f.turnTilt, f.slalomSwing, f.slalomRoll, f.stopRoll);

    EXPECT_LT(f.restDrift, 0.01f);
    EXPECT_GE(f.topSpeed, 0.85f * top);
    EXPECT_LE(f.stopDistance, f.stopFrom * f.stopFrom / (2 * StopDeceleration(entry.type)));
    EXPECT_NEAR(f.turnSpeed, 10, 1.0f);
    EXPECT_LT(f.turnRadiusError, 3.0f);
    EXPECT_LT(f.turnTilt, IsBike(entry.type) ? 30.0f : 15.0f) << "upright through the turn";
    if (IsBike(entry.type)) {
      EXPECT_GT(f.slalomSwing, 2.0f) << "it weaves round the cones";
      EXPECT_LT(f.slalomRoll, 30.0f);
      EXPECT_LT(f.stopRoll, 30.0f);
    }
  }
}

}  // namespace
}  // namespace zindle::test
