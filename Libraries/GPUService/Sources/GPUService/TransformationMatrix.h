#pragma once

#include "GPU/Common/Matrix4x4.h"
#include "GPU/Common/Vector3DF.h"
#include "GPUService/GPUObject.h"
#include "GPUService/GPUTypes.h"

namespace GPU
{

class Renderer;

// The mapping program's math layer has a matrix stack of the same name in namespace GPU; this
// inline namespace keeps the renderer's matrix object a distinct symbol when both are linked.
inline namespace Renderer3D
{

// A matrix of the renderer's transformation state (model-view or projection).
class TransformationMatrix : public Object
{
public:
    // Model-view and projection only; any other type gives status -24.
    static TransformationMatrix* Create(Renderer& renderer, TransformationMatrixType type);

    ~TransformationMatrix() override = default;

    virtual Matrix4x4 GetMatrix4x4() = 0;
    virtual void Set(const Matrix4x4& matrix) = 0;
    virtual void LoadIdentity() = 0;
    virtual void Translate(const Vector3DF& v) = 0;
    virtual void Rotate(float degrees, const Vector3DF& axis) = 0;
    virtual void Scale(const Vector3DF& v) = 0;
    virtual void Multiply(const Matrix4x4& matrix) = 0;
    virtual void Perspective(float fovy, float aspect, float zNear, float zFar) = 0;
    virtual void Orthographic(float left, float right, float bottom, float top, float zNear, float zFar) = 0;
    virtual void Push() = 0;
    virtual void Pop() = 0;

    TransformationMatrixType GetType() const { return type_; }
    Renderer& GetRenderer() const { return *renderer_; }

protected:
    TransformationMatrix(Renderer& renderer, TransformationMatrixType type)
        : Object(L"TransformationMatrix"), renderer_(&renderer), type_(type)
    {
    }

    Renderer* renderer_;
    TransformationMatrixType type_;
};

} // namespace Renderer3D
} // namespace GPU
