// One physics step of the same scene through engine/physics and built directly in Bullet:
// a height field, 500 static boxes, 30 kinematic traffic cars moved every step and one dynamic
// 1,000 kg car on four ray-cast wheels driving along a free corridor.

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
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

constexpr int kSamples = 129;
constexpr float kSize = 512.0f;
constexpr float kDt = 0.02f;
constexpr int kCars = 30;
constexpr float kWheelX[4] = {-0.8f, 0.8f, -0.8f, 0.8f};
constexpr float kWheelZ[4] = {1.3f, 1.3f, -1.3f, -1.3f};
constexpr float kRadius = 0.35f, kTravel = 0.3f, kSpring = 35000.0f, kDamper = 4500.0f, kTarget = 0.5f;

float TerrainHeight(float x, float z) { return 2.0f * std::sin(x * 0.02f) * std::cos(z * 0.015f); }

std::vector<float> Heights() {
  std::vector<float> h(kSamples * kSamples);
  const float step = kSize / (kSamples - 1);
  for (int j = 0; j < kSamples; ++j)
    for (int i = 0; i < kSamples; ++i) h[j * kSamples + i] = TerrainHeight(i * step, j * step);
  return h;
}

/// Box positions on a grid, leaving the vehicle's corridor (x in 236..276) free.
std::vector<btVector3> BoxPositions() {
  std::vector<btVector3> out;
  for (int j = 0; out.size() < 500; ++j)
    for (int i = 0; i < 30 && out.size() < 500; ++i) {
      const float x = 20.0f + i * 16.0f, z = 20.0f + j * 16.0f;
      if (x > 230.0f && x < 282.0f) continue;
      out.emplace_back(x, TerrainHeight(x, z) + 0.5f, z);
    }
  return out;
}

btVector3 CarPosition(int car, int step) {
  const float x = 30.0f + (car % 6) * 12.0f;
  const float z = 30.0f + (car / 6) * 60.0f + std::fmod(step * kDt * 10.0f, 50.0f);
  return btVector3(x, TerrainHeight(x, z) + 0.8f, z);
}

// --- Through engine/physics ----------------------------------------------------------------------
struct OurScene {
  engine::Runtime runtime;
  std::vector<engine::Rigidbody*> cars;
  engine::Rigidbody* vehicle = nullptr;
  engine::PhysicsWorld* world = nullptr;
  int stepIndex = 0;

  OurScene() {
    using namespace engine;
    Log::SetStderr(false);
    world = &AttachWorlds(runtime);
    runtime.Build([&](Scene& s) {
      auto field = std::make_shared<HeightField>();
      field->resolutionX = field->resolutionZ = kSamples;
      field->size = Vector3(kSize, 0, kSize);
      field->heights = Heights();
      s.CreateObject("terrain")->AddComponent<TerrainCollider>()->SetTerrainData(field);
      for (const btVector3& p : BoxPositions()) {
        SceneObject* o = s.CreateObject("box");
        o->transform()->SetPosition(Vector3(p.x(), p.y(), p.z()));
        o->AddComponent<BoxCollider>();
      }
      for (int i = 0; i < kCars; ++i) {
        SceneObject* o = s.CreateObject("traffic");
        const btVector3 p = CarPosition(i, 0);
        o->transform()->SetPosition(Vector3(p.x(), p.y(), p.z()));
        o->AddComponent<BoxCollider>()->SetSize(Vector3(1.8f, 1.4f, 4.2f));
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        cars.push_back(rb);
      }
      SceneObject* car = s.CreateObject("vehicle");
      car->transform()->SetPosition(Vector3(256, TerrainHeight(256, 20) + 0.6f, 20));
      auto* shell = car->AddComponent<BoxCollider>();
      shell->SetSize(Vector3(1.6f, 0.4f, 3.6f));
      shell->SetCenter(Vector3(0, 0.3f, 0));
      vehicle = car->AddComponent<Rigidbody>();
      vehicle->SetMass(1000.0f);
      for (int i = 0; i < 4; ++i) {
        SceneObject* w = s.CreateObject("wheel", car->transform());
        w->transform()->SetLocalPosition(Vector3(kWheelX[i], 0, kWheelZ[i]));
        auto* wc = w->AddComponent<WheelCollider>();
        wc->radius = kRadius;
        wc->suspensionDistance = kTravel;
        wc->suspensionSpring = JointSpring{kSpring, kDamper, kTarget};
        // As the vehicle controller sets them: its own tyre model replaces the wheel's.
        wc->forwardFriction.stiffness = wc->sidewaysFriction.stiffness = 0.0f;
      }
    });
    vehicle->SetCenterOfMass(Vector3(0, 0, 0));
    world->Flush();  // the scene is complete before the first step, as the raw one is
  }

