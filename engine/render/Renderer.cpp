/*
 * Manages material slots that start out shared and are swapped for private copies on first access,
 * with m_instanced marking the slots already copied.
 */
#include "engine/render/Renderer.h"

namespace engine {

// m_instanced is left empty, so the new renderer makes its own copies even of materials the source
// had already instanced.
Renderer::Renderer(const Renderer& other)
    : Behaviour(other),
      sharedMaterials(other.sharedMaterials),
      shadowCastingMode(other.shadowCastingMode),
      receiveShadows(other.receiveShadows),
      sortingOrder(other.sortingOrder) {}

void Renderer::SetSharedMaterial(MaterialPtr m) {
  if (sharedMaterials.empty()) sharedMaterials.resize(1);
  sharedMaterials[0] = std::move(m);
  // Clearing the flag makes the next material() call copy the new material.
  if (!m_instanced.empty()) m_instanced[0] = false;
}

MaterialPtr Renderer::material() {
  if (sharedMaterials.empty()) return nullptr;
  if (m_instanced.size() < sharedMaterials.size()) m_instanced.resize(sharedMaterials.size(), false);
  if (!m_instanced[0] && sharedMaterials[0]) {
    sharedMaterials[0] = sharedMaterials[0]->Instance();
    m_instanced[0] = true;
  }
  return sharedMaterials[0];
}

const std::vector<MaterialPtr>& Renderer::materials() {
  m_instanced.resize(sharedMaterials.size(), false);
  for (size_t i = 0; i < sharedMaterials.size(); ++i) {
    if (!m_instanced[i] && sharedMaterials[i]) {
      sharedMaterials[i] = sharedMaterials[i]->Instance();
      m_instanced[i] = true;
    }
  }
  return sharedMaterials;
}

}  // namespace engine
