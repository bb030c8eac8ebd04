// The frame cache of animated promo images. Each animated file is decoded once into plain PNG
// frame files beside it; later runs load those. Decoding runs as a routine spread over frames,
// one file at a time through a queue, because the decoder's working state is the manager's own.

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/formats/Apng.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/DataFolder.h"
#include "game/framework/platform/GameDataFolder.h"
#include "game/promo/IAS_Manager.h"

namespace {

constexpr const char* kTag = "promo";
// Drawing pauses after each canvas row whose index is a multiple of this.
constexpr int kRowsPerStep = 100;
constexpr const char* kFrameInfix = "_frame_";

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

std::string WithoutExtension(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::string FrameFileName(const std::string& baseName, size_t number) {
  return baseName + kFrameInfix + std::to_string(number) + ".png";
}

// Canvas size from the IHDR chunk, which must come first; 0 x 0 when it does not.
std::pair<int, int> HeaderSize(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return {0, 0};
  auto u32 = [&](size_t at) {
    return int(uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]);
  };
  return {u32(16), u32(20)};
}

}  // namespace

engine::Event<int> IAS_Manager::OnAnimatedTexturesReady;

void IAS_Manager::LoadAnimatedTextures(int adTextureId, IASAdSize adSize, int adOffset) {
  LoadAnimatedTextures(adTextureId, GetAdFilename(adSize, adOffset));
}

void IAS_Manager::LoadAnimatedTextures(int adTextureId, const std::string& fileName) {
  if (adTextureId < 0 || size_t(adTextureId) >= advertTextures.size()) {
    engine::Log::Warning(kTag, "No promo image " + std::to_string(adTextureId) + " to animate");
    return;
  }
  if (advertTextures[size_t(adTextureId)].animationFrames >= 1) {
    OnAnimatedTexturesReady.Invoke(adTextureId);
    return;
  }
  if (IsAnimatedTextureAlreadyInLoadQueue(adTextureId)) {
    // A decode stopped with its object (deactivated) would hold the queue for ever: resume it.
    if (!activeAnimatedTextureLoadRoutine.IsRunning()) StartAnimatedTextureLoad();
    return;
  }
  animatedTextureLoadQueue.push_back({adTextureId, fileName});
  if (animatedTextureLoadQueue.size() == 1 || !activeAnimatedTextureLoadRoutine.IsRunning())
    StartAnimatedTextureLoad();
}

bool IAS_Manager::IsAnimatedTextureAlreadyInLoadQueue(int adTextureId) const {
  for (const AnimatedTextureQueueData& entry : animatedTextureLoadQueue)
    if (entry.adTextureId == adTextureId) return true;
  return false;
}

void IAS_Manager::DeleteAnimationFrames(const std::string& searchPattern) {
  engine::DataFolder* folder = GameDataFolder::Get();
  if (!folder) return;
  // Only "<file name>_frame_*" may go: a pattern built from downloaded names must never widen
  // to other files of the folder.
  const std::string suffix = std::string(kFrameInfix) + "*";
  bool shaped = searchPattern.size() > suffix.size() &&
                searchPattern.compare(searchPattern.size() - suffix.size(), suffix.size(), suffix) == 0;
  std::string stem = shaped ? searchPattern.substr(0, searchPattern.size() - 1) : std::string();
  if (!shaped || !engine::DataFolder::IsSafeName(stem)) {
    engine::Log::Warning(kTag, "Refusing to delete animation frames matching \"" + searchPattern + "\"");
    return;
  }
  for (const std::string& name : folder->List(searchPattern)) {
    if (advancedLogging) engine::Log::Info(kTag, "Deleting old IAS frame to be rebuilt: " + folder->PathOf(name));
    folder->Delete(name);
  }
}

void IAS_Manager::StartAnimatedTextureLoad() {
  if (animatedTextureLoadQueue.empty()) {
    activeAnimatedTextureLoadRoutine = {};
    return;
  }
  activeAnimatedTextureLoadRoutine = StartRoutine(LoadAnimatedTexture(animatedTextureLoadQueue.front()));
}

void IAS_Manager::FinishAnimatedTextureLoad() {
  // The decoder's working copies can be large; the frames live on as textures.
  frameData.clear();
  frameData.shrink_to_fit();
  if (animatedTextureLoadQueue.empty()) return;
  AnimatedTextureQueueData head = animatedTextureLoadQueue.front();
  if (head.adTextureId >= 0 && size_t(head.adTextureId) < advertTextures.size()) {
    IASTextureData& image = advertTextures[size_t(head.adTextureId)];
    image.animationFrames = static_cast<int>(image.animatedTextureFrames.size());
  }
  OnAnimatedTexturesReady.Invoke(head.adTextureId);
  animatedTextureLoadQueue.pop_front();
  StartAnimatedTextureLoad();
}

void IAS_Manager::AppendFrame(int adTextureId, engine::Texture2DPtr texture, float frameTime) {
  // The image list may have been replaced by a feed restart while the decode waited.
  if (adTextureId < 0 || size_t(adTextureId) >= advertTextures.size()) return;
  advertTextures[size_t(adTextureId)].animatedTextureFrames.push_back({std::move(texture), frameTime});
}

