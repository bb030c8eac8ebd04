// The passengers: templates built from primitives (two women, two men), each with an animator
// holding the states the game asks for and a rig that poses its bones from them; the passenger
// generator; and the synthesised voice lines of every kind for both genders.

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/content/JobsContent.h"
#include "game/framework/GameManager.h"
#include "game/jobs/PedGenerator.h"
#include "game/jobs/PedSounds.h"
#include "game/world/Pedestrian.h"

namespace content {
namespace {

using engine::Color;
using engine::MaterialPtr;
using engine::SceneObject;
using engine::Vector3;

// --- Poses ---------------------------------------------------------------------------------------

// Bone angles in degrees: x swings forward (negative) and back, z raises an arm sideways.
struct Pose {
  // The defaults describe a plain standing figure with both arms 6 degrees out from the body. Left
  // and right z angles mirror each other in sign: negative moves the left arm or thigh outwards,
  // positive the right. A state that sets only a few angles keeps these values for the rest.
  float spineX = 0, spineZ = 0, headX = 0;
  float leftArmX = 0, leftArmZ = -6, leftForearmX = 0;
  float rightArmX = 0, rightArmZ = 6, rightForearmX = 0;
  float leftThighX = 0, leftThighZ = 0, leftShinX = 0;
  float rightThighX = 0, rightThighZ = 0, rightShinX = 0;
  float hipsDrop = 0;  // m below standing height
};

// Blends field by field in a straight line: t = 0 gives `a`, t = 1 gives `b`, and t is not
// clamped. Fading from idle2 to walk at t = 0.5 puts a forearm halfway between -70 and -15, at
// -42.5. An angle added to Pose needs a line here too, or it falls back to its default during a
// fade.
Pose Mix(const Pose& a, const Pose& b, float t) {
  auto m = [t](float x, float y) { return x + (y - x) * t; };
  Pose p;
  p.spineX = m(a.spineX, b.spineX);
  p.spineZ = m(a.spineZ, b.spineZ);
  p.headX = m(a.headX, b.headX);
  p.leftArmX = m(a.leftArmX, b.leftArmX);
  p.leftArmZ = m(a.leftArmZ, b.leftArmZ);
  p.leftForearmX = m(a.leftForearmX, b.leftForearmX);
  p.rightArmX = m(a.rightArmX, b.rightArmX);
  p.rightArmZ = m(a.rightArmZ, b.rightArmZ);
  p.rightForearmX = m(a.rightForearmX, b.rightForearmX);
  p.leftThighX = m(a.leftThighX, b.leftThighX);
  p.leftThighZ = m(a.leftThighZ, b.leftThighZ);
  p.leftShinX = m(a.leftShinX, b.leftShinX);
  p.rightThighX = m(a.rightThighX, b.rightThighX);
  p.rightThighZ = m(a.rightThighZ, b.rightThighZ);
  p.rightShinX = m(a.rightShinX, b.rightShinX);
  p.hipsDrop = m(a.hipsDrop, b.hipsDrop);
  return p;
}

Pose Walking(float t, float stride, float swagger) {
  Pose p;
  const float s = std::sin(t * 2 * engine::Mathf::PI * 1.6f);
  p.leftThighX = -stride * s;
  p.rightThighX = stride * s;
  // A shin bends only while its own thigh is forward; the max stops the knee from folding the
  // wrong way. With stride 28 and s = 1 the left thigh is at -28 and its shin at 33.6, while the
  // right thigh is at 28 and its shin stays straight.
  p.leftShinX = std::max(0.0f, stride * s) * 1.2f;
  p.rightShinX = std::max(0.0f, -stride * s) * 1.2f;
  // Each arm swings against the leg on its own side, at 0.8 of its angle: 22.4 degrees back while
  // the left thigh is 28 forward.
  p.leftArmX = stride * 0.8f * s;
  p.rightArmX = -stride * 0.8f * s;
  p.leftForearmX = -15;
  p.rightForearmX = -15;
  p.spineZ = swagger * s;
  // The absolute value makes the hips dip twice in a cycle, once for each step, by up to 2 cm when
  // the legs are furthest apart.
  p.hipsDrop = 0.02f * std::abs(s);
  return p;
}

// The pose of an animator state `seconds` into it.
Pose PoseOf(const std::string& state, float seconds) {
  // States are matched by name, so the names here have to agree with those PassengerController
  // adds. A name with no branch, an empty one included, gives the default standing pose.
  const float t = seconds;
  Pose p;
  if (state == "idle1") {
    p.spineX = 2 * std::sin(t * 2);
  } else if (state == "idle2") {
    // Hands on the hips.
    p.leftArmZ = -35;
    p.rightArmZ = 35;
    p.leftForearmX = -70;
    p.rightForearmX = -70;
    p.headX = 4 * std::sin(t * 1.3f);
  } else if (state == "idle_gangster") {
    // Arms folded.
    p.leftArmX = -50;
    p.rightArmX = -50;
    // These z signs are the reverse of the hanging pose's, which brings both arms inwards across
    // the body.
    p.leftArmZ = 15;
    p.rightArmZ = -15;
    p.leftForearmX = -80;
    p.rightForearmX = -80;
    // The spine points up from its joint while the limbs hang down, so its x works the other way
    // round: negative leans the body back, and the positive angle of "sittingbike" leans it
    // forward.
    p.spineX = -4;
  } else if (state == "idle_gangster_alt") {
    p.rightArmX = -100;
    // The raised forearm swings between -50 and -10 degrees.
    p.rightForearmX = -30 + 20 * std::sin(t * 3);
    p.headX = 6 * std::sin(t * 4);
  } else if (state == "cheer") {
    // The arms move between 135 and 165 degrees from hanging, and the hips are at their lowest, 5
    // cm down, just when the arms are highest. One bounce takes 2 pi / 8, about 0.79 s, close to
    // the state's length of 0.8 s.
    p.leftArmZ = -150 - 15 * std::sin(t * 8);
    p.rightArmZ = 150 + 15 * std::sin(t * 8);
    p.hipsDrop = 0.05f * (0.5f + 0.5f * std::sin(t * 8));
  } else if (state == "claphands") {
    // Shifts the sine into 0 to 1, so each arm moves between 10 and 25 degrees inwards and the
    // hands meet and part without swinging outwards.
    const float c = 0.5f + 0.5f * std::sin(t * 10);
    p.leftArmX = -70;
    p.rightArmX = -70;
    p.leftArmZ = 10 + 15 * c;
    p.rightArmZ = -10 - 15 * c;
    p.leftForearmX = -30;
    p.rightForearmX = -30;
  } else if (state == "walk") {
    p = Walking(t, 28, 0);
  } else if (state == "walk_gangster") {
    p = Walking(t, 22, 6);
  } else if (state == "walk_gangster_alt") {
    // On the spot: the legs step, the body sways.
    p = Walking(t, 14, 10);
  } else if (state == "sitting") {
    // The shin is a child of the thigh, so its 90 degrees undo the thigh's -90 and leave the lower
    // leg upright. The hips end up at 0.95 - 0.5 = 0.45 m, before the body's scale.
    p.leftThighX = p.rightThighX = -90;
    p.leftShinX = p.rightShinX = 90;
    p.leftArmX = p.rightArmX = -30;
    p.leftForearmX = p.rightForearmX = -40;
    p.hipsDrop = 0.5f;
  } else if (state == "sittingbike") {
    // As in "sitting", the shins cancel the thighs' forward angle, here 70 degrees, but the thighs
    // are also spread 12 degrees to each side.
    p.leftThighX = p.rightThighX = -70;
    p.leftThighZ = -12;
    p.rightThighZ = 12;
    p.leftShinX = p.rightShinX = 70;
    p.leftArmX = p.rightArmX = -65;
    p.spineX = 15;
    p.hipsDrop = 0.35f;
  }
  return p;
}

// Sets the complete local rotation rather than adding to it, so angles do not build up from frame
// to frame and any turn about y is cleared. A bone that is not set is skipped.
void Turn(const engine::Ref<engine::Transform>& bone, float x, float z) {
  if (bone) bone->SetLocalRotation(engine::Quaternion::Euler(x, 0, z));
}

// The hips are moved but not turned; the spine and both thighs hang from them and follow. The
// height is local to the character, so the root's scale applies to it as well.
void ApplyPose(PassengerRig& rig, const Pose& pose) {
  if (rig.hips) rig.hips->SetLocalPosition({0, rig.hipsHeight - pose.hipsDrop, 0});
  Turn(rig.spine, pose.spineX, pose.spineZ);
  Turn(rig.head, pose.headX, 0);
  Turn(rig.leftUpperArm, pose.leftArmX, pose.leftArmZ);
  Turn(rig.leftForearm, pose.leftForearmX, 0);
  Turn(rig.rightUpperArm, pose.rightArmX, pose.rightArmZ);
  Turn(rig.rightForearm, pose.rightForearmX, 0);
  Turn(rig.leftThigh, pose.leftThighX, pose.leftThighZ);
  Turn(rig.leftShin, pose.leftShinX, 0);
  Turn(rig.rightThigh, pose.rightThighX, pose.rightThighZ);
  Turn(rig.rightShin, pose.rightShinX, 0);
}

// --- Templates -----------------------------------------------------------------------------------

MaterialPtr Paint(const std::string& name, const Color& c) {
  auto m = std::make_shared<engine::Material>();
  m->name = name;
  m->color = c;
  return m;
}

// The fixed traits of one template. `face` also colours the neck, the forearms and a woman's
// shins; `legs` colours the pelvis, the thighs and a man's shins. Outfit and hair are not here
// because they can change on a finished passenger.
struct Look {
  std::string name;
  bool female;
  bool gangster;
  Color face;
  Color legs;
  float height;  // scale of the whole body
};

// The list is a function-local static, so its elements outlive the TemplateBuilder that refers to
// them.
const std::vector<Look>& Looks() {
  static const std::vector<Look> looks = {
      {"PassengerWomanA", true, false, {0.93f, 0.78f, 0.66f, 1}, {0.2f, 0.22f, 0.35f, 1}, 0.95f},
      {"PassengerWomanB", true, false, {0.55f, 0.38f, 0.27f, 1}, {0.35f, 0.15f, 0.2f, 1}, 0.93f},
      {"PassengerManA", false, false, {0.87f, 0.7f, 0.58f, 1}, {0.18f, 0.18f, 0.2f, 1}, 1.0f},
      {"PassengerManB", false, true, {0.45f, 0.3f, 0.22f, 1}, {0.1f, 0.1f, 0.12f, 1}, 1.03f},
  };
  return looks;
}

// Each call makes new materials. BuildPassengers calls this once and passes the same list to all
// templates, whose skin holders start with the first entry.
std::vector<MaterialPtr> Outfits() {
  return {Paint("OutfitRed", {0.8f, 0.2f, 0.18f, 1}),   Paint("OutfitBlue", {0.2f, 0.4f, 0.8f, 1}),
          Paint("OutfitGreen", {0.25f, 0.6f, 0.3f, 1}), Paint("OutfitYellow", {0.92f, 0.78f, 0.2f, 1}),
          Paint("OutfitWhite", {0.9f, 0.9f, 0.88f, 1}), Paint("OutfitPurple", {0.5f, 0.3f, 0.65f, 1})};
}

std::vector<MaterialPtr> Hairs() {
  return {Paint("HairBlack", {0.08f, 0.07f, 0.07f, 1}), Paint("HairBrown", {0.35f, 0.22f, 0.12f, 1}),
          Paint("HairBlond", {0.85f, 0.72f, 0.4f, 1}), Paint("HairGrey", {0.6f, 0.6f, 0.6f, 1}),
          Paint("HairRed", {0.6f, 0.25f, 0.1f, 1})};
}

// Holds only state names and lengths in seconds; the movement itself comes from PoseOf.
// PassengerRig multiplies a state's normalized time by the length set here, so changing a length
// changes how fast the pose plays.
engine::AnimatorControllerPtr PassengerController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "Passenger";
  controller->AddState("idle1", 3).AddState("idle2", 3).AddState("idle_gangster", 2).AddState("idle_gangster_alt", 2);
  controller->AddState("cheer", 0.8f).AddState("claphands", 0.6f);
  controller->AddState("walk", 0.625f).AddState("walk_gangster", 0.7f).AddState("walk_gangster_alt", 0.7f);
  controller->AddState("sitting", 1).AddState("sittingbike", 1);
  return controller;
}

// Builds one template from one Look. It keeps a reference to the Look, which has to outlive it,
// and Build sets the rig and paints before BuildBody and its helpers use them.
class TemplateBuilder {
 public:
  TemplateBuilder(engine::Scene& scene, const Look& look) : m_scene(scene), m_look(look) {}

