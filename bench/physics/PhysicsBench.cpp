// One physics step of the same scene through engine/physics and built directly in Bullet, at 1x,
// 2x and 4x its bodies. Per multiple: a share of 500 static boxes on a 512 m height field, 30
// kinematic traffic cars moved every step, and one 1,000 kg car on four ray-cast wheels driving
// laps of a circle of its own. Every timed step is a scene on the ground: the cars keep to their
// closed tracks, and the bench checks at the end that each is still on its wheels on its track.
//
// The Bullet scene is built as an expert would build it: static objects asleep, so that Bullet
// leaves their bounds alone, only the kinematic cars kept awake, and the driven cars free to
// sleep should they stop.

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/worlds/Worlds.h"

namespace {

using engine::Vector3;

constexpr int kSamples = 129;
constexpr float kSize = 512.0f;
constexpr float kDt = 0.02f;
constexpr int kBoxesPerMultiple = 500;
constexpr int kTrafficPerMultiple = 30;
constexpr float kWheelX[4] = {-0.8f, 0.8f, -0.8f, 0.8f};
constexpr float kWheelZ[4] = {1.3f, 1.3f, -1.3f, -1.3f};
constexpr float kRadius = 0.35f, kTravel = 0.3f, kSpring = 35000.0f, kDamper = 4500.0f, kTarget = 0.5f;
constexpr float kMass = 1000.0f;        // kg
constexpr float kYawInertia = 1300.0f;  // kg m^2, the shell's about its vertical axis
constexpr float kLapRadius = 45.0f;     // m
constexpr float kCruise = 12.0f;        // m/s

float TerrainHeight(float x, float z) { return 2.0f * std::sin(x * 0.02f) * std::cos(z * 0.015f); }

std::vector<float> Heights() {
  std::vector<float> h(kSamples * kSamples);
  const float step = kSize / (kSamples - 1);
  for (int j = 0; j < kSamples; ++j)
    for (int i = 0; i < kSamples; ++i) h[j * kSamples + i] = TerrainHeight(i * step, j * step);
  return h;
}

/// Boxes on an even grid over the south of the field (z up to 300 m); the tracks lie north of it.
std::vector<Vector3> BoxPositions(int multiple) {
  const int count = kBoxesPerMultiple * multiple;
  const float x0 = 20, x1 = 492, z0 = 20, z1 = 300;
  const int columns = static_cast<int>(std::ceil(std::sqrt(count * (x1 - x0) / (z1 - z0))));
  const int rows = (count + columns - 1) / columns;
  std::vector<Vector3> out;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns && static_cast<int>(out.size()) < count; ++i) {
      const float x = x0 + (x1 - x0) * i / (columns - 1), z = z0 + (z1 - z0) * j / std::max(1, rows - 1);
      out.emplace_back(x, TerrainHeight(x, z) + 0.5f, z);
    }
  return out;
}

/// Traffic drives up and down lanes 12 m apart among the boxes.
Vector3 TrafficPosition(int car, int step, int multiple) {
  const int lanes = 6 * multiple;
  const float x = 30.0f + (car % lanes) * 12.0f;
  const float z = 30.0f + (car / lanes) * 60.0f + std::fmod(step * kDt * 10.0f, 50.0f);
  return Vector3(x, TerrainHeight(x, z) + 0.8f, z);
}

/// Each driven car laps a circle of its own north of the boxes, counter-clockwise seen from above.
Vector3 TrackCentre(int car) { return Vector3(64.0f + 128.0f * car, 0.0f, 420.0f); }

Vector3 StartPosition(int car) {
  const Vector3 c = TrackCentre(car);
  return Vector3(c.x + kLapRadius, TerrainHeight(c.x + kLapRadius, c.z) + 0.6f, c.z);  // facing +z
}

