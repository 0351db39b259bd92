/*
 * Checks the vector, matrix, ray and matrix-stack types with small hand-computed values. Points go
 * through Matrix4x4::Transform and the results are compared by ExpectNear, while IsIdentity
 * compares matrices exactly. Together the expectations pin down the conventions other code relies
 * on: transforms apply in call order, the translation sits in m[12] to m[14], and a singular
 * matrix inverts to the identity. Two tests pass the same object as input and output, so those
 * functions must read their operands before overwriting them.
 */
#include "GPU/Common/LittleTools.h"
#include "GPU/Common/Matrix2x2.h"
#include "GPU/Common/Matrix4x4.h"
#include "GPU/Common/MatrixTools.h"
#include "GPU/Common/TransformationMatrix.h"
#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector3DI.h"
#include "GPU/Common/Vector4DF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace GPU;

namespace
{

void ExpectNear(const Vector3DF& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// Compares exactly, without a tolerance, so it suits matrices that were set to the identity and
// not ones that reached it by rounding arithmetic.
bool IsIdentity(const Matrix4x4& a)
{
    for (int i = 0; i < 16; ++i)
    {
        if (a.m[i] != Matrix4x4::idmatrix.m[i])
            return false;
    }
    return true;
}

} // namespace

TEST(GPUMathTypes, DefaultsAreIdentityOrZero)
{
    EXPECT_TRUE(IsIdentity(Matrix4x4()));
    EXPECT_TRUE(IsIdentity(Matrix4x4(nullptr)));
    Matrix2x2 z;
    for (float v : z.m)
        EXPECT_EQ(v, 0.0f);
    Ray3DF r;
    EXPECT_EQ(r.tMin, 0.000001f);
    EXPECT_EQ(r.tMax, std::numeric_limits<float>::infinity());
    // The sizes prove there is no padding or virtual table: four floats make 16 bytes, sixteen
    // make 64, two 32-bit integers make 8.
    EXPECT_EQ(sizeof(Vector4DF), 16u);
    EXPECT_EQ(sizeof(Matrix4x4), 64u);
    EXPECT_EQ(sizeof(Vector2DI), 8u);
}

TEST(GPUMathTypes, VectorOperatorsWorkComponentwise)
{
    EXPECT_TRUE(Vector4DF(1, 2, 3, 4) != Vector4DF(1, 2, 3, 5));
    EXPECT_FALSE(Vector4DF(1, 2, 3, 4) == Vector4DF(1, 2, 3, 5));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Equality follows float rules and not the bytes, so a vector holding NaN differs even from
    // itself.
    EXPECT_FALSE(Vector4DF(nan, 0, 0, 0) == Vector4DF(nan, 0, 0, 0));
    EXPECT_TRUE(Vector4DF(1, 2, 3, 4) * 2.0f == Vector4DF(2, 4, 6, 8));
    EXPECT_TRUE(Vector4DF(1, 2, 3, 4) - Vector4DF(1, 1, 1, 1) == Vector4DF(0, 1, 2, 3));
    // Integer division truncates toward zero: -7 / 2 is -3, where rounding down would give -4.
    EXPECT_TRUE(Vector2DI(7, -7) / Vector2DI(2, 2) == Vector2DI(3, -3));
    EXPECT_TRUE(Vector2DI(1, 2) + Vector2DI(3, 4) == Vector2DI(4, 6));
    EXPECT_TRUE(Vector3DI(1, 2, 3) != Vector3DI(1, 2, 4));
}

TEST(GPUMathTypes, TransformsApplyInCallOrder)
{
    Matrix4x4 a;
    // The translation comes first: (1 + 10) * 2 = 22. With the scale applied first, x would be 1 *
    // 2 + 10 = 12.
    a.Translate(Vector3DF(10, 0, 0));
    a.Scale(Vector3DF(2, 2, 2));
    ExpectNear(a.Transform(Vector3DF(1, 2, 3)), 22, 4, 6);

    Matrix4x4 r;
    // A positive angle about +z takes +x to -y here, the opposite turn from RotateVector2D in the
    // last test.
    r.Rotate(static_cast<float>(M_PI / 2), Vector3DF(0, 0, 1));
    ExpectNear(r.Transform(Vector3DF(1, 0, 0)), 0, -1, 0);
}

TEST(GPUMathTypes, TransformDividesOnlyWhenWIsNotOne)
{
    Matrix4x4 a;
    // m[15] alone sets w to 2 for any point, so the division halves each coordinate.
    a.m[15] = 2.0f;
    const Vector3DF p = a.Transform(Vector3DF(2, 4, 6));
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, 3.0f);
    const Vector3DF q = Matrix4x4().Transform(Vector3DF(2, 4, 6));
    EXPECT_EQ(q.z, 6.0f);
}

