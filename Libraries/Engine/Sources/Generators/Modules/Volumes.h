#pragma once

#include "Generators/GeneratorParameters.h"
#include "Generators/Modules/ModuleDrawing.h"

namespace GPU
{
class GraphicalObject;
class Mapping;
} // namespace GPU

// What the solid modules share: a textured solid seen through a camera, with its size, field of
// view and visible faces, made at the start and freed at the stop.
class TexturedSolidProcessor : public GeneratorModuleProcessor
{
public:
    ~TexturedSolidProcessor() override;
    void Stop() override;
    GPU::GraphicalObject* GetSolid() const { return solid_; }
    float GetSize() const { return size_.Get(); }
    int32_t GetFaceVisibility() const { return face_; }

protected:
    // Reads "texture", "camera", "size", "fov" and "face_visibility": true when name is one of
    // them, with ok set to whether its value was taken.
    bool loadSolidParameter(const std::wstring& name, const std::wstring& value, bool& ok);
    // Makes the mapping and the solid (MakeSolid's shape and resolutions, with normals); false
    // without a camera, a texture or a renderer.
    bool startSolid(int32_t shape, int resolution, const GPU::Vector2DI& roundResolution,
                    int donutResolution);
    // The start of each frame: the texture bound, the depth buffer cleared and tested, the faces.
    void beginSolidFrame();

    GPU::GraphicalObject* solid_ = nullptr;
    GPU::Mapping* mapping_ = nullptr;
    GeneratorTexture* texture_ = nullptr;
    GeneratorValue size_{1.0f};
    GeneratorValue fov_{90.0f};
    GeneratorCamera* camera_ = nullptr;
    int32_t face_ = 2;
};

// "Volume": one textured solid through a camera, drawn with a copy mode.
class VolumeProcessor : public TexturedSolidProcessor
{
public:
    bool Start(double time) override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;
    int32_t GetShape() const { return shape_; }
    int32_t GetMode() const { return mode_; }

private:
    int32_t shape_ = VS_Sphere;
    int32_t mode_ = GCM_Copy;
};

// "DistortedShape": a sphere or cube whose vertices scatter at random on beats and on sharp rises
// of the bass, with a field of view narrowing on beats.
class DistortedShapeProcessor : public TexturedSolidProcessor
{
public:
    bool Start(double time) override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;
    void UpdateShape();
    // The field of view of the last frame.
    float GetLastFov() const { return lastFov_; }

private:
    int32_t shape_ = 0; // 0 "random_spherical", 1 "random_cube"
    bool firstFrame_ = true;
    float bassLevel_ = 0.0f;
    float lastFov_ = 0.0f;
};

using Volume = GeneratorModuleKind<VolumeProcessor>;
using DistortedShape = GeneratorModuleKind<DistortedShapeProcessor>;
