#pragma once
// Internals shared by the maths types' sources; not part of the public API.

#include <initializer_list>
#include <string>

namespace engine {
struct Quaternion;
struct Vector3;
}  // namespace engine

namespace engine::detail {

/// "(a, b, c)" with each value written with the given number of decimals, always with a '.'
/// decimal point whatever the process locale.
std::string FormatTuple(std::initializer_list<float> values, int decimals);

/// Rotation whose x, y and z axes are the given orthonormal columns.
Quaternion QuaternionFromBasis(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis);

}  // namespace engine::detail
