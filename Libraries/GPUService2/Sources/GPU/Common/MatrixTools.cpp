/*
 * Matrix product, view and perspective builders that write into a matrix supplied by the caller.
 * LookAt and Perspective replace whatever it held, and LookAt uses Multiply to add the eye's
 * offset.
 */
#include "GPU/Common/MatrixTools.h"

#include <cmath>

namespace GPU
{
namespace MatrixTools
{

void Multiply(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b)
{
    // Column i of a is read completely before column i of out is written, so out may be a.
    for (int i = 0; i < 4; ++i)
    {
        const float a0 = a.m[i], a1 = a.m[4 + i], a2 = a.m[8 + i], a3 = a.m[12 + i];
        for (int j = 0; j < 4; ++j)
            out.m[4 * j + i] =
                b.m[4 * j] * a0 + b.m[4 * j + 1] * a1 + b.m[4 * j + 2] * a2 + b.m[4 * j + 3] * a3;
    }
}

void LookAt(Matrix4x4& out, const Vector3DF& eye, const Vector3DF& center, const Vector3DF& up)
{
    // eye and center must differ, and up must not be parallel to the view direction, or a length
    // below is zero.
    Vector3DF f(center.x - eye.x, center.y - eye.y, center.z - eye.z);
    float inv = 1.0f / std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    f.x *= inv;
    f.y *= inv;
    f.z *= inv;

    Vector3DF s(f.y * up.z - f.z * up.y, f.z * up.x - f.x * up.z, f.x * up.y - f.y * up.x);
    inv = 1.0f / std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    s.x *= inv;
    s.y *= inv;
    s.z *= inv;

    // Already of unit length, as s and f are perpendicular unit vectors.
    const Vector3DF u(s.y * f.z - s.z * f.y, s.z * f.x - s.x * f.z, s.x * f.y - s.y * f.x);

    out.LoadIdentity();
    out.m[0] = s.x;
    out.m[4] = s.y;
    out.m[8] = s.z;
    out.m[1] = u.x;
    out.m[5] = u.y;
    out.m[9] = u.z;
    out.m[2] = -f.x;
    out.m[6] = -f.y;
    out.m[10] = -f.z;

    Matrix4x4 t;
    t.m[12] = -eye.x;
    t.m[13] = -eye.y;
    t.m[14] = -eye.z;
    // The offset acts on a point before the rotation. With eye (0, 0, 5) looking at the origin,
    // the origin lands at z = -5.
    Multiply(out, out, t);
}

int Perspective(Matrix4x4& out, float fovy, float aspect, float zNear, float zFar)
{
    const float top = std::tan(fovy * 0.5f) * zNear;
    const float right = aspect * top;
    for (float& v : out.m)
        v = 0.0f;
    out.m[0] = 2.0f * zNear / (2.0f * right);
    out.m[5] = 2.0f * zNear / (2.0f * top);
    out.m[8] = (right - right) / (2.0f * right);
    out.m[9] = (top - top) / (2.0f * top);
    // With zNear 1 and zFar 3 this is -2 and m[14] is -3, so z = -1 maps to -1 and z = -3 to +1.
    out.m[10] = -(zNear + zFar) / (zFar - zNear);
    out.m[11] = -1.0f;
    out.m[14] = -(2.0f * zNear * zFar) / (zFar - zNear);
    out.m[15] = 0.0f;
    return 0;
}

} // namespace MatrixTools
} // namespace GPU