  Pedestrian* Build(const std::vector<MaterialPtr>& outfits, const std::vector<MaterialPtr>& hairs,
                    const engine::AnimatorControllerPtr& controller) {
    SceneObject* root = m_scene.CreateTemplate(m_look.name);
    // The sizes below are for a body of scale 1. At a scale of 1.03, hips at 0.95 m stand about
    // 0.98 m high.
    root->transform()->SetLocalScale(Vector3::one * m_look.height);
    m_rig = root->AddComponent<PassengerRig>();
    m_face = Paint(m_look.name + "Face", m_look.face);
    m_legs = Paint(m_look.name + "Legs", m_look.legs);
    m_shoes = Paint("Shoes", {0.12f, 0.1f, 0.1f, 1});

    // The skin holder draws nothing itself; the rig dresses the parts from it.
    SceneObject* skin = m_scene.CreateObject("Skin", root->transform());
    auto* holder = skin->AddComponent<engine::SkinnedMeshRenderer>();
    // The order matters: PassengerRig::Dress reads slot 0 as the outfit and slot 1 as the hair.
    // Changing the materials on this holder is enough to redress the figure at the rig's next
    // LateUpdate.
    holder->SetMaterials({outfits.front(), hairs.front()});
    m_rig->skin = holder;

    BuildBody(root->transform());

    auto* animator = root->AddComponent<engine::Animator>();
    animator->runtimeAnimatorController = controller;
    m_rig->animator = animator;
    m_rig->hipsHeight = kHips;

    // A kinematic body and a capsule: what a fall turns into a ragdoll.
    auto* body = root->AddComponent<engine::Rigidbody>();
    body->SetMass(70);
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    auto* capsule = root->AddComponent<engine::CapsuleCollider>();
    // Centred at 0.88 m, a height of 1.75 m reaches from 0.005 m to 1.755 m, so the capsule starts
    // at the soles instead of below the ground.
    capsule->SetHeight(1.75f);
    capsule->SetRadius(0.28f);
    capsule->SetCenter({0, 0.88f, 0});

    auto* ped = root->AddComponent<Pedestrian>();
    if (m_look.gangster) {
      // The gangster sits in a recorded pose rather than an animator state.
      m_rig->PoseAs("sitting", 0);
      // PoseAs moves the bones at once, without waiting for a LateUpdate, so they are already
      // seated at this call. The next line stands the template up again.
      ped->CopyPose();
      m_rig->PoseAs("idle1", 0);
    }
    ped->isFemale = m_look.female;
    ped->isGangster = m_look.gangster;
    ped->autoplayIdle = true;
    ped->availableSkins = outfits;
    ped->availableHair = hairs;
    return ped;
  }

