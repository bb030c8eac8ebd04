/*
 * Synthesises the game's sounds from tones, sweeps and noise while the scene is built, so no
 * recordings are loaded. Small helpers make short shaped pieces, Sequence joins them end to end
 * and Layer mixes them, and Make picks the recipe for each sound. BuildSounds then gives every
 * sound its own audio source under the manager. The enum value ties it all together: it indexes
 * the names, seeds the radio calls and gives the position in the manager's source list, so the
 * three must stay in the same order.
 */
#include "game/content/Sounds.h"

#include <array>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace content {
namespace {

using S = SoundManager::SoundList;
using engine::AudioClipPtr;
using engine::AudioSynth;
using engine::Waveform;

constexpr int kRate = 22050;  // enough for these tones, half the memory

// Indexed by the enum value, so the order has to follow SoundList. A surplus name fails to
// compile, but a forgotten one leaves a null pointer at the end, which must not reach the
// std::string in Make.
constexpr std::array<const char*, SoundManager::kSoundCount> kNames = {
    "WaterSplash",      "SirenStinger",     "SirenWail",        "SirenYelp",        "NotificationBeep",
    "MenuMusic",        "EnterVehicle",     "ExitVehicle",      "Radio_AcceptJob1", "Radio_AcceptJob2",
    "Radio_OnScene1",   "Radio_OnScene2",   "Radio_PromptJob1", "Radio_PromptJob2", "Radio_PromptJob3",
    "Radio_PromptJob4", "Radio_Random1",    "Radio_Random2",    "WingIn",           "WingOut",
    "NitroInitial",     "LevelPassed",      "CashBing",         "gui1",             "gui3",
    "equip_assrifle",   "equip_sniperbolt2"};

// Returns a copy, so mixing never alters the piece. The buffer has room for one channel, which is
// how the clips here are made.
std::vector<float> Samples(const AudioClipPtr& clip) {
  std::vector<float> data(static_cast<std::size_t>(clip->samples()));
  clip->GetData(data, 0);
  return data;
}

// Pieces played one after another into one clip.
AudioClipPtr Sequence(const std::string& name, const std::vector<AudioClipPtr>& pieces) {
  // Lengths add up: two 1.5 second glides give 3 seconds, or 66150 samples. The result is labelled
  // mono at kRate without converting anything, so a piece made at another rate would play at the
  // wrong speed and pitch.
  std::vector<float> all;
  for (const AudioClipPtr& piece : pieces) {
    std::vector<float> data = Samples(piece);
    all.insert(all.end(), data.begin(), data.end());
  }
  AudioClipPtr clip = engine::AudioClip::Create(name, static_cast<int>(all.size()), 1, kRate);
  clip->SetData(all, 0);
  return clip;
}

// Pieces sounding together, each scaled by its weight.
AudioClipPtr Layer(const std::string& name, const std::vector<std::pair<AudioClipPtr, float>>& pieces) {
  // The buffer grows to the longest piece, and shorter ones simply fall silent early. Sums are not
  // limited, so amplitudes times weights should stay within 1: the water splash peaks at no more
  // than 0.5 + 0.3 * 0.7 = 0.71.
  std::vector<float> all;
  for (const auto& [piece, weight] : pieces) {
    std::vector<float> data = Samples(piece);
    if (all.size() < data.size()) all.resize(data.size(), 0.0f);
    for (std::size_t i = 0; i < data.size(); ++i) all[i] += data[i] * weight;
  }
  AudioClipPtr clip = engine::AudioClip::Create(name, static_cast<int>(all.size()), 1, kRate);
  clip->SetData(all, 0);
  return clip;
}

AudioClipPtr Note(float hz, float seconds, Waveform wave = Waveform::Sine, float amplitude = 0.4f) {
  AudioClipPtr clip = AudioSynth::Tone("note", hz, seconds, wave, amplitude, kRate);
  AudioSynth::ApplyEnvelope(*clip, 0.01f, seconds * 0.3f, 0.6f, seconds * 0.3f);
  return clip;
}

AudioClipPtr Glide(const std::string& name, float fromHz, float toHz, float seconds, Waveform wave, float amplitude) {
  AudioClipPtr clip = AudioSynth::Sweep(name, fromHz, toHz, seconds, wave, amplitude, kRate);
  AudioSynth::ApplyEnvelope(*clip, 0.02f, 0.05f, 0.8f, seconds * 0.2f);
  return clip;
}

AudioClipPtr Hiss(float seconds, float amplitude, std::uint32_t seed) {
  AudioClipPtr clip = AudioSynth::Noise("noise", seconds, amplitude, seed, kRate);
  AudioSynth::ApplyEnvelope(*clip, 0.005f, seconds * 0.2f, 0.3f, seconds * 0.6f);
  return clip;
}

// A radio call: a squelch burst, a few syllable tones, a squelch tail. `seed` varies the line.
AudioClipPtr Radio(const std::string& name, std::uint32_t seed) {
  // The seed sets both the number of tones, 4 to 6, and their pitches, 420 to 599 Hz. Seed 8 gives
  // 8 % 3 = 2, so six tones, the first at 420 + 296 % 180 = 536 Hz and the second at 589. The same
  // seed gives the same call on each run.
  std::vector<AudioClipPtr> pieces{Hiss(0.12f, 0.25f, seed)};
  for (std::uint32_t i = 0; i < 4 + seed % 3; ++i) {
    float hz = 420.0f + static_cast<float>((seed * 37 + i * 53) % 180);
    pieces.push_back(Note(hz, 0.09f + 0.02f * static_cast<float>(i % 2), Waveform::Square, 0.15f));
  }
  pieces.push_back(Hiss(0.15f, 0.2f, seed + 100));
  return Sequence(name, pieces);
}

AudioClipPtr MenuMusic() {
  // A calm four-bar arpeggio that loops.
  const std::array<float, 16> notes = {262, 330, 392, 523, 220, 262, 330, 440, 175, 220, 262, 349, 196, 247, 294, 392};
  std::vector<AudioClipPtr> pieces;
  // Sixteen notes of a quarter second make a clip of four seconds, one second to each bar.
  for (float hz : notes) pieces.push_back(Note(hz, 0.25f, Waveform::Triangle, 0.3f));
  return Sequence("MenuMusic", pieces);
}

// The value must be a real sound, because the name is looked up before the switch. Having no
// default case lets a compiler warn when a new sound has no recipe.
AudioClipPtr Make(S sound) {
  const std::string name = kNames[static_cast<std::size_t>(sound)];
  switch (sound) {
    case S::WaterSplash:
      return Layer(name, {{Hiss(0.6f, 0.5f, 7), 1.0f}, {Glide("low", 300, 80, 0.6f, Waveform::Sine, 0.3f), 0.7f}});
    case S::SirenStinger:
      return Glide(name, 600, 1400, 0.5f, Waveform::Sawtooth, 0.3f);
    case S::SirenWail:
      // Ends on the pitch it began with, so repeating it makes no jump. The yelp below does the
      // same in a cycle of 0.36 seconds.
      return Sequence(name, {Glide("up", 650, 1500, 1.5f, Waveform::Sine, 0.4f), Glide("down", 1500, 650, 1.5f, Waveform::Sine, 0.4f)});
    case S::SirenYelp:
      return Sequence(name, {Glide("a", 700, 1500, 0.18f, Waveform::Square, 0.25f), Glide("b", 1500, 700, 0.18f, Waveform::Square, 0.25f)});
    case S::NotificationBeep:
      return Sequence(name, {Note(880, 0.08f), Note(1320, 0.12f)});
    case S::MenuMusic:
      return MenuMusic();
    case S::EnterVehicle:
      return Sequence(name, {Hiss(0.06f, 0.4f, 3), Note(140, 0.12f, Waveform::Square, 0.3f)});
    case S::ExitVehicle:
      return Sequence(name, {Note(160, 0.1f, Waveform::Square, 0.3f), Hiss(0.08f, 0.4f, 4)});
    case S::Radio_AcceptJob1:
    case S::Radio_AcceptJob2:
    case S::Radio_OnScene1:
    case S::Radio_OnScene2:
    case S::Radio_PromptJob1:
    case S::Radio_PromptJob2:
    case S::Radio_PromptJob3:
    case S::Radio_PromptJob4:
    case S::Radio_Random1:
    case S::Radio_Random2:
      return Radio(name, static_cast<std::uint32_t>(sound));
    case S::WingIn:
      return Layer(name, {{Glide("servo", 900, 400, 0.7f, Waveform::Sawtooth, 0.2f), 1.0f}, {Hiss(0.7f, 0.15f, 11), 1.0f}});
    case S::WingOut:
      return Layer(name, {{Glide("servo", 400, 900, 0.7f, Waveform::Sawtooth, 0.2f), 1.0f}, {Hiss(0.7f, 0.15f, 12), 1.0f}});
    case S::NitroInitial:
      return Layer(name, {{Hiss(1.2f, 0.5f, 13), 1.0f}, {Glide("roar", 60, 180, 1.2f, Waveform::Sawtooth, 0.3f), 1.0f}});
    case S::LevelPassed:
      return Sequence(name, {Note(523, 0.12f), Note(659, 0.12f), Note(784, 0.12f), Note(1047, 0.35f)});
    case S::CashBing:
      return Sequence(name, {Note(1568, 0.06f, Waveform::Triangle), Note(2093, 0.25f, Waveform::Triangle)});
    case S::gui1:
      return Note(660, 0.07f, Waveform::Square, 0.2f);
    case S::gui3:
      return Note(440, 0.07f, Waveform::Square, 0.2f);
    case S::equip_assrifle:
      return Sequence(name, {Hiss(0.04f, 0.6f, 21), Note(220, 0.05f, Waveform::Square, 0.3f), Hiss(0.05f, 0.4f, 22)});
    case S::equip_sniperbolt2:
      return Sequence(name, {Note(180, 0.05f, Waveform::Square, 0.3f), Hiss(0.06f, 0.5f, 23), Note(260, 0.04f, Waveform::Square, 0.3f)});
  }
  // A plain beep for a value that matches no case, so the caller still gets a clip.
  return Note(440, 0.1f);
}

}  // namespace

engine::AudioClipPtr SynthesiseSound(SoundManager::SoundList sound) {
  AudioClipPtr clip = Make(sound);
  // Needed for sounds that are a single note, such as gui1, since Note names its clips "note".
  if (clip) clip->SetName(kNames[static_cast<std::size_t>(sound)]);
  return clip;
}

void BuildSounds(engine::Scene& scene, SoundManager& manager, const engine::AudioMixerPtr& mixer) {
  manager.MainAudioMixer = mixer;
  // Emptied first so that positions start at zero again; the loop then appends in enum order, and
  // entry i is the source for sound i.
  manager.SourceList.clear();
  for (int i = 0; i < SoundManager::kSoundCount; ++i) {
    auto sound = static_cast<S>(i);
    engine::SceneObject* o = scene.CreateObject(kNames[static_cast<std::size_t>(i)], manager.transform());
    auto* source = o->AddComponent<engine::AudioSource>();
    source->clip = SynthesiseSound(sound);
    source->outputAudioMixerGroup = mixer;
    // Otherwise the sources would all start together when the scene begins.
    source->playOnAwake = false;
    manager.SourceList.emplace_back(source);
  }
}

}  // namespace content
