#pragma once

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector3DF.h"
#include "GPUService/GPUTypes.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/MeshArraysConfiguration.h"

namespace GPU
{

// An ellipsoid of n columns and n rows; row 0 is the +z pole and column n meets column 0.
class Sphere : public GraphicalObject
{
public:
    Sphere(Renderer& renderer, Mapping& mapping, const MeshArraysConfiguration& configuration,
           const Vector3DF& size, unsigned long resolution);

    virtual void UpdateTexels(int array, const Vector2DF& last, const Vector2DF& first);
    void SetColor(const Color& color);
    void fillData();

protected:
    Vector3DF size_;
    unsigned long resolution_;
    MeshArraysConfiguration configuration_;
};

// The sphere whose texture runs from first to last over half a turn and back over the other half.
class SymetricSphere : public Sphere
{
public:
    SymetricSphere(Renderer& renderer, Mapping& mapping, const MeshArraysConfiguration& configuration,
                   const Vector3DF& size, unsigned long resolution);

    void UpdateTexels(int array, const Vector2DF& last, const Vector2DF& first) override;
};

// g(j) of the symmetric shapes over `count` columns: 2j / count up to (count + 1) / 2, then back.
float SymmetricShare(unsigned long j, unsigned long count);

} // namespace GPU