/// The driver of a car: cruise speed, grip against sliding sideways and the yaw rate of its lap
/// with a correction towards the circle; force at the centre of mass and torque about it (world).
/// Nothing is applied while fewer than two wheels touch the ground.
void Drive(int car, const Vector3& position, const Vector3& forward, const Vector3& velocity,
           const Vector3& angularVelocity, int wheelsDown, Vector3& force, Vector3& torque) {
  force = torque = Vector3(0, 0, 0);
  if (wheelsDown < 2) return;
  const Vector3 f = Vector3(forward.x, 0, forward.z).normalized();
  const Vector3 right(f.z, 0, -f.x);
  Vector3 radial = position - TrackCentre(car);
  radial.y = 0;
  const float distance = std::max(1e-3f, radial.magnitude());
  const Vector3 u = radial / distance;
  const Vector3 tangent(-u.z, 0, u.x);
  const Vector3 wanted = (tangent - u * (0.1f * (distance - kLapRadius))).normalized();
  const float headingError = std::atan2(f.z * wanted.x - f.x * wanted.z, Vector3::Dot(f, wanted));
  const float speed = Vector3::Dot(velocity, f);
  const float yawRate = -speed / kLapRadius + 2.0f * headingError;
  const float g = 9.81f;
  const float longitudinal = std::clamp(kMass * 1.0f * (kCruise - speed), -0.3f * kMass * g, 0.3f * kMass * g);
  const float lateral = std::clamp(-kMass * 5.0f * Vector3::Dot(velocity, right), -0.8f * kMass * g, 0.8f * kMass * g);
  force = f * longitudinal + right * lateral;
  torque = Vector3(0, kYawInertia * 8.0f * (yawRate - angularVelocity.y), 0);
}

/// Whether a car is where its lap keeps it: on its wheels, near its circle, on the ground.
bool OnTrack(int car, const Vector3& position, int wheelsDown, std::string& why) {
  Vector3 radial = position - TrackCentre(car);
  radial.y = 0;
  const float off = std::fabs(radial.magnitude() - kLapRadius);
  const float height = position.y - TerrainHeight(position.x, position.z);
  if (wheelsDown >= 3 && off < 5.0f && height > 0.0f && height < 1.5f) return true;
  why = "car " + std::to_string(car) + ": " + std::to_string(wheelsDown) + " wheels down, " + std::to_string(off) +
        " m off its track, " + std::to_string(height) + " m above the ground";
  return false;
}

// --- Through engine/physics ----------------------------------------------------------------------
struct OurScene {
  engine::Runtime runtime;
  int multiple;
  std::vector<engine::Rigidbody*> traffic;
  std::vector<engine::Rigidbody*> cars;
  std::vector<std::vector<engine::WheelCollider*>> wheels;
  engine::PhysicsWorld* world = nullptr;
  int stepIndex = 0;
  long airborne = 0;  // car-steps with fewer than three wheels down

  explicit OurScene(int k) : multiple(k) {
    using namespace engine;
    Log::SetStderr(false);
    world = &AttachWorlds(runtime);
    runtime.Build([&](Scene& s) {
      auto field = std::make_shared<HeightField>();
      field->resolutionX = field->resolutionZ = kSamples;
      field->size = Vector3(kSize, 0, kSize);
      field->heights = Heights();
      s.CreateObject("terrain")->AddComponent<TerrainCollider>()->SetTerrainData(field);
      for (const Vector3& p : BoxPositions(multiple)) {
        SceneObject* o = s.CreateObject("box");
        o->transform()->SetPosition(p);
        o->AddComponent<BoxCollider>();
      }
      for (int i = 0; i < kTrafficPerMultiple * multiple; ++i) {
        SceneObject* o = s.CreateObject("traffic");
        o->transform()->SetPosition(TrafficPosition(i, 0, multiple));
        o->AddComponent<BoxCollider>()->SetSize(Vector3(1.8f, 1.4f, 4.2f));
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        traffic.push_back(rb);
      }
      for (int c = 0; c < multiple; ++c) {
        SceneObject* car = s.CreateObject("vehicle");
        car->transform()->SetPosition(StartPosition(c));
        auto* shell = car->AddComponent<BoxCollider>();
        shell->SetSize(Vector3(1.6f, 0.4f, 3.6f));
        shell->SetCenter(Vector3(0, 0.3f, 0));
        auto* rb = car->AddComponent<Rigidbody>();
        rb->SetMass(kMass);
        cars.push_back(rb);
        wheels.emplace_back();
        for (int i = 0; i < 4; ++i) {
          SceneObject* w = s.CreateObject("wheel", car->transform());
          w->transform()->SetLocalPosition(Vector3(kWheelX[i], 0, kWheelZ[i]));
          auto* wc = w->AddComponent<WheelCollider>();
          wc->radius = kRadius;
          wc->suspensionDistance = kTravel;
          wc->suspensionSpring = JointSpring{kSpring, kDamper, kTarget};
          // As the vehicle controller sets them: its own tyre model replaces the wheel's.
          wc->forwardFriction.stiffness = wc->sidewaysFriction.stiffness = 0.0f;
          wheels.back().push_back(wc);
        }
      }
    });
    for (engine::Rigidbody* rb : cars) rb->SetCenterOfMass(Vector3(0, 0, 0));
    world->Flush();  // the scene is complete before the first step, as the raw one is
  }

