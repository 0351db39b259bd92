#pragma once

#include <string>
#include <vector>

#include "GPUService/Renderer.h"

// A renderer without a GPU: every state change, clear, scene and present is written down as one
// line of text ("clear colour 1 0 0 1", "blend 0 4 5", "viewport 0 0 64 48", "begin scene",
// "present" …) so that a test can check what drawing code asked for, and in which order, without
// a context. Objects that need a real back-end (meshes, textures, programs) cannot be made on it.
class RecordingRenderer : public GPU::Renderer
{
public:
    explicit RecordingRenderer(const GPU::Vector2DI& size = GPU::Vector2DI(64, 48));

    const std::vector<std::string>& Calls() const { return calls_; }
    // How many recorded lines start with `prefix`.
    int Count(const std::string& prefix) const;
    void Clear() { calls_.clear(); }

    void ClearDepthBuffer(float depth) override;
    void ClearColorBuffer(const GPU::Color& color) override;
    GPU::Matrix4x4 GetModelviewProjectionMatrix4x4() override { return GPU::Matrix4x4(); }
    void SetRenderState(GPU::RenderStateType state, bool enable) override;
    void SetBlending(const GPU::Blending& blending) override;
    void SetBlending(const GPU::BlendingSeparate& blending) override;
    void SetRasterizationMode(GPU::RasterizationMode mode) override;
    void SetFaceVisibility(GPU::Face face) override;
    GPU::Vector2DF GetPixelOffset() override { return GPU::Vector2DF(0.0f, 0.0f); }
    GPU::Vector2DF GetPixelOffset(const GPU::Vector2DI&) override { return GPU::Vector2DF(0.0f, 0.0f); }

protected:
    int initSpecific() override { return Record("init"); }
    int BeginSceneSpecific() override { return Record("begin scene"); }
    int BeginSceneSpecific(GPU::RenderTarget2D&, GPU::TextureImpl&) override
    {
        return Record("begin scene target");
    }
    int EndSceneSpecific() override { return Record("end scene"); }
    int BeginFrameSpecific() override { return Record("begin frame"); }
    int EndFrameSpecific() override { return Record("end frame"); }
    int BindMappingSpecific(GPU::Mapping&, GPU::MappingImpl&) override { return Record("bind mapping"); }
    int UnbindMappingSpecific() override { return Record("unbind mapping"); }
    int BindShaderProgramSpecific() override { return Record("bind program"); }
    int UnbindShaderProgramSpecific() override { return Record("unbind program"); }
    int PresentSpecific() override { return Record("present"); }
    int SetViewportSpecific(const GPU::Vector2DI& origin, const GPU::Vector2DI& size) override;
    int FillCapabilitiesSpecific() override { return 0; }
    float getFrequencySpecific() override { return 60.0f; }

private:
    int Record(const std::string& line);

    std::vector<std::string> calls_;
};
