/*
 * Synthesises the vehicles' sounds from plain tones and noise and hangs them on a vehicle as audio
 * sources. Most helpers copy a clip's samples into a vector, change them and wrap the result in a
 * new clip, so calls nest from raw tone to finished sound; the envelope and renaming helpers
 * change the clip they are given instead. One set of clips is made first and handed out as const,
 * so many vehicles can share it. The second public function then gives a vehicle its own source
 * objects, which point at those shared clips.
 */
#include "game/content/VehicleSounds.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/vehicles/physics/VehicleAudio.h"

namespace content {
namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioSynth;
using engine::Waveform;

// Samples per second of every clip here. The filter, the pulse and FromSamples use this constant,
// not the clip's own rate, so a clip made at another rate would be filtered at the wrong cutoff
// and come out at the wrong pitch.
constexpr int kRate = 22050;

// Copies the samples out, so the callers can change them without touching the source clip. The
// clip is dereferenced unchecked and must not be null.
std::vector<float> Samples(const AudioClipPtr& clip) {
  std::vector<float> data(static_cast<std::size_t>(clip->samples()));
  clip->GetData(data, 0);
  return data;
}

// Writes a single channel at kRate; one vector element is one sample, so the vector's size sets
// the length.
AudioClipPtr FromSamples(const std::string& name, const std::vector<float>& data) {
  AudioClipPtr clip = AudioClip::Create(name, static_cast<int>(data.size()), 1, kRate);
  clip->SetData(data, 0);
  return clip;
}

// Pieces sounding together, each scaled by its weight.
AudioClipPtr Mix(const std::string& name, const std::vector<std::pair<AudioClipPtr, float>>& pieces) {
  // Grows to the longest piece, with shorter ones followed by silence. Nothing limits the sum, so
  // the weights set the headroom: the car engine peaks at no more than 0.5 * 0.6 + 0.3 * 0.25 +
  // 0.5 * 0.2 = 0.475.
  std::vector<float> all;
  for (const auto& [piece, weight] : pieces) {
    std::vector<float> data = Samples(piece);
    if (all.size() < data.size()) all.resize(data.size(), 0.0f);
    for (std::size_t i = 0; i < data.size(); ++i) all[i] += data[i] * weight;
  }
  return FromSamples(name, all);
}

// One-pole low pass: `cutoffHz` sets how much of the hiss is left (rumble, wind).
AudioClipPtr LowPass(const AudioClipPtr& clip, float cutoffHz, float gain) {
  std::vector<float> data = Samples(clip);
  // The share of the gap to the input that the output closes in one sample. A cutoff of 180 Hz
  // gives about 0.05, so fast changes are mostly lost; 2500 Hz gives about 0.51.
  const float a = 1.0f - std::exp(-2.0f * 3.14159265f * cutoffHz / static_cast<float>(kRate));
  float y = 0;
  for (float& s : data) {
    y += a * (s - y);
    // The gain scales only what is written, not the filter's state `y`, so it makes up for lost
    // loudness without changing the cutoff.
    s = y * gain;
  }
  return FromSamples(clip->name(), data);
}

// A tone whose loudness wobbles `rateHz` times a second: the firing pulse of an engine.
AudioClipPtr Pulsing(const AudioClipPtr& clip, float rateHz, float depth) {
  std::vector<float> data = Samples(clip);
  for (std::size_t i = 0; i < data.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(kRate);
    // The factor swings between 1 - depth and 1, so the pulse only ever makes the tone quieter.
    // With depth 0.5 it starts at 0.75, rises to 1 and falls to 0.5.
    data[i] *= 1.0f - depth * 0.5f * (1.0f + std::sin(2.0f * 3.14159265f * rateHz * t));
  }
  return FromSamples(clip->name(), data);
}

// The name is a placeholder that Mix or Named replaces in the finished clip.
AudioClipPtr Tone(float hz, float seconds, Waveform wave, float amplitude) {
  return AudioSynth::Tone("tone", hz, seconds, wave, amplitude, kRate);
}

// Each call below passes a different seed.
AudioClipPtr Noise(float seconds, float amplitude, std::uint32_t seed) {
  return AudioSynth::Noise("noise", seconds, amplitude, seed, kRate);
}

// A short sound that starts at once and dies away.
AudioClipPtr Burst(AudioClipPtr clip, float seconds) {
  // Changes the clip in place, so the returned pointer is the one passed in. `seconds` must match
  // the clip's length, which is not checked: for 0.35 s the timed stages take 0.003 + 0.0875 +
  // 0.21 = 0.3005 s and fit inside it.
  AudioSynth::ApplyEnvelope(*clip, 0.003f, seconds * 0.25f, 0.35f, seconds * 0.6f);
  return clip;
}

// An engine at idle: a low saw and its octave, pulsing with the cylinders. One second holds
// whole periods of every part, so the loop is seamless.
AudioClipPtr EngineLoop(const std::string& name, float hz, float pulseHz) {
  // `hz` and `pulseHz` must be whole numbers to fit the one second: the car's loop holds 55 and
  // 110 waves and 10 pulses.
  return Mix(name, {{Pulsing(Tone(hz, 1, Waveform::Sawtooth, 0.5f), pulseHz, 0.5f), 0.6f},
                    {Tone(hz * 2, 1, Waveform::Square, 0.3f), 0.25f},
                    {LowPass(Noise(1, 0.5f, 31), 400, 1.0f), 0.2f}});
}

// Needed after LowPass, Tone and Burst, which leave the clip with its placeholder name.
AudioClipPtr Named(AudioClipPtr clip, const std::string& name) {
  clip->SetName(name);
  return clip;
}

// Adds a child at `at`, in the root's space, and returns a pointer the caller does not own. The
// source is left stopped and at volume 0, so it stays silent until something else starts it and
// raises the volume.
engine::AudioSource* Loop(engine::Scene& scene, engine::SceneObject& root, const char* name, const AudioClipPtr& clip,
                          const engine::AudioMixerPtr& mixer, engine::Vector3 at, float hearing) {
  engine::SceneObject* o = scene.CreateObject(name, root.transform());
  o->transform()->SetLocalPosition(at);
  auto* source = o->AddComponent<engine::AudioSource>();
  source->clip = clip;
  source->loop = true;
  source->playOnAwake = false;
  source->spatialBlend = 1;
  source->volume = 0;
  // Heard at full strength out to the trailing camera.
  source->minDistance = hearing;
  source->outputAudioMixerGroup = mixer;
  return source;
}

}  // namespace