engine::Routine IAS_Manager::LoadAnimatedTexture(AnimatedTextureQueueData entry) {
  engine::DataFolder* folder = GameDataFolder::Get();
  std::string error = "no data folder";
  std::optional<std::vector<uint8_t>> bytes;
  if (folder) bytes = folder->ReadBytes(entry.fileName, error);
  co_await engine::Wait::NextFrame();
  if (!bytes) {
    // This entry ends without frames; the queue goes on.
    engine::Log::Error(kTag, "Failed to read animated promo image \"" + entry.fileName + "\": " + error);
    FinishAnimatedTextureLoad();
    co_return;
  }

  int totalFrames = 0;
  std::vector<float> frameTimes;
  engine::apng::GetBasicPNGInfo(*bytes, totalFrames, frameTimes);
  std::string baseName = WithoutExtension(entry.fileName);
  bool cached = totalFrames >= 1;
  for (int n = 1; cached && n <= totalFrames; ++n) cached = folder->Exists(FrameFileName(baseName, size_t(n)));

  bool rebuild = !cached;
  if (cached) {
    std::pair<int, int> size = HeaderSize(*bytes);
    co_await LoadCachedFrames(entry, baseName, frameTimes, size.first, size.second, rebuild);
  }
  if (rebuild) {
    DeleteAnimationFrames(baseName + kFrameInfix + "*");
    co_await BuildFrames(entry, baseName, std::move(*bytes));
  }
  FinishAnimatedTextureLoad();
}

engine::Routine IAS_Manager::LoadCachedFrames(AnimatedTextureQueueData entry, std::string baseName,
                                              std::vector<float> frameTimes, int width, int height,
                                              bool& rebuild) {
  engine::DataFolder* folder = GameDataFolder::Get();
  std::vector<std::pair<engine::Texture2DPtr, float>> loaded;
  for (size_t n = 1; n <= frameTimes.size(); ++n) {
    std::string name = FrameFileName(baseName, n);
    std::optional<std::vector<uint8_t>> file = folder ? folder->ReadBytes(name) : std::nullopt;
    co_await engine::Wait::NextFrame();
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    // A frame of another size is left from some other file: as damaged as one that does not decode.
    if (!file || !texture->LoadImage(*file) || texture->width() != width || texture->height() != height) {
      // A damaged cache is rebuilt from the source file rather than shown with a hole.
      engine::Log::Error(kTag, "Failed to load animation frame from cache into a Texture2D!");
      rebuild = true;
      co_return;
    }
    texture->name = name;
    if (compressLoadedTextures && !(IsPowerOfTwo(texture->width()) && IsPowerOfTwo(texture->height())) &&
        advancedLogging)
      engine::Log::Info(kTag, "Cached animation frame " + name + " cannot be compressed as it's not POT size!");
    loaded.emplace_back(std::move(texture), frameTimes[n - 1]);
  }
  for (auto& [texture, time] : loaded) AppendFrame(entry.adTextureId, std::move(texture), time);
}

engine::Routine IAS_Manager::BuildFrames(AnimatedTextureQueueData entry, std::string baseName,
                                         std::vector<uint8_t> bytes) {
  engine::DataFolder* folder = GameDataFolder::Get();
  imageMetaData = {};
  frameData.clear();
  engine::apng::ChunkReader reader(bytes, imageMetaData, frameData);
  while (reader.Next() == engine::apng::ChunkReader::Step::FrameControl) co_await engine::Wait::NextFrame();
  if (!reader.Error().empty()) engine::Log::Error(kTag, reader.Error());

  for (size_t i = 0; i < frameData.size(); ++i) {
    std::vector<uint8_t> canvas = engine::apng::PrepareCanvas(imageMetaData, frameData, i);
    FrameData& frame = frameData[i];
    // Rows 0, 1..100, 101..200...: a wait follows each row whose index is a multiple of the step.
    for (int row = 0; row < frame.height;) {
      int end = std::min(frame.height, row == 0 ? 1 : row + kRowsPerStep);
      engine::apng::ApplyFilteringAndBlending(imageMetaData, frame, canvas, row, end);
      if ((end - 1) % kRowsPerStep == 0) co_await engine::Wait::NextFrame();
      row = end;
    }
    frameData[i].decompressedImageData = std::move(canvas);

    co_await engine::Wait::NextFrame();
    std::vector<uint8_t> idat = engine::apng::BuildIdatChunk(frameData[i]);
    co_await engine::Wait::NextFrame();
    std::string name = FrameFileName(baseName, i + 1);
    std::vector<uint8_t> file = engine::apng::BuildFrameFile(imageMetaData, idat);
    std::string writeError = "no data folder";
    if (!folder || !folder->WriteBytes(name, file, writeError))
      engine::Log::Error(kTag, "Failed to write animation frame " + name + ": " + writeError);
    co_await engine::Wait::NextFrame();

    auto texture = std::make_shared<engine::Texture2D>(imageMetaData.width, imageMetaData.height);
    if (!texture->LoadImage(file)) {
      engine::Log::Error(kTag, "Failed to load generated animation frame " + name + " into a Texture2D!");
      continue;
    }
    texture->name = name;
    if (compressLoadedTextures && !(IsPowerOfTwo(texture->width()) && IsPowerOfTwo(texture->height())))
      engine::Log::Error(kTag, "Cached animation frame " + name + " is incorrectly sized for compression!");
    AppendFrame(entry.adTextureId, std::move(texture), frameData[i].frameTime);
  }
}
