#pragma once
// TireMarksRenderer: the skid marks of one kind of surface, shared by every vehicle. Marks are
// points along each tyre's strip; consecutive points of a strip make a segment, a quad whose
// vertex alpha carries the mark's intensity. All segments live in one mesh in world
// coordinates, used as a ring: once full, the newest segment overwrites the oldest, and the
// oldest part of the ring fades out. Everything is allocated at enabling and reused.

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "game/vehicles/physics/CommonTools.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

namespace Tandrel {

class TireMarksRenderer : public engine::Behaviour {
  ENGINE_COMPONENT(TireMarksRenderer)

 public:
  enum class Mode { PressureAndSkid = 0, PressureOnly = 1 };

  /// One point of a strip.
  struct MarkPoint {
    engine::Vector3 pos;
    engine::Vector3 normal;
    engine::Vector4 tangent;  ///< w = 1
    engine::Vector3 posl;     ///< the strip's left edge here
    engine::Vector3 posr;     ///< the strip's right edge here
    float intensity = 0.0f;
    int lastIndex = -1;       ///< the mark this one continues; -1 at a strip's start
  };

  // --- Scene data -----------------------------------------------------------------------------
  Mode mode = Mode::PressureAndSkid;
  float pressureBoost = 0.0f;   ///< -1..1, bias of the pressure curve
  int maxMarks = 1024;          ///< segments kept; at least 10
  float minDistance = 0.1f;     ///< m between consecutive marks of a strip
  float groundOffset = 0.02f;   ///< m above the ground along its normal
  float textureOffsetY = 0.05f; ///< texture inset at both ends of a segment
  float fadeOutRange = 0.5f;    ///< share of the ring over which the oldest segments fade
  std::shared_ptr<engine::Material> material;  ///< vertex-colour alpha carries the intensity

  TireMarksRenderer() = default;

  /// Lays a mark; returns the index to pass next time, or -1 when none was laid.
  int AddMark(const engine::Vector3& position, const engine::Vector3& normal, float pressure, float skid, float width,
              int lastIndex);
  /// Removes every mark.
  void Clear();
  /// Changes the texture inset and rewrites the UVs.
  void SetTextureOffsetY(float value);

  // Readers, for tests and tools.
  int markCount() const { return m_markCount; }
  int segmentCount() const { return m_segmentCount; }
  int markArraySize() const { return m_markArraySize; }
  int segmentArraySize() const { return m_segmentArraySize; }
  const std::vector<MarkPoint>& markPoints() const { return m_markPoints; }
  const std::shared_ptr<engine::Mesh>& mesh() const { return m_mesh; }

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void AddSegment(const MarkPoint& prev, const MarkPoint& cur);
  void WriteUVs();
  void UpdateFade();
  void Upload();

  // Runtime state
  int m_markCount = 0;
  int m_markArraySize = 0;
  std::vector<MarkPoint> m_markPoints;
  CommonTools::BiasLerpContext m_biasCtx;
  bool m_segmentsUpdated = false;
  int m_segmentCount = 0;
  int m_segmentArraySize = 0;
  std::shared_ptr<engine::Mesh> m_mesh;
  std::vector<engine::Vector3> m_vertices;
  std::vector<engine::Vector3> m_normals;
  std::vector<engine::Vector4> m_tangents;
  std::vector<engine::Color> m_colors;
  std::vector<engine::Vector2> m_uvs;
  std::vector<int> m_triangles;
  /// Per segment: intensity at its start and at its end.
  std::vector<std::pair<float, float>> m_values;
};

}  // namespace Tandrel