 private:
  // Has to fit the leg bones below: 0.95 - 0.06 - 0.43 puts the knee at 0.46 m, and the foot's
  // underside comes to 0.01 m. Longer legs without a higher value here would sink into the ground.
  static constexpr float kHips = 0.95f;

  engine::Transform* Bone(engine::Transform* parent, const char* name, Vector3 at) {
    SceneObject* o = m_scene.CreateObject(name, parent);
    o->transform()->SetLocalPosition(at);
    return o->transform();
  }

  // The size goes on the drawn part and not on the bone, so child bones and their parts are not
  // stretched by it.
  engine::MeshRenderer* Part(engine::Transform* bone, const char* name, engine::PrimitiveType type, Vector3 at,
                             Vector3 size, const MaterialPtr& material) {
    SceneObject* o = engine::CreatePrimitive(m_scene, type, name, bone);
    o->transform()->SetLocalPosition(at);
    o->transform()->SetLocalScale(size);
    auto* renderer = o->GetComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(material);
    return renderer;
  }

  // Parts registered here and in Hair are repainted by PassengerRig::Dress. The material they are
  // created with shows only until then.
  void Outfit(engine::MeshRenderer* r) { m_rig->outfitParts.emplace_back(r); }
  void Hair(engine::MeshRenderer* r) { m_rig->hairParts.emplace_back(r); }

