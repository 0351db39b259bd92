/*
 * Builds, combines, applies and inverts 4x4 transforms. Translate, Scale and Rotate each fill a
 * temporary matrix and pass it to Multiply, so every call adds a step that acts after those
 * already held. LookAt is different: it discards the contents and leaves the work to MatrixTools.
 */
#include "GPU/Common/Matrix4x4.h"

#include "GPU/Common/MatrixTools.h"

#include <cmath>
#include <utility>

namespace GPU
{

const Matrix4x4 Matrix4x4::idmatrix;

void Matrix4x4::Multiply(const Matrix4x4& b)
{
    // Collected apart from m, since b may be this matrix and its elements are needed until the
    // last sum.
    float r[16];
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[4 * row + k] * b.m[4 * k + col];
            r[4 * row + col] = sum;
        }
    }
    for (int i = 0; i < 16; ++i)
        m[i] = r[i];
}

void Matrix4x4::Translate(const Vector3DF& v)
{
    Matrix4x4 t;
    t.m[12] = v.x;
    t.m[13] = v.y;
    t.m[14] = v.z;
    // Order matters: Scale by 2 and then Translate by 3 takes x = 1 to 5, while the reverse order
    // gives 8.
    Multiply(t);
}

void Matrix4x4::Scale(const Vector3DF& v)
{
    Matrix4x4 s;
    s.m[0] = v.x;
    s.m[5] = v.y;
    s.m[10] = v.z;
    Multiply(s);
}

void Matrix4x4::Rotate(float angle, const Vector3DF& axis)
{
    // The axis must not have zero length. A quarter turn about +z takes (1, 0, 0) to (0, -1, 0)
    // through Transform.
    const float inv = 1.0f / std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const float x = axis.x * inv, y = axis.y * inv, z = axis.z * inv;
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;

    Matrix4x4 r;
    r.m[0] = (1.0f - x * x) * c + x * x;
    r.m[1] = x * y * t - s * z;
    r.m[2] = s * y + x * z * t;
    r.m[3] = 0.0f;
    r.m[4] = s * z + x * y * t;
    r.m[5] = (1.0f - y * y) * c + y * y;
    r.m[6] = y * z * t - x * s;
    r.m[7] = 0.0f;
    r.m[8] = x * z * t - s * y;
    r.m[9] = x * s + y * z * t;
    r.m[10] = (1.0f - z * z) * c + z * z;
    r.m[11] = 0.0f;
    r.m[12] = r.m[13] = r.m[14] = 0.0f;
    r.m[15] = 1.0f;
    Multiply(r);
}

void Matrix4x4::LookAt(Vector3DF eye, Vector3DF center, Vector3DF up)
{
    MatrixTools::LookAt(*this, eye, center, up);
}

Vector3DF Matrix4x4::Transform(const Vector3DF& p) const
{
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Translations, scales and rotations leave w at 1 and skip the division; a perspective matrix
    // needs it.
    if (!(w == 1.0f))
    {
        x /= w;
        y /= w;
        z /= w;
    }
    return Vector3DF(x, y, z);
}

Ray3DF Matrix4x4::Transform(const Ray3DF& r) const
{
    Ray3DF out;
    out.origin = Transform(r.origin);
    out.direction = Transform(r.direction);
    out.tMin = r.tMin;
    out.tMax = r.tMax;
    return out;
}

Matrix4x4 Matrix4x4::Inverse() const
{
    // Gauss-Jordan elimination: w starts as this matrix and is reduced to the identity, while x
    // starts as the identity, takes the same row operations and ends as the inverse.
    float w[4][4], x[4][4];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            w[r][c] = m[4 * r + c];
            x[r][c] = (r == c) ? 1.0f : 0.0f;
        }
    }
    for (int p = 0; p < 4; ++p)
    {
        // Rows are swapped only when the pivot is exactly zero. The search goes downwards because
        // the rows above already hold the pivots of earlier columns.
        if (w[p][p] == 0.0f)
        {
            int found = -1;
            for (int r = p + 1; r < 4; ++r)
            {
                if (w[r][p] != 0.0f)
                {
                    found = r;
                    break;
                }
            }
            if (found < 0)
                return Matrix4x4();
            for (int c = 0; c < 4; ++c)
            {
                std::swap(w[p][c], w[found][c]);
                std::swap(x[p][c], x[found][c]);
            }
        }
        // Scales the pivot row so that its pivot becomes 1, as the elimination below relies on.
        const float inv = 1.0f / w[p][p];
        for (int c = 0; c < 4; ++c)
        {
            w[p][c] *= inv;
            x[p][c] *= inv;
        }
        for (int r = 0; r < 4; ++r)
        {
            if (r == p)
                continue;
            // Saved first, because the loop overwrites w[r][p] when c reaches p.
            const float k = w[r][p];
            for (int c = 0; c < 4; ++c)
            {
                w[r][c] -= k * w[p][c];
                x[r][c] -= k * x[p][c];
            }
        }
    }
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[4 * r + c] = x[r][c];
    return out;
}

void Matrix4x4::SetInverse()
{
    *this = Inverse();
}

} // namespace GPU
