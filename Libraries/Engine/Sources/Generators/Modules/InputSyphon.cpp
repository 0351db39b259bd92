/*
 * Draws shared frames from a Syphon input slot over the whole target, or a fallback texture while
 * there are none. Start only builds the quad and its mapping; the client is made by Process, which
 * wraps the incoming texture name in a texture object and keeps that wrapper for as long as name
 * and size stay the same. Stop releases all of it, so a restart begins with a new client.
 */
#include "Generators/Modules/InputSyphon.h"

#include "FrameSharing/ZelSyphon.h"
#include "GPUService/Mapping.h"
#include "GPUService/Renderer.h"
#include "GPUService/Texture.h"
#include "GPUService/Shapes/Quad.h"
#include "GPUService/Texture2DOGL.h"
#include "GPUService/TransformationMatrix.h"
#include "Generators/GeneratorTextures.h"

InputSyphonProcessor::~InputSyphonProcessor()
{
    Stop();
}

bool InputSyphonProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    if (name != L"texture")
        return false;
    // Cleared first, so a failed lookup cannot leave the previous texture in use.
    fallback_ = nullptr;
    return findTextureByName(value, fallback_);
}

int InputSyphonProcessor::getInputNum()
{
    std::wstring name;
    if (!getRenderTargetName(name, L"rt") || name.empty())
        return 0;
    // Only the last character counts: a name ending in "3" gives 3. The digit is not checked, and
    // no name at all gives 0.
    return static_cast<int>(name.back()) - static_cast<int>(L'0');
}

bool InputSyphonProcessor::Start(double)
{
    if (!fallback_ || !renderer_)
        return false;
    Stop();
    ModuleDrawing::MakeTexturedQuad(*renderer_, mapping_, quad_);
    return true;
}

void InputSyphonProcessor::Stop()
{
    // The quad was built on the mapping, so it goes first.
    delete quad_;
    quad_ = nullptr;
    delete mapping_;
    mapping_ = nullptr;
    delete received_;
    received_ = nullptr;
    // Forgets the last image, so that the next start compares against nothing stale.
    receivedName_ = 0;
    receivedWidth_ = receivedHeight_ = 0;
    if (client_)
        DeleteSyphonInputClient(client_);
    client_ = nullptr;
}

void InputSyphonProcessor::Process(double, GPU::RenderTarget2D*, const RenderTargetProperties&)
{
    if (!quad_ || !mapping_ || !renderer_)
        return;
    // While creation returns null, each frame tries again and the fallback is drawn.
    if (!client_)
        client_ = CreateSyphonInputClient(getInputNum());
    ZelSyphonImage image;
    // An image with a zero name or size counts as no new frame; the last received texture then
    // stays on screen.
    if (client_ && GetSyphonImage(client_, nullptr, image) && image.textureName != 0 && image.width != 0 &&
        image.height != 0)
    {
        // A sender that keeps its texture only changes the contents, so the wrapper is reused; a
        // new name or a resize needs a new one.
        const bool same = received_ && image.textureName == receivedName_ && image.width == receivedWidth_ &&
                          image.height == receivedHeight_;
        if (!same)
        {
            delete received_;
            // The shared frames arrive with their top row first, as pictures are read here.
            received_ = GPU::Texture2DOGL::Create(*renderer_, image.textureName,
                                                  GPU::Vector2DI(image.width, image.height), GPU::TCF_RGBA32,
                                                  0, L"Texture2DOGL");
            if (received_ && received_->GetStatus() == 0)
            {
                receivedName_ = image.textureName;
                receivedWidth_ = image.width;
                receivedHeight_ = image.height;
            }
            else
            {
                // Dropping the failed wrapper brings the fallback back for this frame and makes
                // the next image try again, since a null wrapper never counts as the same.
                delete received_;
                received_ = nullptr;
            }
        }
    }
    if (received_)
        mapping_->SetSamplerTexture(0, *received_);
    else
        ModuleDrawing::BindTexture(*mapping_, fallback_);
    renderer_->SetRenderState(GPU::RST_DepthTest, false);
    renderer_->SetFaceVisibility(GPU::F_Both);
    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
    ModuleDrawing::DrawFullFrame(*renderer_, *quad_);
}
