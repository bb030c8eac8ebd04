#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

// --- Sprung masses -----------------------------------------------------------------------------
std::vector<float> PhysicsWorld::SplitSprungMass(const std::vector<Vector3>& points, const Vector3& centerOfMass,
                                                 float mass) {
  const std::size_t n = points.size();
  std::vector<float> out(n, 0.0f);
  if (n == 0) return out;
  const double total = mass;
  // Minimum-norm split in the ground plane (x, z): m_i = M/n + M * u_i' S^+ c, with u_i the
  // wheel offsets from their mean, S their scatter and c the centre of mass offset.
  double mx = 0, mz = 0;
  for (const Vector3& p : points) {
    mx += p.x;
    mz += p.z;
  }
  mx /= static_cast<double>(n);
  mz /= static_cast<double>(n);
  double sxx = 0, sxz = 0, szz = 0;
  for (const Vector3& p : points) {
    const double ux = p.x - mx, uz = p.z - mz;
    sxx += ux * ux;
    sxz += ux * uz;
    szz += uz * uz;
  }
  const double cx = centerOfMass.x - mx, cz = centerOfMass.z - mz;
  const double trace = sxx + szz;
  double ixx = 0, ixz = 0, izz = 0;  // pseudo-inverse of S
  const double det = sxx * szz - sxz * sxz;
  if (trace > 1e-9 && det > 1e-9 * trace * trace) {
    ixx = szz / det;
    izz = sxx / det;
    ixz = -sxz / det;
  } else if (trace > 1e-9) {
    // Wheels in a line: only the offset along that line can be balanced.
    const double half = 0.5 * (sxx - szz);
    const double lambda = 0.5 * trace + std::sqrt(half * half + sxz * sxz);
    double dx = sxz, dz = lambda - sxx;
    if (std::fabs(dx) + std::fabs(dz) < 1e-12) {
      dx = lambda - szz;
      dz = sxz;
    }
    const double len = std::sqrt(dx * dx + dz * dz);
    if (len > 1e-12) {
      dx /= len;
      dz /= len;
      ixx = dx * dx / lambda;
      ixz = dx * dz / lambda;
      izz = dz * dz / lambda;
    }
  }
  const double ax = ixx * cx + ixz * cz, az = ixz * cx + izz * cz;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double ux = points[i].x - mx, uz = points[i].z - mz;
    double m = total / static_cast<double>(n) + total * (ux * ax + uz * az);
    if (!(m > 0)) m = 0;  // a centre of mass outside the wheels cannot pull a wheel down
    out[i] = static_cast<float>(m);
    sum += m;
  }
  if (sum <= 0) {
    std::fill(out.begin(), out.end(), static_cast<float>(total / static_cast<double>(n)));
  } else {
    for (float& m : out) m = static_cast<float>(m * total / sum);
  }
  return out;
}

}  // namespace engine