  void BuildBody(engine::Transform* root) {
    using P = engine::PrimitiveType;
    const bool female = m_look.female;
    engine::Transform* hips = Bone(root, "hips", {0, kHips, 0});
    Part(hips, "Pelvis", P::Cube, {0, 0, 0}, {0.34f, 0.18f, 0.2f}, m_legs);
    // The skirt hangs from the hips rather than a thigh, so it stays put while the legs swing.
    if (female) Outfit(Part(hips, "Skirt", P::Cube, {0, -0.1f, 0}, {0.42f, 0.3f, 0.28f}, m_legs));
    engine::Transform* spine = Bone(hips, "spine", {0, 0.08f, 0});
    Outfit(Part(spine, "Torso", P::Cube, {0, 0.25f, 0}, {female ? 0.34f : 0.4f, 0.5f, 0.22f}, m_legs));
    engine::Transform* neck = Bone(spine, "neck", {0, 0.52f, 0});
    Part(neck, "Neck", P::Cylinder, {0, 0.03f, 0}, {0.1f, 0.04f, 0.1f}, m_face);
    engine::Transform* head = Bone(neck, "head", {0, 0.07f, 0});
    Part(head, "Face", P::Sphere, {0, 0.12f, 0}, {0.22f, 0.26f, 0.24f}, m_face);
    Hair(Part(head, "HairTop", P::Sphere, {0, 0.2f, -0.02f}, {0.25f, 0.14f, 0.26f}, m_face));
    if (female) Hair(Part(head, "HairBack", P::Cube, {0, 0.06f, -0.1f}, {0.24f, 0.3f, 0.08f}, m_face));

    // Limb bones sit at the joint, with the part hanging below, so a turn swings the limb from its
    // top end. The upper arm spans 0.01 to -0.29 m, and the forearm's bone starts at that lower
    // end.
    engine::Transform* lArm = Bone(spine, "l_upperarm", {-0.25f, 0.47f, 0});
    Outfit(Part(lArm, "UpperArmL", P::Cube, {0, -0.14f, 0}, {0.1f, 0.3f, 0.1f}, m_legs));
    engine::Transform* lFore = Bone(lArm, "l_forearm", {0, -0.29f, 0});
    Part(lFore, "ForearmL", P::Cube, {0, -0.13f, 0}, {0.085f, 0.27f, 0.085f}, m_face);
    engine::Transform* rArm = Bone(spine, "r_upperarm", {0.25f, 0.47f, 0});
    Outfit(Part(rArm, "UpperArmR", P::Cube, {0, -0.14f, 0}, {0.1f, 0.3f, 0.1f}, m_legs));
    engine::Transform* rFore = Bone(rArm, "r_forearm", {0, -0.29f, 0});
    Part(rFore, "ForearmR", P::Cube, {0, -0.13f, 0}, {0.085f, 0.27f, 0.085f}, m_face);

    engine::Transform* lThigh = Bone(hips, "l_thigh", {-0.1f, -0.06f, 0});
    Part(lThigh, "ThighL", P::Cube, {0, -0.21f, 0}, {0.14f, 0.44f, 0.14f}, m_legs);
    engine::Transform* lShin = Bone(lThigh, "l_shin", {0, -0.43f, 0});
    Part(lShin, "ShinL", P::Cube, {0, -0.2f, 0}, {0.12f, 0.4f, 0.12f}, female ? m_face : m_legs);
    Part(lShin, "FootL", P::Cube, {0, -0.42f, 0.05f}, {0.11f, 0.06f, 0.22f}, m_shoes);
    engine::Transform* rThigh = Bone(hips, "r_thigh", {0.1f, -0.06f, 0});
    Part(rThigh, "ThighR", P::Cube, {0, -0.21f, 0}, {0.14f, 0.44f, 0.14f}, m_legs);
    engine::Transform* rShin = Bone(rThigh, "r_shin", {0, -0.43f, 0});
    Part(rShin, "ShinR", P::Cube, {0, -0.2f, 0}, {0.12f, 0.4f, 0.12f}, female ? m_face : m_legs);
    Part(rShin, "FootR", P::Cube, {0, -0.42f, 0.05f}, {0.11f, 0.06f, 0.22f}, m_shoes);

    // The rig finds its bones only through these references. The neck is left out because no pose
    // turns it.
    m_rig->hips = hips;
    m_rig->spine = spine;
    m_rig->head = head;
    m_rig->leftUpperArm = lArm;
    m_rig->leftForearm = lFore;
    m_rig->rightUpperArm = rArm;
    m_rig->rightForearm = rFore;
    m_rig->leftThigh = lThigh;
    m_rig->leftShin = lShin;
    m_rig->rightThigh = rThigh;
    m_rig->rightShin = rShin;
  }

