/*
 * Declares the OpenGL form of the transformation matrix, which stores only the stack it edits and
 * leaves the values in the GL context.
 */
#pragma once

#include "GPUService/TransformationMatrix.h"

namespace GPU
{

class TransformationMatrixOGL : public TransformationMatrix
{
public:
    TransformationMatrixOGL(Renderer& renderer, TransformationMatrixType type);

    Matrix4x4 GetMatrix4x4() override;
    void Set(const Matrix4x4& matrix) override;
    void LoadIdentity() override;
    void Translate(const Vector3DF& v) override;
    void Rotate(float degrees, const Vector3DF& axis) override;
    void Scale(const Vector3DF& v) override;
    void Multiply(const Matrix4x4& matrix) override;
    void Perspective(float fovy, float aspect, float zNear, float zFar) override;
    void Orthographic(float left, float right, float bottom, float top, float zNear, float zFar) override;
    // Each Push needs its Pop, as GL stacks have a limited depth.
    void Push() override;
    void Pop() override;

private:
    // Needed before each edit, since the other matrix object may have changed the mode.
    void Select();
    unsigned int mode_; // GL_MODELVIEW or GL_PROJECTION
};

} // namespace GPU
