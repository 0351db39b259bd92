#pragma once

#include "GPU/Common/Matrix4x4.h"
#include "GPU/Common/Vector3DF.h"

namespace GPU
{
namespace MatrixTools
{

// out := a × b in OpenGL's column order (b · a in the row reading). out may be a but not b.
void Multiply(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b);
void LookAt(Matrix4x4& out, const Vector3DF& eye, const Vector3DF& center, const Vector3DF& up);
// fovy is the full vertical field of view in radians; always returns 0.
int Perspective(Matrix4x4& out, float fovy, float aspect, float zNear, float zFar);

} // namespace MatrixTools
} // namespace GPU
