/*
 * Tests the passenger and the smaller scene pieces around a job one at a time: the animated figure
 * and its templates, pose copying, voices, the walk to the vehicle and the seat, a fire, the
 * marker arrow and the objects that swap with a job. Pieces that stand alone get a small scene
 * built in the test, while those that react to a job use the jobs fixture and accept one first. A
 * Step after building lets the components start before they are read. Clips, materials and
 * templates are drawn at random, so those checks accept any member of a set or repeat the draw
 * many times.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/UILabel.h"
#include "game/content/JobsContent.h"
#include "game/jobs/DisableInMission.h"
#include "game/jobs/FireHandler.h"
#include "game/jobs/MonitorLabelAlpha.h"
#include "game/jobs/PedGenerator.h"
#include "game/jobs/PedSounds.h"
#include "game/jobs/PedestrianTransporter.h"
#include "game/jobs/TeamArrow.h"
#include "game/jobs/TipUpdate.h"
#include "game/vehicles/SittingPos.h"
#include "game/world/Pedestrian.h"
#include "tests/game/jobs/JobsFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using namespace zindle::test;
using engine::Quaternion;
using engine::Vector3;

// The state an animator plays or is fading to.
std::string StateOf(const engine::Animator& a) {
  // During a fade the current state is still the old one, so a check made right after a call such
  // as Walk has to read the state being faded to.
  return a.IsInTransition(0) ? a.GetNextAnimatorStateInfo(0).name : a.GetCurrentAnimatorStateInfo(0).name;
}

// Inactive children are searched too, since cleanup leaves the figure switched off. An object
// without colliders passes for either value.
bool AllCollidersOn(engine::SceneObject* o, bool on) {
  for (engine::Collider* c : o->GetComponentsInChildren<engine::Collider>(true))
    if (c->enabled() != on) return false;
  return true;
}

// --- The passenger templates -------------------------------------------------------------------

class PassengerTest : public GameFixture {
 protected:
  PedGenerator* generator = nullptr;
  void BuildScene() {
    Build([&](engine::Scene& s) { content::BuildPassengers(s, nullptr); });
    // The generator registers itself while the scene is built, so it can be fetched only after
    // Build.
    generator = PedGenerator::Instance.get();
    Step(1);
  }
  // Makes a live copy of one template, so the template itself stays unchanged. The index must be
  // within the list; 0 and 1 are women, and men start at 2. The Step lets the copy start up before
  // it is used.
  Pedestrian* Make(int templateIndex) {
    Pedestrian* ped = scene().Instantiate(generator->pedestrians[static_cast<std::size_t>(templateIndex)].get());
    Step(1);
    return ped;
  }
};

TEST_F(PassengerTest, ThePassengerPlaysItsAnimatorStatesByName) {
  BuildScene();
  ASSERT_GE(generator->pedestrians.size(), 3u);
  Pedestrian* ped = Make(2);
  engine::Animator& animator = *ped->myAnimator;
  const std::set<std::string> idles{"idle1", "idle2"};
  EXPECT_TRUE(idles.count(StateOf(animator))) << StateOf(animator);  // the template idles on its own
  ped->Emote();
  EXPECT_TRUE((std::set<std::string>{"cheer", "claphands"}.count(StateOf(animator))));
  ped->Walk();
  EXPECT_EQ(StateOf(animator), "walk");
  // Passing true fades over 0.1 s, as checked two lines down.
  ped->Idle(true);
  EXPECT_TRUE(idles.count(StateOf(animator)));
  EXPECT_NEAR(animator.GetAnimatorTransitionInfo(0).duration, 0.1f, 1e-4f);

  // Seated: the pose freezes half a second later and nothing collides.
  ped->sit();
  // The current state is read directly here, because sitting cuts in without a fade.
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "sitting");
  EXPECT_TRUE(AllCollidersOn(ped->sceneObject(), false));
  StepSeconds(0.4);
  EXPECT_TRUE(animator.enabled());
  // 0.4 s is just before the freeze and the total of 0.6 s just after it, which pins the delay
  // near half a second.
  StepSeconds(0.2);
  EXPECT_FALSE(animator.enabled());
  // Cleanup hides the figure but undoes the seated state, so that it moves and collides again when
  // it is next shown.
  ped->cleanup();
  EXPECT_FALSE(ped->sceneObject()->activeSelf());
  EXPECT_TRUE(animator.enabled());
  EXPECT_TRUE(AllCollidersOn(ped->sceneObject(), true));

  // The gangster's own set; one of its walks stays on the spot.
  Pedestrian* gangster = nullptr;
  // Takes the first gangster in the list and stops there; the null check below guards against a
  // list without one.
  for (std::size_t i = 0; i < generator->pedestrians.size() && !gangster; ++i)
    if (generator->pedestrians[i]->isGangster) gangster = Make(static_cast<int>(i));
  ASSERT_NE(gangster, nullptr);
  gangster->Idle(false);
  EXPECT_TRUE((std::set<std::string>{"idle_gangster", "idle_gangster_alt"}.count(StateOf(*gangster->myAnimator))));
  // The walk is drawn afresh each time. Comparing the flag with the clip on every round also shows
  // that it is cleared again when an ordinary walk follows the one on the spot.
  for (int i = 0; i < 20; ++i) {
    gangster->Walk();
    EXPECT_EQ(gangster->doNotMoveWhileWalking, StateOf(*gangster->myAnimator) == "walk_gangster_alt");
  }
}

TEST_F(PassengerTest, TemplatesAreTwoWomenThenMenEachWithSkinsAndHair) {
  BuildScene();
  const auto& list = generator->pedestrians;
  ASSERT_GE(list.size(), 3u);
  EXPECT_TRUE(list[0]->isFemale && list[1]->isFemale);
  for (std::size_t i = 2; i < list.size(); ++i) EXPECT_FALSE(list[i]->isFemale);
  // An unedited character is not a woman.
  EXPECT_FALSE(Pedestrian().isFemale);

  Pedestrian* ped = Make(0);
  // Sets of pointers count how many different materials came up over the draws.
  std::set<engine::Material*> skins, hairs;
  for (int i = 0; i < 40; ++i) {
    ped->RandomiseVisuals();
    const auto& m = ped->myRenderer->sharedMaterials;
    // Slot 0 holds the skin and slot 1 the hair; the rig checks below rely on this order.
    ASSERT_EQ(m.size(), 2u);
    skins.insert(m[0].get());
    hairs.insert(m[1].get());
  }
  EXPECT_GT(skins.size(), 1u);
  EXPECT_GT(hairs.size(), 1u);
  // The rig dresses the visible parts in the drawn skin.
  Step(1);
  auto* rig = ped->GetComponent<content::PassengerRig>();
  ASSERT_FALSE(rig->outfitParts.empty());
  // The rig takes the materials over during a frame, hence the Step after the last draw.
  EXPECT_EQ(rig->outfitParts[0]->sharedMaterial(), ped->myRenderer->sharedMaterials[0]);
  EXPECT_EQ(rig->hairParts[0]->sharedMaterial(), ped->myRenderer->sharedMaterials[1]);
  // No hair to draw: the skin alone.
  ped->availableHair.clear();
  ped->RandomiseVisuals();
  // The hair slot is dropped altogether, not left in place with an empty material.
  EXPECT_EQ(ped->myRenderer->sharedMaterials.size(), 1u);
}

TEST_F(PassengerTest, ARagdollFallsOnItsOwnBodyAndStandsUpAgain) {
  BuildScene();
  Pedestrian* ped = Make(3);
  engine::Rigidbody& body = *ped->myRigidBody;
  ped->doRagdoll();
  // The animator has to stop, or it would go on posing the figure while physics moves it.
  EXPECT_FALSE(ped->myAnimator->enabled());
  EXPECT_TRUE(body.useGravity());
  // Gravity has no effect on a kinematic body, so this flag and the one above must change
  // together, both in falling and in standing up.
  EXPECT_FALSE(body.isKinematic());
  ped->unRagdoll();
  EXPECT_TRUE(ped->myAnimator->enabled());
  EXPECT_FALSE(body.useGravity());
  EXPECT_TRUE(body.isKinematic());
}

TEST_F(PassengerTest, TheGeneratorCopesWithShortTemplateLists) {
  BuildScene();
  // A copy of the list, because the generator's own is cut down and emptied below.
  auto all = generator->pedestrians;
  // Women come from the first two, men from the rest.
  for (int i = 0; i < 20; ++i) {
    // The first argument asks for the gender to be respected, the second says whether it is to be
    // a man.
    EXPECT_FALSE(generator->GeneratePedUncached(true, true)->GetComponent<Pedestrian>()->isFemale);
    EXPECT_TRUE(generator->GeneratePedUncached(true, false)->GetComponent<Pedestrian>()->isFemale);
  }
  // One template serves every request; none gives no passenger.
  generator->pedestrians = {all[0]};
  // The template left is a woman, so the request for a man shows that the generator hands out what
  // it has instead of failing.
  for (auto [gender, male] : {std::pair{false, false}, std::pair{true, true}, std::pair{true, false}})
    EXPECT_NE(generator->GeneratePedUncached(gender, male), nullptr) << gender << male;
  generator->pedestrians.clear();
  // Callers must be ready for null when there are no templates.
  EXPECT_EQ(generator->GeneratePedUncached(true, true), nullptr);
}

// --- Pose tools ---------------------------------------------------------------------------------

class PoseTest : public GameFixture {
 protected:
  Pedestrian* ped = nullptr;
  engine::Transform* Bone(const char* name, engine::Transform* parent, Vector3 at) {
    engine::SceneObject* o = scene().CreateObject(name, parent);
    o->transform()->SetLocalPosition(at);
    return o->transform();
  }
  // Builds a small skeleton with two mirrored pairs and one bone without a side. The bones are
  // made inside the build step, but the arm rotations are set afterwards.
  void BuildScene() {
    Build([&](engine::Scene& s) {
      engine::SceneObject* root = s.CreateObject("Root");
      ped = root->AddComponent<Pedestrian>();
      // Poses are recorded depth first in the order of creation: root, spine, l_arm, lefthand,
      // r_arm, righthand, leg. The tests use indices 2 and 3 of that order, so adding or moving a
      // bone here shifts them.
      engine::Transform* spine = Bone("Spine", root->transform(), {0, 1, 0});
      left = Bone("L_Arm", spine, {-0.3f, 0.4f, 0});
      // The arms are not exact mirror images, so taking the other side's pose gives a different
      // result from mirroring a bone's own.
      right = Bone("R_Arm", spine, {0.25f, 0.5f, 0.1f});
      // The name starts with an L but has no side prefix, which tests that it is not taken for a
      // left bone.
      leg = Bone("Leg", root->transform(), {0.1f, 0.5f, 0});
      leftHand = Bone("LeftHand", left, {-0.1f, -0.3f, 0});
      rightHand = Bone("RightHand", right, {0.2f, -0.2f, 0.05f});
    });
    left->SetLocalRotation(Quaternion::Euler(10, 20, 30));
    right->SetLocalRotation(Quaternion::Euler(-40, 5, 15));
  }
  engine::Transform *left = nullptr, *right = nullptr, *leg = nullptr, *leftHand = nullptr, *rightHand = nullptr;
};

// Checks a bone against another pose reflected in the x = 0 plane: x changes sign in the position,
// while in the rotation y and z do and x and w stay. The right arm at x = 0.25 thus puts the left
// one at -0.25. The arguments are the source pose before mirroring.
void ExpectMirrorOf(const engine::Transform* bone, Vector3 p, Quaternion q) {
  EXPECT_NEAR(bone->localPosition().x, -p.x, 1e-5f) << bone->name();
  EXPECT_NEAR(bone->localPosition().y, p.y, 1e-5f) << bone->name();
  EXPECT_NEAR(bone->localRotation().x, q.x, 1e-5f) << bone->name();
  EXPECT_NEAR(bone->localRotation().y, -q.y, 1e-5f) << bone->name();
  EXPECT_NEAR(bone->localRotation().z, -q.z, 1e-5f) << bone->name();
  EXPECT_NEAR(bone->localRotation().w, q.w, 1e-5f) << bone->name();
}

TEST_F(PoseTest, APoseIsPastedBackAsRecordedOrMirroredPairByPair) {
  BuildScene();
  ped->CopyPose();
  ASSERT_EQ(ped->nameList.size(), 7u);
  // Names are stored in lower case, so lookups do not depend on how the rig spells them.
  EXPECT_EQ(ped->nameList[2], "l_arm");
  // Copied before anything is pasted, because the bones themselves are overwritten from here on.
  const Vector3 lp = left->localPosition(), rp = right->localPosition(), legp = leg->localPosition();
  const Vector3 lhp = leftHand->localPosition(), rhp = rightHand->localPosition();
  const Quaternion lq = left->localRotation(), rq = right->localRotation();

  left->SetLocalPosition(Vector3::zero);
  leg->SetLocalPosition(Vector3::zero);
  ped->PastePose();
  EXPECT_EQ(left->localPosition(), lp);
  EXPECT_EQ(leg->localPosition(), legp);

  // Both ways: every pair swaps its poses mirrored; "Leg" has no side and keeps its own.
  ped->PastePoseX(true, true);
  // The left arm is compared with the right arm's recorded pose, and the other way round on the
  // next line. Pasting must read from the record, since reading live bones would pick up a side
  // that was already changed.
  ExpectMirrorOf(left, rp, rq);
  ExpectMirrorOf(right, lp, lq);
  // The hands have no rotation, and an identity rotation is its own mirror image.
  ExpectMirrorOf(leftHand, rhp, Quaternion::identity);
  ExpectMirrorOf(rightHand, lhp, Quaternion::identity);
  EXPECT_EQ(leg->localPosition(), legp);

  // Left to right only: the left side takes the right's pose, the right keeps its own.
  ped->PastePose();
  // The plain paste before this puts back the recorded pose, so the swap above cannot affect the
  // result.
  ped->PastePoseX(true, false);
  ExpectMirrorOf(left, rp, rq);
  EXPECT_EQ(right->localPosition(), rp);

  // Both prefix styles are handled, the short one with an underscore and the full word. A name
  // without a side gives an empty string, even when it starts with an l or an r.
  EXPECT_EQ(Pedestrian::MirrorName("l_arm"), "r_arm");
  EXPECT_EQ(Pedestrian::MirrorName("rightfoot"), "leftfoot");
  EXPECT_EQ(Pedestrian::MirrorName("leg"), "");
  EXPECT_EQ(Pedestrian::MirrorName("root"), "");
}

TEST_F(PoseTest, ABoneMissingFromTheRecordIsSkippedButItsChildrenArePasted) {
  BuildScene();
  ped->CopyPose();
  // Made after the copy, so the record has no entry for it.
  engine::SceneObject* extra = scene().CreateObject("Extra", left);
  extra->transform()->SetLocalPosition({5, 5, 5});
  // The local position is kept on the move, so the hand is now one level deeper but is still found
  // by name.
  leftHand->SetParent(extra->transform(), false);
  const Vector3 recorded = ped->positionList[3];  // lefthand, in walk order
  ASSERT_EQ(ped->nameList[3], "lefthand");
  leftHand->SetLocalPosition(Vector3::zero);
  ped->PastePose();
  // The bone without an entry is logged and left as it is, and the paste goes on below it.
  EXPECT_TRUE(log.Contains("Index out of range on extra"));
  EXPECT_EQ(extra->transform()->localPosition(), Vector3(5, 5, 5));
  // The hand is now fifth in walk order, where the record holds the right arm. Getting its own
  // position back shows that entries are matched by name and not by place.
  EXPECT_EQ(leftHand->localPosition(), recorded);
}

// --- Voices -----------------------------------------------------------------------------------

class VoicesTest : public GameFixture {};

TEST_F(VoicesTest, ALineRarelyRepeatsTheLastAndAKindWithoutClipsIsSilent) {
  PedSounds* voices = nullptr;
  engine::SceneObject* speaker = nullptr;
  Build([&](engine::Scene& s) {
    voices = s.CreateObject("Voices")->AddComponent<PedSounds>();
    auto* source = s.CreateObject("Voice", voices->transform())->AddComponent<engine::AudioSource>();
    // Otherwise the source could start by itself and the isPlaying checks would say nothing about
    // PlayClip.
    source->playOnAwake = false;
    voices->mySource = source;
    for (int i = 0; i < 3; ++i)
      voices->clips_male_ouch.push_back(engine::AudioSynth::Tone("ouch" + std::to_string(i), 200.0f + i, 0.1f));
    speaker = s.CreateObject("Speaker");
    speaker->transform()->SetPosition({4, 1, 9});
  });
  Step(1);
  int repeats = 0;
  engine::AudioClipPtr last;
  // At 1 repeat in 80, 300 lines give about 4, while a single draw each would give about 100, so
  // the limit of 20 clearly separates the two. The first line cannot count, as there is no last
  // clip yet.
  for (int i = 0; i < 300; ++i) {
    voices->PlayClip(speaker->transform(), SOUNDTYPE::OUCH, false);
    repeats += voices->mySource->clip == last;
    last = voices->mySource->clip;
  }
  // Up to five draws leave a repeat at about 1 in 80; a single draw would repeat every third line.
  EXPECT_LT(repeats, 20);
  EXPECT_TRUE(voices->mySource->isPlaying());
  // The shared source is moved to the speaker, so the line is heard from where the passenger
  // stands.
  EXPECT_EQ(voices->mySource->transform()->position(), Vector3(4, 1, 9));

  // Stopped first, so that a line still playing from the loop is not mistaken for the silent
  // request.
  voices->mySource->Stop();
  voices->PlayClip(speaker->transform(), SOUNDTYPE::OUCH, true);
  EXPECT_FALSE(voices->mySource->isPlaying()) << "no female clips";
  // A list whose only entry is null must behave like an empty one.
  voices->clips_male_woo = {nullptr};
  EXPECT_EQ(voices->GetSource(SOUNDTYPE::WOO, false), nullptr);
}

// --- Transporter ------------------------------------------------------------------------------

class TransporterTest : public JobsFixture {};

TEST_F(TransporterTest, TheSpotWalksThePassengerToTheVehicleAndSeatsIt) {
  BuildScene();
  AcceptAt(30);
  PedestrianTransporter* spot = Pickup()->pedestrianTransporter.get();
  Pedestrian* ped = jobs->basePedestrian.get();
  ASSERT_TRUE(spot && ped);
  // The passenger hangs under the spot, so moving the spot carries the figure along.
  EXPECT_EQ(ped->transform()->parent(), spot->transform());

  // Walking: 1.2 m/s straight at the vehicle.
  const Vector3 start = spot->transform()->position();
  // The state is set by hand, so the walk can be measured without parking on the marker.
  spot->SetState(PEDSTATE::WALKING);
  // Set after the state change, because starting a walk can set this flag itself, depending on the
  // clip drawn.
  ped->doNotMoveWhileWalking = false;
  StepSeconds(1);
  const Vector3 moved = spot->transform()->position() - start;
  Vector3 towards = car->transform()->position() - start;
  // The walk is level, so the height difference to the vehicle must not count in the direction.
  towards.y = 0;
  EXPECT_NEAR(moved.magnitude(), 1.2f, 0.05f);
  EXPECT_GT(Vector3::Dot(moved.normalized(), towards.normalized()), 0.99f);
  // A walk on the spot stays put.
  ped->doNotMoveWhileWalking = true;
  const Vector3 here = spot->transform()->position();
  StepSeconds(0.5);
  EXPECT_EQ(spot->transform()->position(), here);

  // Seated on the vehicle's seat marker, and on the next vehicle's after a change.
  engine::SceneObject* seat = scene().CreateObject("Seat", car->transform());
  // Off centre on every axis, so a passenger placed at the vehicle's origin would fail the check.
  seat->transform()->SetLocalPosition({0.4f, 0.6f, -0.3f});
  seat->AddComponent<SittingPos>();
  spot->SetState(PEDSTATE::DRIVEN);
  Step(1);
  EXPECT_NEAR((ped->transform()->position() - seat->transform()->position()).magnitude(), 0, 1e-4f);

  engine::SceneObject* other = scene().CreateObject("OtherCar");
  // Still inside the parking zone, away from the marker.
  other->transform()->SetPosition(Pickup()->MedianPosition() + Vector3(10, 0, 0));
  other->AddComponent<VehicleHandler>();
  engine::SceneObject* otherSeat = scene().CreateObject("Seat", other->transform());
  otherSeat->AddComponent<SittingPos>();
  // The seat is looked up on the active vehicle, so changing this and switching the old car off is
  // the whole vehicle change. One frame later the passenger must have moved over.
  vehicles->activeVehicle = other->GetComponent<VehicleHandler>();
  car->SetActive(false);
  Step(1);
  EXPECT_NEAR((ped->transform()->position() - otherSeat->transform()->position()).magnitude(), 0, 1e-4f);
}

// --- Scene pieces -------------------------------------------------------------------------------

class FireProbe : public FireHandler {
  // The probe makes the collision handler callable, so a test can deliver hits by hand without
  // simulating any water.
  ENGINE_COMPONENT(FireProbe)
 public:
  FireProbe() = default;
  using FireHandler::OnParticleCollision;
};

class ScenePiecesTest : public GameFixture {};

TEST_F(ScenePiecesTest, WaterPutsAFireOutAndAResetLightsItAgain) {
  FireProbe* fire = nullptr;
  engine::ParticleSystem* flames = nullptr;
  Build([&](engine::Scene& s) {
    engine::SceneObject* o = s.CreateObject("Fire");
    flames = s.CreateObject("Flames", o->transform())->AddComponent<engine::ParticleSystem>();
    // The rate of a fire at full health. It is scaled down with the health and must come back on a
    // reset.
    flames->emission.rateOverTime = 40;
    // The test never assigns SelfCollider, so the fire finds this one itself; it is added first to
    // be there when the fire starts.
    o->AddComponent<engine::BoxCollider>();
    fire = o->AddComponent<FireProbe>();
    fire->FireMain = flames;
  });
  Step(1);
  // Three seconds of steady hits at 60 frames a second.
  for (int i = 0; i < 90; ++i) {
    // One hit a frame. Ninety of them take half the health, about 1/180 each, and the flames drop
    // from 40 to 20 with it.
    fire->OnParticleCollision(nullptr);
    Step(1);
  }
  EXPECT_NEAR(fire->FireHealth, 0.5f, 0.02f);
  EXPECT_NEAR(flames->emission.rateOverTime, 20, 1);
  EXPECT_FALSE(fire->IsFireExtinguished());
  // About 90 more hits are needed; the limit of 100 keeps the loop from running on if the fire
  // never goes out.
  for (int i = 0; i < 100 && !fire->IsFireExtinguished(); ++i) {
    fire->OnParticleCollision(nullptr);
    Step(1);
  }
  EXPECT_TRUE(fire->IsFireExtinguished());
  // An extinguished fire takes no more hits, so its collider is off until the reset.
  EXPECT_FALSE(fire->SelfCollider->enabled());
  fire->ResetFire();
  EXPECT_FALSE(fire->IsFireExtinguished());
  EXPECT_EQ(fire->FireHealth, 1);
  EXPECT_EQ(flames->emission.rateOverTime, 40);
  EXPECT_TRUE(fire->SelfCollider->enabled());
}

TEST_F(ScenePiecesTest, TheMarkerArrowBobsAndSpins) {
  TeamArrow* arrow = nullptr;
  Build([&](engine::Scene& s) {
    engine::SceneObject* o = s.CreateObject("Arrow");
    o->transform()->SetPosition({0, 3, 0});
    arrow = o->AddComponent<TeamArrow>();
  });
  Step(1);
  const float yaw = arrow->transform()->eulerAngles().y;
  StepSeconds(1);
  // DeltaAngle takes the shorter way round, so passing 360 degrees does no harm: from 350 to 31 is
  // still 41.
  EXPECT_NEAR(engine::Mathf::DeltaAngle(yaw, arrow->transform()->eulerAngles().y), 41, 1.5f);
  const float t = engine::Time::time();
  // The height follows the sine of the game time around the starting height of 3, so the arrow
  // moves between 2 and 4.
  EXPECT_NEAR(arrow->transform()->localPosition().y, 3 + std::sin(t), 0.05f);
}

class SwapsTest : public JobsFixture {};

TEST_F(SwapsTest, ObjectsSwapWithTheJobAndWithTheTipChanges) {
  engine::SceneObject *inJob = nullptr, *outside = nullptr, *shown = nullptr, *hidden = nullptr;
  BuildScene([&](engine::Scene& s) {
    auto* swap = s.CreateObject("Swap")->AddComponent<DisableInMission>();
    inJob = s.CreateObject("InJob");
    outside = s.CreateObject("Outside");
    // Each list is switched as a whole: one is on during a job, the other outside it.
    swap->objectsInMission = {inJob};
    swap->objectsOutsideMission = {outside};
    auto* monitor = s.CreateObject("Monitor")->AddComponent<MonitorLabelAlpha>();
    shown = s.CreateObject("Shown");
    hidden = s.CreateObject("Hidden");
    monitor->whenVisible = {shown};
    monitor->whenHidden = {hidden};
  });
  EXPECT_FALSE(inJob->activeSelf());
  EXPECT_TRUE(outside->activeSelf());
  // The tip display wakes with the first job; until then the monitor leaves its objects alone.
  EXPECT_TRUE(shown->activeSelf());
  // Accepting starts the job and also shows a first tip, so this one call drives both swaps.
  AcceptAt(200);
  Step(1);
  EXPECT_TRUE(inJob->activeSelf());
  EXPECT_FALSE(outside->activeSelf());
  // "Drive Safely" shows, then fades out over 2.6 s.
  EXPECT_TRUE(shown->activeSelf());
  // Slightly longer than the fade, so the label has reached zero and the monitor has had frames to
  // react.
  StepSeconds(2.7);
  EXPECT_FALSE(shown->activeSelf());
  EXPECT_TRUE(hidden->activeSelf());
  // Exactly zero, since the fade must end fully transparent for the monitor to count the tip as
  // hidden.
  EXPECT_EQ(TipUpdate::Instance->additionLabel->alpha(), 0);
}

}  // namespace
