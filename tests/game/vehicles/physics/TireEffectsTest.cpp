/*
 * Checks how tyres mark and smoke the ground, from the lookup up to a whole car. A collider's
 * physic material is the key by which the ground manager finds an entry, and that entry names the
 * marks renderer and the particle emitter to use. The renderer is first tested alone, as a ring of
 * marks joined into segments of a mesh; then a car with locked rear wheels feeds both through the
 * tyre effects. The last test covers the brake lights and the steering wheel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/math/Mathf.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicles/physics/GroundMaterialManager.h"
#include "game/vehicles/physics/TireMarksRenderer.h"
#include "game/vehicles/physics/TireParticleEmitter.h"
#include "game/vehicles/physics/VehicleTireEffects.h"
#include "game/vehicles/physics/VehicleVisualEffects.h"
#include "tests/game/vehicles/physics/VehicleRig.h"

using namespace engine;
using Tandrel::GroundMaterial;
using Tandrel::GroundMaterialManager;
using Tandrel::TireMarksRenderer;
using Tandrel::TireParticleEmitter;
using Tandrel::VehicleController;
using Tandrel::VehicleTireEffects;

namespace zindle::test {
namespace {

// --- Ground materials --------------------------------------------------------------------------

TEST(GroundMaterialManagerTest, TheFirstEntryOfAMaterialAnswersAndAnEntryWithoutOneMatchesNone) {
  auto asphalt = std::make_shared<PhysicMaterial>("Asphalt");
  auto grass = std::make_shared<PhysicMaterial>("Grass");
  auto ice = std::make_shared<PhysicMaterial>("Ice");
  GroundMaterialManager manager;
  manager.groundMaterials.resize(4);
  manager.groundMaterials[0].physicMaterial = asphalt;
  manager.groundMaterials[1].physicMaterial = grass;
  manager.groundMaterials[2].physicMaterial = asphalt;  // a later duplicate never answers
  // [3] has no material: it stands for colliders without one.
  struct Row {
    const PhysicMaterial* key;
    int entry;  // -1: none
  } rows[] = {{asphalt.get(), 0}, {grass.get(), 1}, {nullptr, 3}, {ice.get(), -1}};
  for (const Row& row : rows) {
    const GroundMaterial* found = manager.GetGroundMaterial(row.key);
    // Compared by address with the element in the manager's own list, so a copy, or the duplicate
    // at index 2, would fail.
    EXPECT_EQ(found, row.entry < 0 ? nullptr : &manager.groundMaterials[static_cast<std::size_t>(row.entry)]);
  }
}

// --- The marks ring ------------------------------------------------------------------------------

class TireMarksTest : public SceneFixture {
 protected:
  // Size and mode are set while the scene is being built, before the renderer starts and sizes its
  // rings from them.
  TireMarksRenderer* Renderer(int maxMarks, TireMarksRenderer::Mode mode = TireMarksRenderer::Mode::PressureOnly) {
    TireMarksRenderer* marks = nullptr;
    Build([&](Scene& s) {
      SceneObject* o = s.CreateObject("marks");
      // Off the origin, so that a position of zero later shows the renderer moved itself there.
      o->transform()->SetPosition({5, 5, 5});
      marks = o->AddComponent<TireMarksRenderer>();
      marks->maxMarks = maxMarks;
      marks->mode = mode;
    });
    return marks;
  }
  /// A strip of `count` marks `spacing` apart along +z, with full pressure.
  static int Strip(TireMarksRenderer& marks, int count, float spacing, float pressure = 1.0f) {
    // -1 means no mark before this one, so the first starts a strip without a segment. Each
    // returned index goes back in as the next call's `last`, which joins the two: n marks give n -
    // 1 segments, provided the spacing is not under a tenth.
    int last = -1;
    for (int i = 0; i < count; ++i)
      last = marks.AddMark({0, 0, static_cast<float>(i) * spacing}, Vector3::up, pressure, 1.0f, 0.2f, last);
    return last;
  }
};

TEST_F(TireMarksTest, MaxMarksBelowTenBecomesTenAndSizesTheRings) {
  // Each row is the size asked for and the size kept. For 10 that makes 20 marks, 10 segments, 40
  // vertices and 60 triangle indices: a segment is a quad of four vertices and two triangles.
  const int rows[][2] = {{0, 10}, {9, 10}, {10, 10}, {64, 64}};
  for (const auto& row : rows) {
    TireMarksRenderer* marks = Renderer(row[0]);
    EXPECT_EQ(marks->maxMarks, row[1]);
    EXPECT_EQ(marks->markArraySize(), 2 * row[1]);
    EXPECT_EQ(marks->segmentArraySize(), row[1]);
    EXPECT_EQ(marks->mesh()->vertexCount(), 4 * row[1]);
    EXPECT_EQ(marks->mesh()->triangles().size(), static_cast<std::size_t>(6 * row[1]));
    // The marks live in world coordinates.
    EXPECT_EQ(marks->transform()->position(), Vector3::zero);
    // Removes this row's renderer, so `marks` must not be used past this point.
    scene().Clear();
  }
}

TEST_F(TireMarksTest, AMarkCloserThanATenthToTheLastReturnsItsIndexAndAddsNothing) {
  TireMarksRenderer* marks = Renderer(16);
  const int first = marks->AddMark({0, 0, 0}, Vector3::up, 1, 1, 0.2f, -1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(marks->AddMark({0, 0, 0.09f}, Vector3::up, 1, 1, 0.2f, first), first);
  EXPECT_EQ(marks->markCount(), 1);
  EXPECT_EQ(marks->segmentCount(), 0);
  // The distance runs from the stored mark at 0, since the one at 0.09 was dropped; 0.11 is
  // therefore far enough.
  EXPECT_EQ(marks->AddMark({0, 0, 0.11f}, Vector3::up, 1, 1, 0.2f, first), 1);
  EXPECT_EQ(marks->segmentCount(), 1);
  // The segment spans the strip's width across its direction, a groundOffset above the ground.
  const std::vector<Vector3>& v = marks->mesh()->vertices();
  // The mesh is uploaded in the late update, so the vertices can be read only after a step.
  Step();
  EXPECT_NEAR(Vector3::Distance(marks->mesh()->vertices()[0], marks->mesh()->vertices()[1]), 0.2f, 1e-5f);
  EXPECT_NEAR(marks->mesh()->vertices()[2].y, 0.02f, 1e-6f);
  (void)v;
  // No pressure or, in the skid mode, no skid: no mark.
  EXPECT_EQ(marks->AddMark({0, 0, 1}, Vector3::up, 0, 1, 0.2f, 1), -1);
  // The mark at z = 1 is 0.89 from the last one, so distance cannot be what refuses it; with full
  // pressure, only the missing skid can.
  marks->mode = TireMarksRenderer::Mode::PressureAndSkid;
  EXPECT_EQ(marks->AddMark({0, 0, 1}, Vector3::up, 1, 0, 0.2f, 1), -1);
}

TEST_F(TireMarksTest, TheRingWrapsOverTheOldestAndTheOldestHalfFadesWithoutSteps) {
  TireMarksRenderer* marks = Renderer(10);
  // Pressure 0.5 at the neutral bias: intensity 0.5 on every mark.
  const int last = Strip(*marks, 25, 0.5f, 0.5f);
  // The index keeps counting past the ring's size and is not a slot; the slot is its remainder, 24
  // % 20 = 4 here.
  EXPECT_EQ(last, 24);
  EXPECT_EQ(marks->markCount(), 25);
  EXPECT_EQ(marks->segmentCount(), 24);
  // Mark 24 took ring slot 4 (of 20); segment 23 (mark 23 to 24) slot 3 (of 10).
  EXPECT_NEAR(marks->markPoints()[4].pos.z, 12.0f, 1e-5f);
  Step();  // the late update fades and uploads
  const std::vector<Vector3>& v = marks->mesh()->vertices();
  const std::vector<Color>& c = marks->mesh()->colors();
  // Vertices 0 and 1 lie at a segment's start, 2 and 3 at its end. Segment 23 runs from mark 23 at
  // 11.5 to mark 24 at 12.
  EXPECT_NEAR(v[3 * 4 + 2].z, 12.0f, 1e-5f);
  EXPECT_NEAR(v[3 * 4 + 0].z, 11.5f, 1e-5f);
  // The oldest kept segment is 14 (slot 4). Over the five oldest the alpha climbs from 0 by a
  // fifth of the intensity per segment, each one's end meeting the next one's start.
  for (int p = 0; p < 5; ++p) {
    // For p = 2 the slot is 6, and the alpha goes from 2/5 of 0.5 = 0.2 at the start to 3/5 of 0.5
    // = 0.3 at the end, where p = 3 takes over.
    const std::size_t base = static_cast<std::size_t>((4 + p) % 10) * 4;
    EXPECT_NEAR(c[base].a, p / 5.0f * 0.5f, 1e-5f) << "position " << p;
    EXPECT_NEAR(c[base + 2].a, (p + 1) / 5.0f * 0.5f, 1e-5f) << "position " << p;
  }
  // The newer half keeps its intensity.
  EXPECT_NEAR(c[3 * 4].a, 0.5f, 1e-5f);
  EXPECT_NEAR(c[3 * 4 + 3].a, 0.5f, 1e-5f);
}

// --- Tyre effects on a skidding car --------------------------------------------------------------

class TireEffectsTest : public VehicleRigFixture {
 protected:
  // Builds a car on tarmac with one ground entry, then sets it sliding. The slip limits and the
  // particle mode are parameters because together they decide whether the slide counts as a skid.
  void SkiddingCar(TireParticleEmitter::Mode particleMode, float minSlip, float maxSlip) {
    Car(CarSpec(), nullptr, [&](Scene& s) {
      // One material object is shared by the road's colliders and the ground entry; a second one
      // of the same name would not be found, as the lookup goes by pointer.
      auto tarmac = std::make_shared<PhysicMaterial>("Tarmac");
      for (int i = 0; i < road->transform()->childCount(); ++i)
        road->transform()->GetChild(i)->sceneObject()->GetComponent<Collider>()->SetSharedMaterial(tarmac);
      SceneObject* ground = s.CreateObject("ground");
      marks = s.CreateObject("marks", ground->transform())->AddComponent<TireMarksRenderer>();
      SceneObject* puff = s.CreateObject("smoke", ground->transform());
      particles = puff->AddComponent<ParticleSystem>();
      particles->main.simulationSpace = ParticleSystemSimulationSpace::World;
      emitter = puff->AddComponent<TireParticleEmitter>();
      emitter->mode = particleMode;
      GroundMaterial g;
      g.physicMaterial = tarmac;
      g.marksRenderer = marks;
      g.particleEmitter = emitter;
      ground->AddComponent<GroundMaterialManager>()->groundMaterials.push_back(g);
      tyres = controller->sceneObject()->AddComponent<VehicleTireEffects>();
      tyres->minSlip = minSlip;
      tyres->maxSlip = maxSlip;
    });
    // The car first settles on its wheels, so that the slip comes from the locked wheels and not
    // from the drop onto the road.
    StepSeconds(0.5);
    body->SetVelocity({0, 0, 15});
    Inputs(0, 0, 0, 1);  // handbrake: the rear wheels lock
  }
  // Set anew by each SkiddingCar call and owned by its scene; they are not valid after TearDown.
  TireMarksRenderer* marks = nullptr;
  ParticleSystem* particles = nullptr;
  TireParticleEmitter* emitter = nullptr;
  VehicleTireEffects* tyres = nullptr;
};

TEST_F(TireEffectsTest, ASkidLeavesMarksAndSmokeAndCountsAsSkiddingOnlyWhereTheSurfaceSaysSo) {
  struct Row {
    TireParticleEmitter::Mode mode;
    float minSlip, maxSlip;
    bool marks, skidding, particles;
    const char* why;
  } rows[] = {
      {TireParticleEmitter::Mode::PressureAndSkid, 1, 5, true, true, true, "a skid on hard ground"},
      {TireParticleEmitter::Mode::PressureAndSkid, 3, 3, false, false, false, "equal slips: no skid ratio"},
      {TireParticleEmitter::Mode::PressureAndVelocity, 1, 5, true, false, true, "a surface of speed-raised dust"},
  };
  // The third row shows that marks and the skidding flag are separate results: the same slip
  // limits as the first row still leave marks, but the emitter's velocity mode keeps the flag
  // down.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    SkiddingCar(row.mode, row.minSlip, row.maxSlip);
    // Both results are gathered over the whole run, because the flag can drop and particles can
    // die before the last step.
    bool skidded = false;
    int most = 0;
    for (int i = 0; i < 40; ++i) {
      Step();
      skidded = skidded || tyres->IsTiresSkidding();
      most = std::max(most, particles->particleCount());
    }
    EXPECT_EQ(marks->segmentCount() > 0, row.marks) << marks->segmentCount();
    EXPECT_EQ(skidded, row.skidding);
    EXPECT_EQ(most > 0, row.particles) << most;
    ASSERT_EQ(tyres->fxData().size(), 4u);
    if (row.skidding) {
      // Stopped dead, the slip time runs down: still skidding for a while, then not.
      body->SetVelocity(Vector3::zero);
      // The full brake replaces the handbrake and holds the car still, so no new slip can refill
      // the time that is running down.
      Inputs(0, 1);
      StepSeconds(0.1);
      EXPECT_LT(std::fabs(controller->speed()), 0.1f);
      EXPECT_TRUE(tyres->IsTiresSkidding());
      // With the 0.1 s before, the wait is longer than limitIntensityTime, so the slip time has
      // run out whatever it held at the stop.
      StepSeconds(tyres->limitIntensityTime);
      EXPECT_FALSE(tyres->IsTiresSkidding());
    }
    // Called by hand so that the next row builds on an empty fixture. gtest calls it again after
    // the test, so it has to bear running twice in a row.
    TearDown();
  }
}

TEST_F(TireEffectsTest, BrakeLightsFollowTheBrakesAndTheSteeringWheelTheSteering) {
  Transform* wheel = nullptr;
  SceneObject* lights = nullptr;
  Car(CarSpec(), nullptr, [&](Scene& s) {
    auto* fx = controller->sceneObject()->AddComponent<Tandrel::VehicleVisualEffects>();
    wheel = s.CreateObject("wheel", controller->transform())->transform();
    // A tilt about x that must survive, since the effect may turn the wheel about z only.
    wheel->SetLocalEulerAngles({20, 0, 0});
    lights = s.CreateObject("lights", controller->transform());
    // Dark from the start, so the lit rows prove that the effect switches the object on.
    lights->SetActive(false);
    fx->steeringWheel = wheel;
    fx->brakeLightObject = lights;
  });
  // A brake of 0.4 stays dark and 0.6 lights, so the threshold lies between them; the handbrake
  // lights them with the brake at 0. The last row checks that they go out again.
  struct Row {
    float brake, handbrake, steer;
    bool lit;
  } rows[] = {{0, 0, 0, false}, {0.6f, 0, 0, true}, {0.4f, 0, 1, false}, {0, 0.9f, -0.5f, true}, {0, 0, 0, false}};
  for (const Row& row : rows) {
    Inputs(0, row.brake, row.steer, row.handbrake);
    Step(3);
    EXPECT_EQ(lights->activeSelf(), row.lit);
    // Full steer turns the wheel by half of 420, that is -210 degrees. The angle comes from the
    // controller and not from the row's input, so the steering need not have reached its target
    // after three steps.
    const float expected = -0.5f * 420 * controller->steerAngle() / controller->maxSteerAngle;
    // DeltaAngle compares modulo a full turn, so -210 and a reported 150 count as the same angle.
    EXPECT_NEAR(Mathf::DeltaAngle(wheel->localEulerAngles().z, expected), 0.0f, 0.01f);
    EXPECT_NEAR(wheel->localEulerAngles().x, 20.0f, 0.01f);
  }
}

}  // namespace
}  // namespace zindle::test
