#pragma once

#include "GPU/Common/Matrix4x4.h"
#include "GPU/Common/Vector3DF.h"

#include <vector>

namespace GPU
{

// Matrix stack of the render state. Levels are kept when popped, so a level reached again holds
// what it held when it was left (the identity the first time); repeated push/pop never allocates.
class TransformationMatrix
{
public:
    TransformationMatrix();
    TransformationMatrix(const TransformationMatrix&) = delete;
    TransformationMatrix& operator=(const TransformationMatrix&) = delete;

    void SetMatrix(const Matrix4x4& matrix) { *current = matrix; }
    void LoadIdentity() { current->LoadIdentity(); }
    void LookAt(const Vector3DF& eye, const Vector3DF& center, const Vector3DF& up);
    int Perspective(float fovy, float aspect, float zNear, float zFar);
    void Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    void Push();
    void Pop();

    // Always the address of stack[depth].
    Matrix4x4* current;
    std::vector<Matrix4x4> stack;
    unsigned depth;
};

} // namespace GPU
