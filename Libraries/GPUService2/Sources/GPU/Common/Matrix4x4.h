#pragma once

#include "GPU/Common/Ray3DF.h"
#include "GPU/Common/Vector3DF.h"

namespace GPU
{

// Sixteen floats read as four rows of four (index 4r + c). Points are row vectors multiplied on the
// left, so a translation sits in m[12..14] and products compose in the order transforms apply.
// Read column by column the same floats are OpenGL's storage of the column-vector matrix.
class Matrix4x4
{
public:
    float m[16];

    static const Matrix4x4 idmatrix;

    Matrix4x4() { LoadIdentity(); }
    // A null array gives the identity.
    explicit Matrix4x4(const float* values)
    {
        if (!values)
        {
            LoadIdentity();
            return;
        }
        for (int i = 0; i < 16; ++i)
            m[i] = values[i];
    }
    Matrix4x4(const Matrix4x4& o)
    {
        for (int i = 0; i < 16; ++i)
            m[i] = o.m[i];
    }
    Matrix4x4& operator=(const Matrix4x4& o)
    {
        if (this != &o)
        {
            for (int i = 0; i < 16; ++i)
                m[i] = o.m[i];
        }
        return *this;
    }

    void LoadIdentity()
    {
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }

    // this := this · b; b's transform applies after this one. b may be *this.
    void Multiply(const Matrix4x4& b);
    void Translate(const Vector3DF& v);
    void Scale(const Vector3DF& v);
    // Radians; the axis is normalised here.
    void Rotate(float angle, const Vector3DF& axis);
    // Replaces the contents with a right-handed view matrix.
    void LookAt(Vector3DF eye, Vector3DF center, Vector3DF up);

    Vector3DF Transform(const Vector3DF& p) const;
    Ray3DF Transform(const Ray3DF& r) const;

    // A singular matrix gives the identity.
    Matrix4x4 Inverse() const;
    void SetInverse();
};

} // namespace GPU
