#pragma once

#include <cstdint>

#include "Generators/Modules/ModuleDrawing.h"

struct ZelSyphonInputClient;
namespace GPU
{
class Quad;
class Mapping;
class Texture2DOGL;
} // namespace GPU

// Draws the newest frame another program shares on one of the four input slots over the whole
// target, blended over it; its "texture" until a frame arrives. The slot comes from the generator's
// render targets (the first one named with "rt", by its last digit). The client is made on the
// first frame after a start and released by the stop.
class InputSyphonProcessor : public GeneratorModuleProcessor
{
public:
    ~InputSyphonProcessor() override;
    bool Start(double time) override;
    void Stop() override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;
    int getInputNum();

    bool HasClient() const { return client_ != nullptr; }
    const GPU::Texture2DOGL* GetReceivedTexture() const { return received_; }

private:
    GPU::Quad* quad_ = nullptr;
    GPU::Mapping* mapping_ = nullptr;
    GeneratorTexture* fallback_ = nullptr;
    GPU::Texture2DOGL* received_ = nullptr;
    uint32_t receivedName_ = 0;
    int32_t receivedWidth_ = 0, receivedHeight_ = 0;
    ZelSyphonInputClient* client_ = nullptr;
};

class InputSyphon : public GeneratorModule
{
public:
    using GeneratorModule::GeneratorModule;
    GeneratorModuleProcessor* CreateProcessor() override { return new InputSyphonProcessor(); }
};