  int WheelsDown(int car) const {
    int n = 0;
    for (const engine::WheelCollider* w : wheels[static_cast<std::size_t>(car)]) n += w->isGrounded() ? 1 : 0;
    return n;
  }

  [[gnu::noinline]] void Step() {
    ++stepIndex;
    for (std::size_t i = 0; i < traffic.size(); ++i)
      traffic[i]->MovePosition(TrafficPosition(static_cast<int>(i), stepIndex, multiple));
    for (int c = 0; c < multiple; ++c) {
      engine::Rigidbody& rb = *cars[static_cast<std::size_t>(c)];
      const int down = WheelsDown(c);
      airborne += down < 3 ? 1 : 0;
      Vector3 force, torque;
      Drive(c, rb.position(), rb.transform()->forward(), rb.velocity(), rb.angularVelocity(), down, force, torque);
      rb.AddForce(force);
      rb.AddTorque(torque);
    }
    world->FixedPreStep(runtime);
    world->FixedStep(runtime);
    world->FixedPostStep(runtime);
  }

  bool AllOnTrack(std::string& why) const {
    for (int c = 0; c < multiple; ++c)
      if (!OnTrack(c, cars[static_cast<std::size_t>(c)]->position(), WheelsDown(c), why)) return false;
    return true;
  }
};

// --- Directly in Bullet --------------------------------------------------------------------------
btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

struct RawScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  int multiple;
  std::vector<float> heights = Heights();
  std::unique_ptr<btHeightfieldTerrainShape> terrainShape;
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  btBoxShape trafficShape{btVector3(0.9f, 0.7f, 2.1f)};
  btBoxShape shell{btVector3(0.8f, 0.2f, 1.8f)};
  btCompoundShape carShape;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> traffic;
  std::vector<std::unique_ptr<btRigidBody>> cars;
  std::vector<int> wheelsDown;
  int stepIndex = 0;
  long airborne = 0;

  explicit RawScene(int k) : multiple(k) {
    // Only what moves has its bounds updated: the static objects below are asleep.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0, -9.81f, 0));
    float lo = 1e9f, hi = -1e9f;
    for (float h : heights) {
      lo = std::min(lo, h);
      hi = std::max(hi, h);
    }
    terrainShape = std::make_unique<btHeightfieldTerrainShape>(kSamples, kSamples, heights.data(), 1.0f, lo, hi, 1,
                                                               PHY_FLOAT, false);
    terrainShape->setLocalScaling(btVector3(kSize / (kSamples - 1), 1, kSize / (kSamples - 1)));
    AddStatic(terrainShape.get(), btVector3(kSize / 2, (lo + hi) / 2, kSize / 2));
    for (const Vector3& p : BoxPositions(multiple)) AddStatic(&boxShape, Bt(p));
    for (int i = 0; i < kTrafficPerMultiple * multiple; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &trafficShape);
      info.m_startWorldTransform.setOrigin(Bt(TrafficPosition(i, 0, multiple)));
      auto body = std::make_unique<btRigidBody>(info);
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);  // moved every step
      world.addRigidBody(body.get());
      traffic.push_back(std::move(body));
    }
    carShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0)), &shell);
    btVector3 inertia;
    carShape.calculateLocalInertia(kMass, inertia);
    for (int c = 0; c < multiple; ++c) {
      btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &carShape, inertia);
      info.m_startWorldTransform.setOrigin(Bt(StartPosition(c)));
      info.m_linearDamping = 0;
      info.m_angularDamping = 0;
      cars.push_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(cars.back().get());
    }
    wheelsDown.assign(static_cast<std::size_t>(multiple), 4);
  }

  void AddStatic(btCollisionShape* shape, const btVector3& at) {
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(shape);
    obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    // As Bullet does for its own static rigid bodies.
    obj->setActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(obj.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    statics.push_back(std::move(obj));
  }

  struct NotSelf : btCollisionWorld::ClosestRayResultCallback {
    NotSelf(const btVector3& a, const btVector3& b, const btCollisionObject* self)
        : ClosestRayResultCallback(a, b), m_self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != m_self && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* m_self;
  };

  /// The suspension law of engine::WheelCollider, each wheel carrying a quarter of the mass.
  int Suspension(btRigidBody& car) {
    const btTransform& t = car.getWorldTransform();
    const btVector3 up = t.getBasis().getColumn(1);
    int down = 0;
    for (int i = 0; i < 4; ++i) {
      const btVector3 mount = t * btVector3(kWheelX[i], 0, kWheelZ[i]);
      NotSelf ray(mount, mount - up * (kTravel + kRadius), &car);
      world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
      if (!ray.hasHit()) continue;
      ++down;
      const float extension = ray.m_closestHitFraction * (kTravel + kRadius) - kRadius;
      const float compression = (kTravel - extension) / kTravel;
      const btVector3 rel = ray.m_hitPointWorld - car.getCenterOfMassPosition();
      const float speed = -car.getVelocityInLocalPoint(rel).dot(up);
      const float f =
          std::max(0.0f, 0.25f * kMass * 9.81f + kSpring * (compression - kTarget) * kTravel + kDamper * speed);
      car.applyForce(up * f, rel);
    }
    return down;
  }

  [[gnu::noinline]] void Step() {
    ++stepIndex;
    for (std::size_t i = 0; i < traffic.size(); ++i)
      traffic[i]->setWorldTransform(
          btTransform(btQuaternion::getIdentity(), Bt(TrafficPosition(static_cast<int>(i), stepIndex, multiple))));
    for (int c = 0; c < multiple; ++c) {
      btRigidBody& car = *cars[static_cast<std::size_t>(c)];
      const int down = wheelsDown[static_cast<std::size_t>(c)];
      airborne += down < 3 ? 1 : 0;
      const btTransform& t = car.getWorldTransform();
      Vector3 force, torque;
      Drive(c, FromBt(t.getOrigin()), FromBt(t.getBasis().getColumn(2)), FromBt(car.getLinearVelocity()),
            FromBt(car.getAngularVelocity()), down, force, torque);
      car.applyCentralForce(Bt(force));
      car.applyTorque(Bt(torque));
      wheelsDown[static_cast<std::size_t>(c)] = Suspension(car);
    }
    world.stepSimulation(kDt, 0, kDt);
    // What the engine does to report contacts: read every manifold.
    int contacts = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
      contacts += dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
    benchmark::DoNotOptimize(contacts);
  }

  bool AllOnTrack(std::string& why) const {
    for (int c = 0; c < multiple; ++c)
      if (!OnTrack(c, FromBt(cars[static_cast<std::size_t>(c)]->getWorldTransform().getOrigin()),
                   wheelsDown[static_cast<std::size_t>(c)], why))
        return false;
    return true;
  }
};