  engine::Scene& m_scene;
  const Look& m_look;
  PassengerRig* m_rig = nullptr;
  MaterialPtr m_face, m_legs, m_shoes;
};

// --- Voices --------------------------------------------------------------------------------------

constexpr int kVoiceRate = 22050;

// The vector gets its full size first, as GetData fills it in place from the clip's first sample.
std::vector<float> Samples(const engine::AudioClipPtr& clip) {
  std::vector<float> data(static_cast<std::size_t>(clip->samples()));
  clip->GetData(data, 0);
  return data;
}

// One voiced syllable: a buzzing glottal tone with a brighter formant above it.
std::vector<float> Syllable(float fromHz, float toHz, float seconds) {
  auto buzz = engine::AudioSynth::Sweep("buzz", fromHz, toHz, seconds, engine::Waveform::Sawtooth, 0.25f, kVoiceRate);
  // The second tone follows the same glide at 3.1 times the pitch: a syllable from 230 to 253 Hz
  // gets one from 713 to about 784 Hz.
  auto formant = engine::AudioSynth::Sweep("formant", fromHz * 3.1f, toHz * 3.1f, seconds, engine::Waveform::Sine,
                                           0.18f, kVoiceRate);
  engine::AudioSynth::ApplyEnvelope(*buzz, 0.02f, seconds * 0.3f, 0.7f, seconds * 0.35f);
  engine::AudioSynth::ApplyEnvelope(*formant, 0.03f, seconds * 0.3f, 0.5f, seconds * 0.35f);
  std::vector<float> a = Samples(buzz), b = Samples(formant);
  // Mixes the second tone into the first and stops at the shorter of the two, so a difference in
  // rounded length cannot read past the end.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] += b[i];
  return a;
}

// Syllables as (start pitch, end pitch, length) in multiples of the voice's pitch, with short gaps.
struct Syl {
  // `from` and `to` are ratios of the voice's base pitch, while `seconds` is a plain duration that
  // does not depend on it.
  float from, to, seconds;
};

engine::AudioClipPtr Line(const std::string& name, float pitch, const std::vector<Syl>& syllables) {
  std::vector<float> all;
  // 50 ms of silence, 1102 samples at 22050 Hz. It follows the last syllable too, so a clip ends
  // in a short pause.
  const std::vector<float> gap(static_cast<std::size_t>(kVoiceRate * 0.05f), 0.0f);
  for (const Syl& s : syllables) {
    std::vector<float> part = Syllable(pitch * s.from, pitch * s.to, s.seconds);
    all.insert(all.end(), part.begin(), part.end());
    all.insert(all.end(), gap.begin(), gap.end());
  }
  auto clip = engine::AudioClip::Create(name, static_cast<int>(all.size()), 1, kVoiceRate);
  clip->SetData(all, 0);
  return clip;
}

// Ratios let one phrase serve both genders. The greeting's first syllable rises from 230 to 253 Hz
// at a pitch of 230, and from 120 to 132 Hz at 120.
std::vector<Syl> Phrase(SOUNDTYPE kind) {
  using K = SOUNDTYPE;
  switch (kind) {
    case K::GREET: return {{1.0f, 1.1f, 0.16f}, {1.2f, 1.0f, 0.28f}};
    case K::LETSGO: return {{1.0f, 1.05f, 0.12f}, {1.25f, 1.4f, 0.32f}};
    case K::OUCH: return {{1.7f, 0.9f, 0.34f}};
    case K::THANKS: return {{1.3f, 1.2f, 0.18f}, {1.1f, 0.85f, 0.3f}};
    case K::WOO: return {{1.0f, 2.1f, 0.6f}};
    case K::FAIL: return {{1.2f, 0.95f, 0.3f}, {1.0f, 0.7f, 0.45f}};
    case K::POLICE: return {{1.5f, 1.4f, 0.14f}, {1.1f, 1.15f, 0.14f}, {1.3f, 1.0f, 0.26f}};
  }
  // A kind without a case still gives one flat syllable, so Line does not build an empty clip.
  return {{1, 1, 0.2f}};
}

}  // namespace