  [[gnu::noinline]] void Step() {
    using namespace engine;
    ++stepIndex;
    for (int i = 0; i < kCars; ++i) {
      const btVector3 p = CarPosition(i, stepIndex);
      cars[i]->MovePosition(Vector3(p.x(), p.y(), p.z()));
    }
    vehicle->AddRelativeForce(Vector3(0, 0, 1500.0f));
    world->FixedPreStep(runtime);
    world->FixedStep(runtime);
    world->FixedPostStep(runtime);
  }
};

// --- Directly in Bullet --------------------------------------------------------------------------
struct RawScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<float> heights = Heights();
  std::unique_ptr<btHeightfieldTerrainShape> terrainShape;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> cars;
  btBoxShape shell{btVector3(0.8f, 0.2f, 1.8f)};
  btCompoundShape vehicleShape;
  std::unique_ptr<btRigidBody> vehicle;
  int stepIndex = 0;

  RawScene() {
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
    for (const btVector3& p : BoxPositions()) {
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
      AddStatic(shapes.back().get(), p);
    }
    for (int i = 0; i < kCars; ++i) {
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.7f, 2.1f)));
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes.back().get());
      info.m_startWorldTransform.setOrigin(CarPosition(i, 0));
      auto body = std::make_unique<btRigidBody>(info);
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(body.get());
      cars.push_back(std::move(body));
    }
    vehicleShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0)), &shell);
    btVector3 inertia;
    vehicleShape.calculateLocalInertia(1000.0f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1000.0f, nullptr, &vehicleShape, inertia);
    info.m_startWorldTransform.setOrigin(btVector3(256, TerrainHeight(256, 20) + 0.6f, 20));
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    vehicle = std::make_unique<btRigidBody>(info);
    world.addRigidBody(vehicle.get());
  }

  void AddStatic(btCollisionShape* shape, const btVector3& at) {
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(shape);
    obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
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

  [[gnu::noinline]] void Step() {
    ++stepIndex;
    for (int i = 0; i < kCars; ++i)
      cars[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), CarPosition(i, stepIndex)));
    const btTransform& t = vehicle->getWorldTransform();
    const btVector3 up = t.getBasis().getColumn(1);
    for (int i = 0; i < 4; ++i) {
      const btVector3 mount = t * btVector3(kWheelX[i], 0, kWheelZ[i]);
      NotSelf ray(mount, mount - up * (kTravel + kRadius), vehicle.get());
      world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
      if (!ray.hasHit()) continue;
      const float extension = ray.m_closestHitFraction * (kTravel + kRadius) - kRadius;
      const float compression = (kTravel - extension) / kTravel;
      const btVector3 rel = ray.m_hitPointWorld - vehicle->getCenterOfMassPosition();
      const float speed = -vehicle->getVelocityInLocalPoint(rel).dot(up);
      const float f = std::max(0.0f, 250.0f * 9.81f + kSpring * (compression - kTarget) * kTravel + kDamper * speed);
      vehicle->applyForce(up * f, rel);
    }
    vehicle->applyCentralForce(t.getBasis() * btVector3(0, 0, 1500.0f));
    world.stepSimulation(kDt, 0, kDt);
    int contacts = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
      contacts += dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
    benchmark::DoNotOptimize(contacts);
  }
};

void BM_PhysicsStepEngine(benchmark::State& state) {
  OurScene scene;
  for (int i = 0; i < 100; ++i) scene.Step();
  for (auto _ : state) scene.Step();
  benchmark::DoNotOptimize(scene.vehicle->position());
}
BENCHMARK(BM_PhysicsStepEngine)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepRawBullet(benchmark::State& state) {
  RawScene scene;
  for (int i = 0; i < 100; ++i) scene.Step();
  for (auto _ : state) scene.Step();
  benchmark::DoNotOptimize(scene.vehicle->getWorldTransform());
}
BENCHMARK(BM_PhysicsStepRawBullet)->Unit(benchmark::kMicrosecond);

}  // namespace
