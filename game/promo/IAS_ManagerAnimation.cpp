// The frame cache of animated promo images: decoding in timed steps, one file at a time.

#include "game/promo/IAS_Manager.h"

engine::Event<int> IAS_Manager::OnAnimatedTexturesReady;

void IAS_Manager::LoadAnimatedTextures(int /*adTextureId*/, IASAdSize /*adSize*/, int /*adOffset*/) {}

bool IAS_Manager::IsAnimatedTextureAlreadyInLoadQueue(int /*adTextureId*/) const { return false; }

void IAS_Manager::DeleteAnimationFrames(const std::string& /*searchPattern*/) {}

engine::Routine IAS_Manager::LoadAnimatedTexture(std::string /*folderPath*/) { co_return; }

void IAS_Manager::FinishAnimatedTextureLoad() {}
