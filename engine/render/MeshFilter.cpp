/*
 * Gives a filter its own copy of the shared mesh on first request, then returns that same copy.
 */
#include "engine/render/MeshFilter.h"

namespace engine {

MeshPtr MeshFilter::mesh() {
  if (!m_ownsMesh && sharedMesh) {
    auto copy = std::make_shared<Mesh>(*sharedMesh);
    copy->name = sharedMesh->name + " Instance";
    sharedMesh = std::move(copy);
  }
  m_ownsMesh = true;
  return sharedMesh;
}

}  // namespace engine
