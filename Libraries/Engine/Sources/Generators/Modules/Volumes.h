#pragma once

#include "Generators/GeneratorParameters.h"
#include "Generators/Modules/ModuleDrawing.h"

namespace GPU
{
class GraphicalObject;
class Mapping;
} // namespace GPU

// "Volume": one textured solid through a camera, drawn with a copy mode.
class VolumeProcessor : public GeneratorModuleProcessor
{
public:
    ~VolumeProcessor() override;
    bool Start(double time) override;
    void Stop() override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;
    int32_t GetShape() const { return shape_; }
    int32_t GetFaceVisibility() const { return face_; }
    int32_t GetMode() const { return mode_; }

private:
    GPU::GraphicalObject* solid_ = nullptr;
    GPU::Mapping* mapping_ = nullptr;
    GeneratorTexture* texture_ = nullptr;
    int32_t shape_ = VS_Sphere;
    GeneratorValue size_{1.0f};
    GeneratorValue fov_{90.0f};
    GeneratorCamera* camera_ = nullptr;
    int32_t face_ = 2;
    int32_t mode_ = GCM_Copy;
};

// "DistortedShape": a sphere or cube whose vertices scatter at random on beats and on sharp rises
// of the bass, with a field of view narrowing on beats.
class DistortedShapeProcessor : public GeneratorModuleProcessor
{
public:
    ~DistortedShapeProcessor() override;
    bool Start(double time) override;
    void Stop() override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;
    void UpdateShape();
    GPU::GraphicalObject* GetSolid() const { return solid_; }
    float GetSize() const { return size_.Get(); }
    // The field of view of the last frame.
    float GetLastFov() const { return lastFov_; }

private:
    GPU::GraphicalObject* solid_ = nullptr;
    GPU::Mapping* mapping_ = nullptr;
    GeneratorTexture* texture_ = nullptr;
    int32_t shape_ = 0; // 0 "random_spherical", 1 "random_cube"
    GeneratorValue size_{1.0f};
    GeneratorValue fov_{90.0f};
    GeneratorCamera* camera_ = nullptr;
    int32_t face_ = 2;
    bool firstFrame_ = true;
    float bassLevel_ = 0.0f;
    float lastFov_ = 0.0f;
};

using Volume = GeneratorModuleKind<VolumeProcessor>;
using DistortedShape = GeneratorModuleKind<DistortedShapeProcessor>;
