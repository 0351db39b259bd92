#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Effects/ShaderFXLoader/FXVariable.h"
#include "GPUService/RenderTargetProperties.h"

class FXCore;
class FXPass;
namespace GPU
{
class GraphicalObject;
class Mapping;
class RenderTarget2D;
class Renderer;
class Texture;
} // namespace GPU

// Runs one description on the engine thread, on a private copy of it: every frame it brings the
// user variables and the built-ins up to date, draws the passes into the description's render
// targets and, when asked, the "output" passes into the caller's open scene.
// Frame protocol: FXStart once; then per frame FXBeforeFrame, FXProcessFrame, PrepareTargets,
// process_render_to_texture_passes, the caller's scene with shader_render_code for each output
// pass that runs (RunsPass), ReleaseTargets, FXAfterFrame; RenderPasses does the middle steps.
class FXProcessor
{
public:
    FXProcessor(GPU::Renderer& renderer, const FXCore& description);
    ~FXProcessor();
    FXProcessor(const FXProcessor&) = delete;
    FXProcessor& operator=(const FXProcessor&) = delete;

    // False when a texture, mapping or shape could not be made: such a processor never draws, so
    // its caller passes its input through.
    bool IsUsable() const { return usable_; }

    bool FXStart(double time);
    bool FXStop() { return true; }
    void FXBeforeFrame(double time) { currentTime_ = time; }
    bool FXProcessFrame(int count, const float* values);
    void FXAfterFrame() { ++frameCount_; }

    // The description's render targets around one frame's passes.
    void PrepareTargets(const RenderTargetProperties& properties);
    void ReleaseTargets();
    void process_render_to_texture_passes(GPU::Texture* a, GPU::Texture* b);
    // Draws one pass into the scene open on the renderer.
    void shader_render_code(int pass, GPU::Texture* a, GPU::Texture* b);
    // One frame's drawing between PrepareTargets and ReleaseTargets: the render-to-texture passes
    // on `a` and `b`, then, in one scene on `target`, every output pass that runs, on `a` and
    // `outputB`. An exception is logged with a crash report and ends the frame's drawing (one in an
    // output pass ends only the passes after it); a scene left open is ended. True when the scene
    // began.
    bool RenderPasses(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture* a, GPU::Texture* b,
                      GPU::Texture* outputB);
    // An output pass whose condition, if any, holds.
    bool RunsPass(int pass) const;
    bool IsOutputPass(int pass) const;
    int GetPassCount() const;

    FXCore& GetDescription() { return *description_; }
    FXVariableList& GetBuiltins() { return builtins_; }
    FXVariable* GetBuiltin(const char* name) { return builtins_.get_fx_variable(std::string(name)); }
    uint32_t GetFrameCount() const { return frameCount_; }
    GPU::Mapping* GetMapping(int pass) const;

private:
    void update_mapping_for_pass(int pass, GPU::Texture* a, GPU::Texture* b);
    void SetUniforms(int pass);
    void Feed(const char* name, float value);

    std::unique_ptr<FXCore> description_;
    std::vector<std::unique_ptr<GPU::Mapping>> mappings_;
    std::vector<std::unique_ptr<GPU::GraphicalObject>> objects_;
    FXVariableList builtins_;
    double startTime_ = 0.0;
    double currentTime_ = 0.0;
    uint32_t frameCount_ = 0;
    GPU::Renderer& renderer_;
    bool usable_ = false;
};