// --- PassengerRig ----------------------------------------------------------------------------------
std::string PassengerRig::PlayingState() const {
  const engine::Animator* a = animator.get();
  if (!a) return {};
  // During a fade the target state counts as playing, so a held pose is let go when the fade
  // starts and not when it ends.
  return a->IsInTransition(0) ? a->GetNextAnimatorStateInfo(0).name : a->GetCurrentAnimatorStateInfo(0).name;
}

// Leaves m_lastThigh and m_posed alone. Once the rig has posed a figure itself, a call here that
// moves the left thigh therefore looks to LateUpdate like a pasted pose and is held.
void PassengerRig::PoseAs(const std::string& state, float seconds) { ApplyPose(*this, PoseOf(state, seconds)); }

void PassengerRig::LateUpdate() {
  // Comes before the animator checks so that a figure with a disabled animator, seated or fallen,
  // still gets a change of outfit or hair.
  Dress();
  engine::Animator* a = animator.get();
  // A disabled animator holds the pose (frozen seat pose, ragdoll).
  if (!a || !a->enabled()) return;
  // Bones moved by someone else since the last pose: a pasted pose, held while the state lasts.
  if (m_posed && !m_held && leftThigh && engine::Quaternion::Angle(leftThigh->localRotation(), m_lastThigh) > 0.01f) {
    // Only the left thigh is compared, so a pasted pose that leaves it within 0.01 degrees of the
    // rig's last angle goes unnoticed and is overwritten below. m_posed keeps the first frame,
    // when there is no last angle yet, from counting as a paste.
    m_held = true;
    m_heldState = PlayingState();
  }
  if (m_held && PlayingState() == m_heldState) return;
  m_held = false;

  const engine::AnimatorStateInfo now = a->GetCurrentAnimatorStateInfo(0);
  // Turns the fraction of the state into seconds: halfway through "walk", 0.5 * 0.625 gives 0.3125
  // s.
  Pose pose = PoseOf(now.name, now.normalizedTime * now.length);
  if (a->IsInTransition(0)) {
    const engine::AnimatorStateInfo next = a->GetNextAnimatorStateInfo(0);
    pose =
        Mix(pose, PoseOf(next.name, next.normalizedTime * next.length), a->GetAnimatorTransitionInfo(0).normalizedTime);
  }
  ApplyPose(*this, pose);
  // Read back from the bone rather than worked out from the pose, so the next frame compares like
  // with like. It is also refreshed after a hold ends, which stops the old pasted angle from
  // starting another hold.
  if (leftThigh) m_lastThigh = leftThigh->localRotation();
  m_posed = true;
}

