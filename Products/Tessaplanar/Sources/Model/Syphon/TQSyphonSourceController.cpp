#include "Model/Syphon/TQSyphonSourceController.h"

#include "FrameSharing/ZelSyphon.h"
#include "LibBase/System/Debug/TQLog.h"
#include "Model/Syphon/TQSyphonServerDirectory.h"
#include "Model/TQText.h"
#include "VivAvev/Shaders/ShaderProgramPool.h"
#include "VivAvev/VivAvevRenderer.h"

namespace TQ
{

namespace
{
constexpr uint32_t kTextureRectangle = 0x84F5; // GL_TEXTURE_RECTANGLE

void log(const wchar_t* text)
{
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", text);
}
} // namespace

TQSyphonSourceController::TQSyphonSourceController(TQSyphonSource& source)
    : TQSourceController(ESOURCE_TYPE_SYPHON, source)
{
}

TQSyphonSourceController::~TQSyphonSourceController()
{
    TQSyphonSourceController::Destroy();
}

void TQSyphonSourceController::recordState(int32_t state, int32_t error)
{
    if (auto* source = dynamic_cast<TQSyphonSource*>(source_))
        source->RecordState(state, error);
}

int TQSyphonSourceController::Init(SSourceControllerParams& params)
{
    renderer_ = params.renderer;
    miniRenderer_ = params.miniRenderer;
    if (!renderer_ || renderer_->GetAPI() != TQ::GPU::SZELGPUAPI_OPENGL ||
        !dynamic_cast<TQ::GPU::OGLRenderer*>(renderer_.get()))
    {
        log(L"Syphon Controller: Invalid Renderer Type");
        recordState(ESyphonState_NotConnected, ESyphonError_None);
        return -10;
    }
    auto* source = dynamic_cast<TQSyphonSource*>(source_);
    if (!source)
    {
        log(L"Syphon Controller: Error: Invalid Source");
        recordState(ESyphonState_NotConnected, ESyphonError_Failure);
        return -10;
    }
    quad_.Create(renderer_);
    desc_ = source->GetDesc();
    std::unique_ptr<TQSyphonServerDirectory> directory = TQSyphonServerDirectory::Create();
    if (!directory)
    {
        log(L"Syphon Controller: Error: Failed to create syphon directory");
        recordState(ESyphonState_NotConnected, ESyphonError_Failure);
        return -10;
    }
    // Looked up again by server and application name: the server found by the scan may be gone.
    // Of those, only the very object the scan found is taken: another program may publish a
    // server of the same names (a second Morvane), and the oldest of them was taken.
    std::vector<TQSyphonServerInfo> servers = directory->ServersMatching(&desc_.serverName, &desc_.appName);
    std::erase_if(servers, [&](const TQSyphonServerInfo& s) { return s.objectName != desc_.objectName; });
    if (servers.empty())
    {
        TQLog::UserLog(
            __FILE__, __LINE__,
            L"Syphon Controller: Error: Could not found the server you are searching for (%ls %ls)",
            TQText::DecodeUtf8(desc_.serverName).c_str(), TQText::DecodeUtf8(desc_.appName).c_str());
        recordState(ESyphonState_NotConnected, ESyphonError_Failure);
        return -10;
    }
    // Frames as Syphon gives them: the picture's bottom row first, which the copy below expects.
    client_ = CreateSyphonClientForObject(servers.front().objectName, true);
    if (!client_)
    {
        log(L"Syphon Controller:  Error could not connect");
        recordState(ESyphonState_Failed, ESyphonError_Failure);
        return -3;
    }
    recordState(ESyphonState_Connected, ESyphonError_None);
    return 0;
}

TQ::GPU::Texture2D* TQSyphonSourceController::GetTexture()
{
    if (!client_)
        return nullptr;
    if (!renderer_)
    {
        log(L"Syphon Controller: Invalid Renderer Type (2)");
        return nullptr;
    }
    if (!ZelSyphonHasNewFrame(client_))
        return renderTarget_;
    TQ::GPU::ReleaseReference(shell_);
    ZelSyphonImage image;
    if (!GetSyphonImage(client_, nullptr, image) || image.width <= 0 || image.height <= 0)
    {
        TQ::GPU::ReleaseReference(renderTarget_);
        return nullptr;
    }
    // While an output shows the picture smaller than it is (it says so on the texture each frame
    // it draws it), each frame comes with the mip levels that output reads, made again after the
    // copy: read through them it is smooth where level 0 alone would flicker. Once no output asks
    // any more, the frames come without them again.
    const float wantedScale = renderTarget_ ? renderTarget_->MipScaleWanted() : 0.0f;
    const bool levels = renderTarget_ && renderTarget_->MipLevelsWanted();
    if (!renderTarget_ || renderTarget_->GetDescriptor().Width != uint32_t(image.width) ||
        renderTarget_->GetDescriptor().Height != uint32_t(image.height) ||
        levels != (renderTarget_->GetDescriptor().MipMapped != 0))
    {
        TQ::GPU::ReleaseReference(renderTarget_);
        TQ::GPU::ZEL_GPU_DESC_TEXTURE d;
        d.Width = uint32_t(image.width);
        d.Height = uint32_t(image.height);
        d.Format = TQ::GPU::ZEL_GPU_FORMAT_RGBA8;
        d.MipMapped = levels ? 1 : 0;
        if (renderer_->CreateRenderTarget(d, &renderTarget_) < 0 || !renderTarget_)
        {
            renderTarget_ = nullptr;
            log(L"Texture Monitor: Failed to allocate a render-target!");
            return nullptr;
        }
        quad_.UpdateTextureSize(::GPU::Vector2DI(image.width, image.height));
    }
    frameDesc_.Width = uint32_t(image.width);
    frameDesc_.Height = uint32_t(image.height);
    frameDesc_.Format = TQ::GPU::ZEL_GPU_FORMAT_RGBA8;
    auto* ogl = static_cast<TQ::GPU::OGLRenderer*>(renderer_.get());
    TQ::GPU::ZEL_GPU_DESC_TEXTURE shellDesc = frameDesc_;
    if (ogl->CreateOGLTexture2DShell(shellDesc, image.textureName, kTextureRectangle, &shell_) < 0)
    {
        shell_ = nullptr;
        return renderTarget_;
    }

    TQ::GPU::RenderTarget2D* target = renderTarget_;
    renderer_->SetRenderTarget(1, &target, nullptr);
    renderer_->Clear(TQ::GPU::CLEAR_COLOR | TQ::GPU::CLEAR_DEPTH, TQ::GPU::Vector4DF(0, 0, 0, 1), 1.0f);
    renderer_->SetViewport({0, 0, image.width, image.height});
    TQ::GPU::ShaderProgram* program =
        miniRenderer_ && miniRenderer_->shaderPool
            ? miniRenderer_->shaderPool->GetProgram(VivAvev::ShaderProgramPool::Slot_IdeTexturedRect)
            : nullptr;
    if (program)
    {
        renderer_->SetShaderProgram(program);
        if (TQ::GPU::ShaderParameter* size = program->GetParameter("TEXSIZE", false))
            if (TQ::GPU::ShaderFloat2* f = size->AsFloat2())
                f->SetFloat2(::GPU::Vector2DF(float(image.width), float(image.height)));
        renderer_->ApplyShaderParameters();
        renderer_->SetResource(0u, shell_);
        quad_.Render(renderer_);
    }
    renderer_->UnBindRenderTargets();
    if (levels)
        renderTarget_->GenerateMipLevels(TQ::GPU::Texture::LastMipLevelFor(wantedScale));
    renderTarget_->ClearMipLevelsWanted();
    return renderTarget_;
}

void TQSyphonSourceController::Destroy()
{
    if (client_)
    {
        DeleteSyphonInputClient(client_);
        client_ = nullptr;
    }
    quad_.Destroy();
    TQ::GPU::ReleaseReference(shell_);
    TQ::GPU::ReleaseReference(renderTarget_);
    renderer_.reset();
    TQSourceController::Destroy();
}

} // namespace TQ
