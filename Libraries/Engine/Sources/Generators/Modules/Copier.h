/*
 * Declares the module that draws a texture on four free corners: the parameters persist across
 * starts, while the surface lives from Start to Stop.
 */
#pragma once

#include "Generators/GeneratorParameters.h"
#include "Generators/Modules/ModuleDrawing.h"

class GPUSurface;

// "Fade": a texture of the generator on a quadrilateral of four free corners, with a copy mode
// and an opacity.
class CopierProcessor : public GeneratorModuleProcessor
{
public:
    ~CopierProcessor() override;
    bool Start(double time) override;
    void Stop() override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;

    int32_t GetMode() const { return mode_; }
    GPUSurface* GetSurface() const { return surface_; }

private:
    void placeCorners();

    // Owned: made by Start, deleted by Stop, null in between.
    GPUSurface* surface_ = nullptr;
    // Not owned; Stop leaves it alone.
    GeneratorTexture* texture_ = nullptr;
    GeneratorValue factor_{1.0f};
    // With y up, A to D run anticlockwise from the top left; these defaults cover the whole
    // target.
    GeneratorVector2D a_{GPU::Vector2DF(-1.0f, 1.0f)};
    GeneratorVector2D b_{GPU::Vector2DF(-1.0f, -1.0f)};
    GeneratorVector2D c_{GPU::Vector2DF(1.0f, -1.0f)};
    GeneratorVector2D d_{GPU::Vector2DF(1.0f, 1.0f)};
    int32_t mode_ = GCM_Copy;
};

using Copier = GeneratorModuleKind<CopierProcessor>;