TEST(GPUMathTypes, LookAtPutsEyeAtOrigin)
{
    Matrix4x4 v;
    // View space looks down -z: the point looked at, 5 units ahead of the eye, lands at z = -5,
    // and a step to the right stays +x.
    v.LookAt(Vector3DF(0, 0, 5), Vector3DF(0, 0, 0), Vector3DF(0, 1, 0));
    ExpectNear(v.Transform(Vector3DF(0, 0, 5)), 0, 0, 0);
    ExpectNear(v.Transform(Vector3DF(0, 0, 0)), 0, 0, -5);
    ExpectNear(v.Transform(Vector3DF(1, 0, 5)), 1, 0, 0);
}

TEST(GPUMathTypes, InverseHandlesSingularAndRowExchange)
{
    Matrix4x4 singular;
    // Clears m[0], m[4], m[8] and m[12], which makes the determinant 0; both the returned and the
    // in-place inverse then fall back to the identity.
    for (int r = 0; r < 4; ++r)
        singular.m[4 * r] = 0.0f;
    EXPECT_TRUE(IsIdentity(singular.Inverse()));
    singular.SetInverse();
    EXPECT_TRUE(IsIdentity(singular));

    // m[0] is 0 but m[4] is not: the rows are exchanged.
    const float swap[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    Matrix4x4 a(swap);
    Matrix4x4 prod = a;
    prod.Multiply(a.Inverse());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(prod.m[i], Matrix4x4::idmatrix.m[i], 1e-5f) << i;

    Matrix4x4 t;
    t.Translate(Vector3DF(1, 2, 3));
    t.Rotate(0.3f, Vector3DF(1, 1, 0));
    ExpectNear(t.Inverse().Transform(t.Transform(Vector3DF(4, 5, 6))), 4, 5, 6);
}

TEST(GPUMathTypes, MatrixToolsMultiplyMayWriteIntoFirstOperand)
{
    Matrix4x4 a, b;
    a.Rotate(0.7f, Vector3DF(0, 1, 1));
    a.Translate(Vector3DF(1, -2, 3));
    b.Scale(Vector3DF(2, 3, 4));
    b.Translate(Vector3DF(5, 6, 7));
    // The separate result is computed first because the next call overwrites a. The comparison is
    // exact, since both calls do the same arithmetic.
    Matrix4x4 separate;
    MatrixTools::Multiply(separate, a, b);
    MatrixTools::Multiply(a, a, b);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.m[i], separate.m[i]);
    // Column-order a × b is b · a in the row reading.
    Matrix4x4 ba = b;
    // a now holds the product, so its first value is built again from the same two steps.
    Matrix4x4 a0;
    a0.Rotate(0.7f, Vector3DF(0, 1, 1));
    a0.Translate(Vector3DF(1, -2, 3));
    ba.Multiply(a0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(separate.m[i], ba.m[i], 1e-5f);
}

TEST(GPUMathTypes, PerspectiveAndOrthographicMapDepthRange)
{
    TransformationMatrix tm;
    // Near is 1 and far is 10. At z = -10 the clip z and w are both 10, giving depth 1; at z = -1
    // they are -1 and 1, giving -1.
    EXPECT_EQ(tm.Perspective(static_cast<float>(M_PI / 2), 1.0f, 1.0f, 10.0f), 0);
    ExpectNear(tm.current->Transform(Vector3DF(0, 0, -1)), 0, 0, -1);
    ExpectNear(tm.current->Transform(Vector3DF(0, 0, -10)), 0, 0, 1);
    tm.Orthographic(0, 100, 0, 50, 1, 3);
    ExpectNear(tm.current->Transform(Vector3DF(100, 50, 1)), 1, 1, -1);
    ExpectNear(tm.current->Transform(Vector3DF(0, 0, 3)), -1, -1, 1);
}

TEST(GPUMathTypes, MatrixStackKeepsLevels)
{
    TransformationMatrix tm;
    tm.Pop();
    EXPECT_EQ(tm.depth, 0u);
    tm.current->Scale(Vector3DF(3, 3, 3));
    // Push enters a level that is still the identity; the scale by 3 from level 0 is not copied
    // into it.
    tm.Push();
    EXPECT_TRUE(IsIdentity(*tm.current));
    tm.current->Translate(Vector3DF(1, 2, 3));
    tm.Pop();
    EXPECT_EQ(tm.current, &tm.stack[0]);
    // Levels keep their matrix across Pop and Push: the translation set earlier is back, so a
    // caller wanting a fresh level must reset it.
    tm.Push();
    ExpectNear(tm.current->Transform(Vector3DF(0, 0, 0)), 1, 2, 3);
}

TEST(GPUMathTypes, RotateVector2DTurnsCounterClockwiseInPlace)
{
    Vector2DF v(1, 0);
    // Input and output are the same vector. If x were written before y was computed, y would come
    // out as 0 and not 1.
    LittleTools::RotateVector2D(v, v, static_cast<float>(M_PI / 2));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
}