void PassengerRig::Dress() {
  engine::Renderer* holder = skin.get();
  if (!holder || holder->sharedMaterials.empty()) return;
  const MaterialPtr& outfit = holder->sharedMaterials[0];
  const MaterialPtr hair = holder->sharedMaterials.size() > 1 ? holder->sharedMaterials[1] : nullptr;
  // Compares the material pointers, so an unchanged figure costs almost nothing each frame. Parts
  // added to the lists after a dressing stay unpainted until the outfit or hair changes.
  if (outfit == m_dressedSkin && hair == m_dressedHair) return;
  m_dressedSkin = outfit;
  m_dressedHair = hair;
  for (const auto& part : outfitParts)
    if (part) part->SetSharedMaterial(outfit);
  // With no hair material in the holder, the hair parts keep what they wear.
  if (hair)
    for (const auto& part : hairParts)
      if (part) part->SetSharedMaterial(hair);
}

// --- Builders ------------------------------------------------------------------------------------
void BuildPassengers(engine::Scene& scene, engine::Transform* parent) {
  auto* generator = scene.CreateObject("PedGenerator", parent)->AddComponent<PedGenerator>();
  // The passenger sits on the seat marker; its hips come down in the sitting pose.
  generator->seatingAdjustment = 0;
  // Made once and shared by all templates, so the same outfit on two passengers is the same
  // material.
  const std::vector<MaterialPtr> outfits = Outfits(), hairs = Hairs();
  const engine::AnimatorControllerPtr controller = PassengerController();
  for (const Look& look : Looks())
    generator->pedestrians.emplace_back(TemplateBuilder(scene, look).Build(outfits, hairs, controller));
}

