#pragma once

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector3DF.h"
#include "GPUService/GPUTypes.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/MeshArraysConfiguration.h"

namespace GPU
{

// A tube along z from -size.z / 2 to +size.z / 2, columns around and rows along.
class Cylinder : public GraphicalObject
{
public:
    Cylinder(Renderer& renderer, Mapping& mapping, const MeshArraysConfiguration& configuration,
             const Vector3DF& size, const Vector2DI& resolution);

    virtual void UpdateTexels(int array, const Vector2DF& last, const Vector2DF& first);
    void SetColor(const Color& color);
    void fillData();

protected:
    Vector3DF size_;
    Vector2DI resolution_;
    MeshArraysConfiguration configuration_;
};

// The cylinder whose texture runs forward over half a turn and back over the other half.
class SymetricCylinder : public Cylinder
{
public:
    SymetricCylinder(Renderer& renderer, Mapping& mapping, const MeshArraysConfiguration& configuration,
                     const Vector3DF& size, const Vector2DI& resolution);

    void UpdateTexels(int array, const Vector2DF& last, const Vector2DF& first) override;
};

} // namespace GPU
