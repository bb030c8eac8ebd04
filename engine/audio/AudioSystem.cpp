/*
 * Connects sources and the listener to the mixdown that the backend renders from. FrameStart
 * measures the real time passed, refreshes the Doppler factors and moves the sources on; FrameEnd
 * turns their state into voices and publishes them. Gains and pan therefore follow positions at
 * the end of the frame, while Doppler follows those at its start. Sources and listeners are held
 * through Ref, which can turn empty, so loops test each one before use.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace {

constexpr float kHalfPi = 1.5707963f;

// Both bounds are made usable first: minD stays above 0 for the division, and maxD is at least
// minD, as std::clamp requires. With 1 and 500, a distance of 10 gives 0.1 in the logarithmic
// mode, which levels out at 0.002 from 500 on; the linear mode gives 0.5 at 250.5 and reaches 0 at
// 500.
float Attenuation(const AudioSource& s, float distance) {
  const float minD = std::max(s.minDistance, 0.0001f);
  const float maxD = std::max(s.maxDistance, minD);
  const float d = std::clamp(distance, minD, maxD);
  if (s.rolloffMode == AudioRolloffMode::Linear)
    return maxD > minD ? 1.0f - (d - minD) / (maxD - minD) : 1.0f;
  return minD / d;
}

}  // namespace

AudioSystem::AudioSystem() : m_backend(std::make_unique<SilentAudioBackend>()) {
  m_backend->Open(m_mixdown);
}

AudioSystem::~AudioSystem() {
  // The backend was opened on m_mixdown, so it is closed here, while that member still exists.
  if (m_backend) m_backend->Close();
}

// Creates the system on first use, unlike Current(), which returns null when there is none.
AudioSystem& AudioSystem::Of(Runtime& runtime) {
  if (auto* system = runtime.GetSystem<AudioSystem>()) return *system;
  auto system = std::make_shared<AudioSystem>();
  // Time counts from now, so a sound started before the first frame loses none of it.
  system->m_lastRealtime = runtime.time().realtime;
  runtime.AddSystem(system);
  return *system;
}

AudioSystem* AudioSystem::Current() {
  Runtime* runtime = Runtime::CurrentOrNull();
  return runtime ? runtime->GetSystem<AudioSystem>() : nullptr;
}

bool AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  // The old backend closes before the new one opens, so that two outputs don't move the same
  // mixdown's cursors.
  if (m_backend) m_backend->Close();
  m_backend = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
  if (m_backend->Open(m_mixdown)) return true;
  // A machine without a sound device is common (servers, containers): one line says so.
  std::string why = m_backend->error();
  Log::Warning("audio", "no sound device (" + m_backend->name() + (why.empty() ? "" : ": " + why) +
                            "); the game runs silent");
  m_backend = std::make_unique<SilentAudioBackend>();
  return false;
}

// ---------------------------------------------------------------------------------------------
// Registry

void AudioSystem::Register(AudioSource* source) {
  // A source listed twice would be advanced twice per frame and publish two voices with the same
  // key.
  if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
    m_sources.emplace_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
  // Also sweeps out references that have turned empty.
  std::erase_if(m_sources, [&](const Ref<AudioSource>& r) { return !r || r.get() == source; });
}

void AudioSystem::Register(AudioListener* listener) {
  if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
    m_listeners.emplace_back(listener);
}

void AudioSystem::Unregister(AudioListener* listener) {
  std::erase_if(m_listeners, [&](const Ref<AudioListener>& r) { return !r || r.get() == listener; });
}

AudioListener* AudioSystem::activeListener() const {
  // With several enabled listeners, the one registered first wins.
  for (const auto& l : m_listeners)
    if (l && l->isActiveAndEnabled()) return l.get();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Playback

double AudioSystem::RateOf(const AudioSource& source) const {
  // Advance and CollectVoices both use this rate, which keeps the main thread's position in step
  // with what is heard. Pitch 1.2, Doppler 0.9 and mixer pitch 0.5 give 0.54; a non-finite product
  // becomes 0, which holds the position.
  double rate = source.pitch * source.m_play.doppler;
  if (source.outputAudioMixerGroup) rate *= source.outputAudioMixerGroup->pitch();
  return std::isfinite(rate) ? rate : 0.0;
}

void AudioSystem::UpdateDoppler(double dt) {
  AudioListener* listener = activeListener();
  Vector3 listenerPos = listener ? listener->transform()->position() : Vector3::zero;
  Vector3 listenerVel = Vector3::zero;
  // Without a position from the previous step the velocity stays zero, so a listener that has just
  // appeared causes no pitch jump.
  if (listener && m_hasListenerLast && dt > 0)
    listenerVel = (listenerPos - m_listenerLast) / static_cast<float>(dt);
  m_listenerLast = listenerPos;
  m_hasListenerLast = listener != nullptr;
  const float c = std::max(speedOfSound, 1.0f);
  for (const auto& ref : m_sources) {
    AudioSource* s = ref.get();
    if (!s) continue;
    Vector3 pos = s->transform()->position();
    Vector3 vel = Vector3::zero;
    if (s->m_play.hasLastPosition && dt > 0) vel = (pos - s->m_play.lastPosition) / static_cast<float>(dt);
    // Recorded before the early exits below, so a flat source that later turns positional already
    // has a history.
    s->m_play.lastPosition = pos;
    s->m_play.hasLastPosition = true;
    float level = Mathf::Clamp01(s->spatialBlend) * std::max(s->dopplerLevel, 0.0f);
    if (!listener || level <= 0) {
      s->m_play.doppler = 1;
      continue;
    }
    Vector3 toListener = listenerPos - pos;
    float distance = toListener.magnitude();
    if (distance < 1e-4f) {
      s->m_play.doppler = 1;
      continue;
    }
    // Points from source to listener: a positive vs means the source is closing in, a positive vl
    // that the listener is moving away.
    Vector3 u = toListener / distance;
    // Speeds along the line are kept below the speed of sound so the ratio stays finite.
    float vs = std::clamp(Vector3::Dot(vel, u), -0.9f * c, 0.9f * c);
    float vl = std::clamp(Vector3::Dot(listenerVel, u), -0.9f * c, 0.9f * c);
    // With c = 340, a source approaching at 34 and a listener at rest give 340 / 306, about 1.11;
    // at level 0.5 the factor is about 1.06.
    float raw = (c - vl) / (c - vs);
    // A level above 1 exaggerates the shift, so the clamp keeps the factor positive and Doppler
    // can't stop or reverse playback.
    s->m_play.doppler = std::clamp(1.0f + level * (raw - 1.0f), 0.1f, 10.0f);
  }
}

void AudioSystem::Advance(double dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  std::erase_if(m_sources, [](const Ref<AudioSource>& r) { return !r; });
  // Runs before the sources move, as RateOf reads its result, and even while the listener is
  // paused: otherwise the distance covered during the pause would count as one step's speed
  // afterwards.
  UpdateDoppler(dt);
  if (listenerPaused) return;
  for (const auto& ref : m_sources) {
    AudioSource* s = ref.get();
    if (s && s->isActiveAndEnabled()) s->Advance(dt, RateOf(*s));
  }
}

void AudioSystem::FrameStart(Runtime& runtime) {
  const double now = runtime.time().realtime;
  // A negative time means there is nothing to measure from, so that frame only records its own.
  if (m_lastRealtime >= 0) Advance(now - m_lastRealtime);
  m_lastRealtime = now;
}

void AudioSystem::FrameEnd(Runtime&) { PublishVoices(); }

void AudioSystem::SceneUnloading(Runtime&) {
  m_sources.clear();
  m_listeners.clear();
  m_hasListenerLast = false;
  // Silences the old scene's voices without waiting for the next FrameEnd.
  m_mixdown.Publish({});
}

// ---------------------------------------------------------------------------------------------
// Voices

std::vector<AudioVoice> AudioSystem::CollectVoices() const {
  std::vector<AudioVoice> voices;
  // An empty list silences the output, while the sources keep their positions because Advance
  // holds them too.
  if (listenerPaused) return voices;
  AudioListener* listener = activeListener();
  const Vector3 listenerPos = listener ? listener->transform()->position() : Vector3::zero;
  const Vector3 listenerRight = listener ? listener->transform()->right() : Vector3::right;
  for (const auto& ref : m_sources) {
    const AudioSource* s = ref.get();
    if (!s || !s->isActiveAndEnabled() || s->isPaused()) continue;
    const float blend = Mathf::Clamp01(s->spatialBlend);
    float gain = Mathf::Clamp01(s->volume) * Mathf::Clamp01(listenerVolume);
    if (s->outputAudioMixerGroup) gain *= s->outputAudioMixerGroup->volumeGain();
    // Muted voices are still published at zero gain, so their cursors run on and unmuting resumes
    // at the right place.
    if (s->mute) gain = 0;
    float pan = 0;
    if (listener && blend > 0) {
      Vector3 offset = s->transform()->position() - listenerPos;
      float distance = offset.magnitude();
      // The blend sets how much distance counts: attenuation 0.1 at blend 0.5 gives a factor of
      // 0.55.
      gain *= Mathf::Lerp(1.0f, Attenuation(*s, distance), blend);
      // On top of the listener there is no direction to divide out, so the pan stays centred.
      if (distance > 1e-4f) pan = Vector3::Dot(offset / distance, listenerRight) * blend;
    }
    // Equal-power pan, unity in the centre.
    const float angle = (pan + 1.0f) * 0.5f * kHalfPi;
    // Pan -1 gives 1.41 times the gain on the left and 0 on the right; pan 1 is the mirror image.
    // The sum of the squares stays the same in between.
    const float left = gain * std::cos(angle) * 1.4142135f;
    const float right = gain * std::sin(angle) * 1.4142135f;
    const double rate = RateOf(*s);
    // The low 20 bits are left for one-shot ids, with 0 for the clip: id 5 and one-shot 3 give 5 ×
    // 1048576 + 3 = 5242883.
    const std::uint64_t base = static_cast<std::uint64_t>(s->GetInstanceID()) << 20;
    if (s->m_play.playing && s->clip) {
      AudioVoice v;
      v.key = base;
      v.generation = s->m_play.generation;
      v.clip = s->clip;
      // Refreshed each frame, but the output thread takes it up only with a new generation.
      v.startFrame = s->m_play.frame;
      v.rate = rate * s->clip->frequency();
      v.delay = s->m_play.delay;
      v.gainLeft = left;
      v.gainRight = right;
      v.loop = s->loop;
      voices.push_back(std::move(v));
    }
    for (const auto& shot : s->m_play.oneShots) {
      // Generation, delay and loop keep their defaults: a one-shot is never restarted or sought,
      // and a new one brings a new key.
      AudioVoice v;
      v.key = base | (shot.id & 0xFFFFF);
      v.clip = shot.clip;
      v.startFrame = shot.frame;
      // Uses the one-shot's own frequency, which may differ from that of the source's clip.
      v.rate = rate * shot.clip->frequency();
      v.gainLeft = left * shot.volumeScale;
      v.gainRight = right * shot.volumeScale;
      voices.push_back(std::move(v));
    }
  }
  return voices;
}

void AudioSystem::PublishVoices() { m_mixdown.Publish(CollectVoices()); }

}  // namespace engine