void BuildPassengerVoices(engine::Scene& scene) {
  PedSounds* voices = scene.FindObjectOfType<PedSounds>(true);
  if (!voices) {
    engine::Log::Warning("content", "no PedSounds; the passenger voices are not built");
    return;
  }
  SceneObject* voice = scene.CreateObject("Voice", voices->transform());
  auto* source = voice->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->spatialBlend = 1;
  source->minDistance = 4;
  source->maxDistance = 120;
  // The voice source is routed to the game's mixer only if a GameManager exists; without one the
  // clips are still built.
  if (GameManager* game = scene.FindObjectOfType<GameManager>(true))
    source->outputAudioMixerGroup = game->MainAudioMixer;
  voices->mySource = source;

  using K = SOUNDTYPE;
  const float femalePitch[] = {230, 250, 210};
  const float malePitch[] = {120, 135, 108};
  // Walks the sound kinds by number, which relies on their values running without gaps from 0 and
  // on POLICE being the last. A kind placed after it would get no clips.
  for (int k = 0; k <= static_cast<int>(K::POLICE); ++k) {
    auto kind = static_cast<K>(k);
    // Clips returns the stored lists by reference and the lines are appended to them, so building
    // the voices twice would double the entries.
    std::vector<engine::AudioClipPtr>& female = voices->Clips(kind, true);
    std::vector<engine::AudioClipPtr>& male = voices->Clips(kind, false);
    for (int v = 0; v < 3; ++v) {
      // A fresh copy for each variant, so the scaling below does not add up. The factors are 0.9,
      // 1.0 and 1.1: the greeting's 0.28 s syllable lasts 0.252, 0.28 and 0.308 s.
      std::vector<Syl> phrase = Phrase(kind);
      // Each variant a little quicker or slower.
      for (Syl& s : phrase) s.seconds *= 0.9f + 0.1f * static_cast<float>(v);
      const std::string suffix = "_" + std::to_string(k) + "_" + std::to_string(v);
      // The variant number also picks the base pitch, so the three variants differ in voice as
      // well as in speed. Both pitch arrays need as many entries as the loop has rounds.
      female.push_back(Line("voice_female" + suffix, femalePitch[v], phrase));
      male.push_back(Line("voice_male" + suffix, malePitch[v], phrase));
    }
  }
}

}  // namespace content
