#pragma once

#include <vector>

#include "Generators/GeneratorParameters.h"
#include "Generators/Modules/ModuleDrawing.h"

class GPUGrid;

// "Deformation": a texture through a grid whose vertices one of six presets displaces.
class DeformatorProcessor : public GeneratorModuleProcessor
{
public:
    enum Preset : int32_t
    {
        Expand = 0,
        QuickExpand = 1,
        Whirl = 2,
        LargeWhirl = 3,
        Rotate = 4,
        Random = 5
    };

    ~DeformatorProcessor() override;
    bool Start(double time) override;
    void Stop() override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;

    // One deformation step with the given bass and clock sine (what Process does each frame).
    void deform(float bass, float clockSine);
    GPUGrid* GetGrid() const { return grid_; }
    const std::vector<float>& GetRestPositions() const { return rest_; }
    bool IsDeformPending() const { return deformPending_; }

private:
    GPUGrid* grid_ = nullptr;
    GeneratorTexture* texture_ = nullptr;
    int32_t preset_ = Expand;
    GeneratorValue transparency_{1.0f};
    GeneratorVector2D resolution_{GPU::Vector2DF(20.0f, 15.0f)};
    std::vector<float> rest_;
    bool deformPending_ = false;
};

using Deformator = GeneratorModuleKind<DeformatorProcessor>;