template <class Scene>
void RunSteps(benchmark::State& state) {
  const int multiple = static_cast<int>(state.range(0));
  Scene scene(multiple);
  for (int i = 0; i < 200; ++i) scene.Step();  // settled on the suspension, up to speed
  const long settled = scene.airborne;
  for (auto _ : state) scene.Step();
  std::string why;
  if (!scene.AllOnTrack(why)) state.SkipWithError(("left the track after " + std::to_string(scene.stepIndex) +
                                                   " steps: " + why).c_str());
  state.counters["bodies"] = 1 + (kBoxesPerMultiple + kTrafficPerMultiple + 1) * multiple;
  state.counters["airborne_steps"] = static_cast<double>(scene.airborne - settled);
}

/// Both scenes stepped in turns of 50 steps each, so that both see the same load on the machine:
/// the ratio of their step times is the engine's overhead.
void BM_PhysicsStepEngineOverRaw(benchmark::State& state) {
  const int multiple = static_cast<int>(state.range(0));
  OurScene ours(multiple);
  RawScene raw(multiple);
  for (int i = 0; i < 200; ++i) {
    ours.Step();
    raw.Step();
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, rawTime{};
  long steps = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 50; ++i) ours.Step();
    const auto t1 = Clock::now();
    for (int i = 0; i < 50; ++i) raw.Step();
    const auto t2 = Clock::now();
    oursTime += t1 - t0;
    rawTime += t2 - t1;
    steps += 50;
  }
  std::string why;
  if (!ours.AllOnTrack(why) || !raw.AllOnTrack(why)) state.SkipWithError(("left the track: " + why).c_str());
  const auto us = [&](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / steps; };
  state.counters["engine_us"] = us(oursTime);
  state.counters["raw_us"] = us(rawTime);
  state.counters["ratio"] = us(oursTime) / us(rawTime);
}
BENCHMARK(BM_PhysicsStepEngineOverRaw)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_PhysicsStepEngine(benchmark::State& state) { RunSteps<OurScene>(state); }
BENCHMARK(BM_PhysicsStepEngine)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepRawBullet(benchmark::State& state) { RunSteps<RawScene>(state); }
BENCHMARK(BM_PhysicsStepRawBullet)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