// Synthesises everything anew on each call, so call it once and share the result. Loops last one
// second; one-shots last 0.15 to 0.45 s and pass through Burst.
std::shared_ptr<const VehicleSoundClips> MakeVehicleSoundClips() {
  auto c = std::make_shared<VehicleSoundClips>();
  c->carEngine = EngineLoop("CarEngine", 55, 10);
  c->bikeEngine = EngineLoop("BikeEngine", 85, 17);
  c->turbo = Named(Mix("Turbo", {{Tone(1800, 1, Waveform::Sine, 0.3f), 1.0f}, {LowPass(Noise(1, 0.5f, 41), 3000, 1), 0.15f}}), "Turbo");
  c->transmission = Named(Tone(620, 1, Waveform::Triangle, 0.25f), "Transmission");
  c->skid = Mix("Skid", {{Tone(760, 1, Waveform::Triangle, 0.3f), 0.6f}, {Tone(1140, 1, Waveform::Sine, 0.2f), 0.5f},
                         {LowPass(Noise(1, 0.6f, 51), 2500, 1), 0.4f}});
  c->offroad = Named(LowPass(Noise(1, 1.0f, 61), 180, 2.2f), "Offroad");
  c->hardDrag = Mix("HardDrag", {{Noise(1, 0.4f, 71), 0.6f}, {Tone(1300, 1, Waveform::Sawtooth, 0.2f), 0.4f}});
  c->softDrag = Named(LowPass(Noise(1, 1.0f, 81), 500, 1.5f), "SoftDrag");
  c->wind = Named(LowPass(Noise(1, 1.0f, 91), 700, 1.2f), "Wind");
  c->hardImpact = Mix("HardImpact", {{Burst(Noise(0.35f, 0.8f, 101), 0.35f), 0.8f},
                                     {Burst(AudioSynth::Sweep("thump", 140, 50, 0.35f, Waveform::Sine, 0.8f, kRate), 0.35f), 0.8f}});
  c->softImpact = Named(Burst(LowPass(Noise(0.3f, 1.0f, 111), 350, 2.0f), 0.3f), "SoftImpact");
  c->scratch = Named(Burst(Mix("scratch", {{Noise(0.15f, 0.6f, 121), 0.7f}, {Tone(2400, 0.15f, Waveform::Sawtooth, 0.2f), 0.4f}}), 0.15f), "Scratch");
  c->turboDump = Named(Burst(LowPass(Noise(0.45f, 0.8f, 131), 4000, 1), 0.45f), "TurboDump");
  return c;
}

// Sources are made per vehicle, while clips are only referenced. A bike's turbo source and dump
// clip are left untouched here.
void AddVehicleSounds(engine::Scene& scene, engine::SceneObject& root, Tandrel::VehicleAudio& audio,
                      const VehicleSoundClips& clips, const engine::AudioMixerPtr& mixer, bool bike) {
  const float front = bike ? 0.3f : 1.4f;
  audio.engine.audioSource = Loop(scene, root, "EngineAudio", bike ? clips.bikeEngine : clips.carEngine, mixer, {0, 0.6f, front}, 10);
  if (!bike) {
    audio.engineExtras.turboAudioSource = Loop(scene, root, "TurboAudio", clips.turbo, mixer, {0, 0.6f, front}, 6);
    audio.engineExtras.turboDumpClip = clips.turboDump;
  }
  audio.engineExtras.transmissionAudioSource = Loop(scene, root, "TransmissionAudio", clips.transmission, mixer, {0, 0.4f, 0}, 6);
  audio.wheels.skidAudioSource = Loop(scene, root, "SkidAudio", clips.skid, mixer, {0, 0.2f, 0}, 10);
  audio.wheels.offroadAudioSource = Loop(scene, root, "OffroadAudio", clips.offroad, mixer, {0, 0.2f, 0}, 8);
  audio.drags.hardDragAudioSource = Loop(scene, root, "HardDragAudio", clips.hardDrag, mixer, {0, 0.4f, 0}, 8);
  audio.drags.softDragAudioSource = Loop(scene, root, "SoftDragAudio", clips.softDrag, mixer, {0, 0.4f, 0}, 8);
  // One-shots are handed over as bare clips, with no source of their own.
  audio.drags.scratchAudioClip = clips.scratch;
  audio.wind.windAudioSource = Loop(scene, root, "WindAudio", clips.wind, mixer, {0, 1.2f, 0}, 8);
  audio.impacts.hardImpactAudioClip = clips.hardImpact;
  audio.impacts.softImpactAudioClip = clips.softImpact;
  // Only bikes override the engine figures; cars keep the defaults in VehicleAudio.
  if (bike) {
    // A single's revs: fewer, higher gears.
    audio.engine.idleRpm = 1200;
    audio.engine.maxRpm = 9000;
    audio.engine.gearUpRpm = 8000;
    audio.engine.gearDownRpm = 4500;
    audio.engine.gears = 6;
  }
}

}  // namespace content
