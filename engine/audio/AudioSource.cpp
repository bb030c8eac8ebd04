/*
 * Holds the main thread's idea of where one source is in its clip and in its one-shots. Play, Stop
 * and the seeks write m_play, AudioSystem moves it on through Advance once per frame and then
 * copies it into voices for the output thread. Code that makes the clip position jump must also
 * bump the generation, as Play and SetTimeSamples do, or the output thread's own cursor carries on
 * from where it was. Loop wraps in Advance leave the generation alone, since that cursor loops by
 * itself.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

// m_play is left out, so the copy gets a fresh Playback without one-shots or Doppler history. A
// new setting must be added to this list by hand, or copies fall back to its default.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      clip(other.clip),
      outputAudioMixerGroup(other.outputAudioMixerGroup),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      mute(other.mute),
      playOnAwake(other.playOnAwake),
      spatialBlend(other.spatialBlend),
      dopplerLevel(other.dopplerLevel),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance),
      rolloffMode(other.rolloffMode) {}

void AudioSource::OnEnable() {
  AudioSystem::Of(runtime()).Register(this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  // Current() rather than Of(), which would create a system just to unregister from it.
  if (auto* system = AudioSystem::Current()) system->Unregister(this);
}

void AudioSource::Play() {
  if (!clip) return;
  // Nothing would advance a source that is off: refuse rather than report a playing sound.
  if (!isActiveAndEnabled()) {
    Log::Warning("audio", name() + ": cannot play a disabled audio source");
    return;
  }
  m_play.playing = true;
  m_play.paused = false;
  m_play.delay = 0;
  // Backward play starts one past the last frame: with 44100 frames at 44100 Hz and a rate of -1,
  // half a second later the position is 22050.
  m_play.frame = pitch < 0 ? clip->samples() : 0;
  ++m_play.generation;
}

void AudioSource::PlayDelayed(float delaySeconds) {
  Play();
  // Set after Play, which resets the delay to 0 and may have refused to start.
  if (m_play.playing && std::isfinite(delaySeconds) && delaySeconds > 0) m_play.delay = delaySeconds;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("audio", name() + ": PlayOneShot without a clip");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("audio", name() + ": cannot play a disabled audio source");
    return;
  }
  OneShot shot;
  shot.clip = oneShot;
  shot.volumeScale = std::isfinite(volumeScale) && volumeScale > 0 ? volumeScale : 0.0f;
  // Ids start at 1 because the clip's own voice uses 0 in the low bits of its key. Stop does not
  // reset the counter, so a later one-shot is not taken for one just stopped.
  shot.id = m_play.nextOneShot++;
  m_play.oneShots.push_back(std::move(shot));
}

void AudioSource::Stop() {
  m_play.playing = false;
  m_play.paused = false;
  m_play.frame = 0;
  m_play.delay = 0;
  m_play.oneShots.clear();
}

void AudioSource::Pause() {
  if (m_play.playing) m_play.paused = true;
}

void AudioSource::UnPause() { m_play.paused = false; }

float AudioSource::time() const {
  if (!clip) return 0;
  return static_cast<float>(m_play.frame / clip->frequency());
}

void AudioSource::SetTime(float seconds) {
  if (!clip || !std::isfinite(seconds)) return;
  SetTimeSamples(static_cast<int>(std::floor(static_cast<double>(seconds) * clip->frequency())));
}

int AudioSource::timeSamples() const { return static_cast<int>(m_play.frame); }

void AudioSource::SetTimeSamples(int frames) {
  if (!clip) return;
  if (frames < 0) frames = 0;
  // A seek to or past the end lands on the last frame: 50000 in a clip of 44100 frames becomes
  // 44099.
  if (frames >= clip->samples()) frames = clip->samples() - 1;
  m_play.frame = frames;
  ++m_play.generation;
}

void AudioSource::Advance(double dt, double rate) {
  if (m_play.paused || !(dt > 0)) return;
  // One-shots run beside the clip at the source's rate.
  for (size_t i = m_play.oneShots.size(); i-- > 0;) {
    // Walking from the back keeps the indices still to visit valid after an erase.
    OneShot& shot = m_play.oneShots[i];
    shot.frame += dt * rate * shot.clip->frequency();
    if (shot.frame >= shot.clip->samples() || shot.frame < 0)
      m_play.oneShots.erase(m_play.oneShots.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!m_play.playing || !clip) return;
  if (m_play.delay > 0) {
    m_play.delay -= dt;
    if (m_play.delay > 0) return;
    // The part of the step left after the delay is played: a delay of 0.010 s and a step of 0.016
    // s leave 0.006 s.
    dt = -m_play.delay;
    m_play.delay = 0;
  }
  const double frames = clip->samples();
  m_play.frame += dt * rate * clip->frequency();
  // A rate of 0 counts as neither end, so a held source keeps playing.
  const bool pastEnd = rate > 0 ? m_play.frame >= frames : rate < 0 && m_play.frame <= 0;
  if (pastEnd) {
    if (loop) {
      // fmod keeps the sign, hence the correction below: in a 1000-frame clip, -200 wraps to 800.
      m_play.frame = std::fmod(m_play.frame, frames);
      if (m_play.frame < 0) m_play.frame += frames;
    } else {
      m_play.playing = false;
      m_play.frame = 0;
    }
  }
}

AudioSource* AudioSource::PlayClipAtPoint(const AudioClipPtr& clip, Vector3 position, float volume) {
  Runtime* runtime = Runtime::CurrentOrNull();
  if (!clip || !runtime) return nullptr;
  SceneObject* object = runtime->scene().CreateObject("One shot audio");
  object->transform()->SetPosition(position);
  auto* source = object->AddComponent<AudioSource>();
  source->clip = clip;
  source->volume = volume;
  source->spatialBlend = 1;
  // Needed despite playOnAwake: the clip is assigned after AddComponent, and OnEnable skips a
  // source without one.
  source->Play();
  runtime->scene().Destroy(object, clip->length());
  return source;
}

}  // namespace engine
