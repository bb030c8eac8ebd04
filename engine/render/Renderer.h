#pragma once
// What draws something of a scene object: its materials, shadow switches and world bounds.
// The concrete kinds are MeshRenderer, SkinnedMeshRenderer, LineRenderer and the particle
// system's own drawing.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"

namespace engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Behaviour {
 public:
  /// Materials as shared with other renderers, one per slot.
  std::vector<MaterialPtr> sharedMaterials;
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;
  int sortingOrder = 0;

  MaterialPtr sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
  void SetSharedMaterial(MaterialPtr m);
  /// This renderer's own copy of the first material, made on first use.
  MaterialPtr material();
  void SetMaterial(MaterialPtr m) { SetSharedMaterial(std::move(m)); }
  /// This renderer's own copies of every material.
  const std::vector<MaterialPtr>& materials();
  void SetMaterials(std::vector<MaterialPtr> m) {
    sharedMaterials = std::move(m);
    m_instanced.clear();
  }

  /// The box around what is drawn, in world space.
  virtual Bounds bounds() const = 0;

 protected:
  Renderer() = default;
  Renderer(const Renderer& other);

 private:
  std::vector<bool> m_instanced;  // per slot: already this renderer's own copy
};

}  // namespace engine
