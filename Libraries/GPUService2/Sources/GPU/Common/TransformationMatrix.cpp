/*
 * Edits the top matrix of a stack through current, which Push and Pop move between levels. LookAt,
 * Perspective and Orthographic overwrite that matrix and do not multiply into it.
 */
#include "GPU/Common/TransformationMatrix.h"

#include "GPU/Common/MatrixTools.h"

namespace GPU
{

TransformationMatrix::TransformationMatrix() : stack(1), depth(0)
{
    current = &stack[0];
}

void TransformationMatrix::LookAt(const Vector3DF& eye, const Vector3DF& center, const Vector3DF& up)
{
    MatrixTools::LookAt(*current, eye, center, up);
}

int TransformationMatrix::Perspective(float fovy, float aspect, float zNear, float zFar)
{
    return MatrixTools::Perspective(*current, fovy, aspect, zNear, zFar);
}

void TransformationMatrix::Orthographic(float left, float right, float bottom, float top, float zNear,
                                        float zFar)
{
    Matrix4x4& o = *current;
    o.LoadIdentity();
    o.m[0] = 2.0f / (right - left);
    o.m[5] = 2.0f / (top - bottom);
    // Positive on purpose: zNear maps to -1 and zFar to +1.
    o.m[10] = 2.0f / (zFar - zNear);
    // With left 0 and right 80, m[0] is 1/40 and this is -1, so x runs from -1 to +1.
    o.m[12] = -(left + right) / (right - left);
    o.m[13] = -(bottom + top) / (top - bottom);
    o.m[14] = -(zNear + zFar) / (zFar - zNear);
    o.m[15] = 1.0f;
}

void TransformationMatrix::Push()
{
    ++depth;
    if (stack.size() < depth + 1)
        stack.resize(depth + 1);
    // Taken again after the resize, which may move the storage; a copy of current kept across Push
    // can dangle.
    current = &stack[depth];
}

void TransformationMatrix::Pop()
{
    // Popping at the bottom level changes nothing.
    if (depth > 0)
        --depth;
    current = &stack[depth];
}

} // namespace GPU
