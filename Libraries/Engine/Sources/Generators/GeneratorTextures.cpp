/*
 * Gives generator passes the textures they read and draw into: still pictures, targets kept for a
 * whole run, and targets borrowed from a pool for one frame. LoadRessources reads the description,
 * OnGraphInit supplies the renderer, and Start and Stop create and free the GPU objects that a
 * picture or private target owns. A pooled target gets its texture in PreProcess and gives it up
 * in PostProcess. In both classes texture_ is only a second pointer to the current GPU object and
 * must be cleared or replaced together with it.
 */
#include "Generators/GeneratorTextures.h"

#include <cwchar>
#include <tinyxml.h>

#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "GPU/Common/Vector2DI.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/RenderTargetProperties.h"
#include "GPUService/Renderer.h"
#include "GPU/RenderTargetPool.h"
#include "Generators/GeneratorModule.h"
#include "Graph/Base/GraphInitParams.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"

namespace
{
const wchar_t* const kMainRenderTarget = L"mainRenderTarget";
}

bool GeneratorTexture::OnGraphInit(GraphInitParams& params)
{
    renderer_ = params.renderer;
    return true;
}

GeneratorPicture2D::~GeneratorPicture2D()
{
    delete picture_;
    // The source is closed before it is deleted, here and in OnGraphClose.
    if (source_)
        source_->Close();
    delete source_;
}

bool GeneratorPicture2D::LoadRessources(TiXmlElement& element)
{
    std::wstring name, file;
    if (!GeneratorAttribute(element, "name", name))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"GENERATORS : no \"name\" attribute found");
        return false;
    }
    textureName_ = name;
    if (!GeneratorAttribute(element, "file", file))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"GENERATORS : no \"file\" attribute found");
        return false;
    }
    // The file attribute is taken relative to the "gen:" prefix.
    path_ = Path((L"gen:" + file).c_str(), true);
    return true;
}

bool GeneratorPicture2D::OnGraphInit(GraphInitParams& params)
{
    renderer_ = params.renderer;
    // A source that is still open from an earlier call is kept and only triggered again.
    if (!source_)
        source_ = VisualSourceService::Instance()->GetSource(path_, nullptr, true);
    if (!source_)
        return false;
    double now = TimeService::Instance()->GetTime();
    source_->Trigger(now, nullptr);
    return true;
}

void GeneratorPicture2D::OnGraphClose()
{
    renderer_ = nullptr;
    if (source_)
    {
        source_->Close();
        delete source_;
        source_ = nullptr;
    }
}

bool GeneratorPicture2D::Start()
{
    if (!source_ || !renderer_)
        return false;
    // The bitmap comes from the source, so OnGraphInit must have succeeded before; without a
    // bitmap an earlier texture stays in place.
    ZelBitmap* bitmap = source_->GetBitmap();
    if (!bitmap)
        return false;
    // Freeing the old texture first lets Start be called again without a Stop. If the creation
    // fails, picture_ and texture_ are both null.
    delete picture_;
    picture_ = GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, 0);
    texture_ = picture_;
    if (picture_)
        size_ = picture_->GetSize();
    return picture_ != nullptr;
}

void GeneratorPicture2D::Stop()
{
    delete picture_;
    picture_ = nullptr;
    texture_ = nullptr;
}

GeneratorRenderTarget::GeneratorRenderTarget() : GPU::TextureAllocator(L"GeneratorRenderTarget")
{
    // While relative_ is true these are percentages, not pixels, and GetSize returns them as such.
    size_ = GPU::Vector2DI(100, 100);
}

GeneratorRenderTarget::GeneratorRenderTarget(const std::wstring& name) : GeneratorRenderTarget()
{
    textureName_ = name;
}

GeneratorRenderTarget::~GeneratorRenderTarget()
{
    delete own_;
}

bool GeneratorRenderTarget::LoadRessources(TiXmlElement& element)
{
    std::wstring name, size = L"100%,100%", privacy;
    if (!GeneratorAttribute(element, "name", name))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"GENERATORS : no \"name\" attribute found");
        return false;
    }
    textureName_ = name;
    // The result can be ignored: without the attribute, size keeps its preset of 100 percent each
    // way.
    GeneratorAttribute(element, "size", size);
    int w = 0, h = 0;
    // For "512,256" this format stops after 512, where it expects a percent sign, and the plain
    // pixel format is tried next.
    if (std::swscanf(size.c_str(), L"%d%%,%d%%", &w, &h) == 2)
        relative_ = true;
    else if (std::swscanf(size.c_str(), L"%d,%d", &w, &h) == 2)
        relative_ = false;
    else
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"GENERATORS : size expression isn't correct");
        return false;
    }
    size_ = GPU::Vector2DI(w, h);
    private_ = false;
    if (GeneratorAttribute(element, "private", privacy))
    {
        if (privacy == L"true")
            private_ = true;
        else if (privacy != L"false")
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"GENERATORS : private expression isn't correct");
            return false;
        }
    }
    // Only a full-size target can be one of the pool's.
    if (!relative_ || size_.x != 100 || size_.y != 100)
        private_ = true;
    return true;
}

bool GeneratorRenderTarget::Start()
{
    // A pooled target has nothing to create yet; PreProcess fetches it for each frame.
    if (!private_)
        return true;
    if (!renderer_)
        return false;
    int w = size_.x, h = size_.y;
    if (relative_)
    {
        // Multiplying before dividing keeps the precision in whole numbers: a width of 1280 at 33
        // percent gives 42240 / 100 = 422.
        w = renderer_->GetSize().x * size_.x / 100;
        h = renderer_->GetSize().y * size_.y / 100;
    }
    GPULevelService* levels = GPULevelService::Instance();
    // Before the machine's GPU was measured there is no texture limit to apply.
    if (levels->GetLevel() >= 0)
    {
        // Negative sizes become 0 first, as the conversion to unsigned would turn them into huge
        // ones.
        w = static_cast<int>(levels->GetBestResolution(static_cast<unsigned long>(w > 0 ? w : 0)));
        h = static_cast<int>(levels->GetBestResolution(static_cast<unsigned long>(h > 0 ? h : 0)));
    }
    // A registered sizer has the last word on the size, after the GPU level's choice.
    if (VisualSizer* sizer = VisualSourceService::Instance()->GetSizer(VST_GeneratorTexture))
        sizer->Size(w, h);
    delete own_;
    own_ =
        GPU::RenderTarget2D::Create(*renderer_, GPU::Vector2DI(w, h), GPU::TCF_RGBA32, L"Generator texture");
    // An object with a non-zero status is no use as a target, so it is deleted and Start fails
    // with own_ null.
    if (!own_ || own_->GetStatus() != 0)
    {
        delete own_;
        own_ = nullptr;
        return false;
    }
    if (renderer_->BeginScene(*own_) == 0)
    {
        // Opaque black and the farthest depth give a pass that reads the target before anything
        // was drawn a defined picture.
        renderer_->ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 1.0f));
        renderer_->ClearDepthBuffer(1.0f);
    }
    renderer_->EndScene();
    texture_ = own_;
    return true;
}

void GeneratorRenderTarget::Stop()
{
    delete own_;
    own_ = nullptr;
    pooled_.reset();
    texture_ = nullptr;
}

void GeneratorRenderTarget::PreProcess(const RenderTargetProperties* properties)
{
    if (private_ || textureName_ == kMainRenderTarget)
        return;
    // The earlier reference is dropped before a new target is requested, so this object holds at
    // most one. texture_ is cleared with it, as it may point to a released target.
    pooled_.reset();
    texture_ = nullptr;
    const RenderTargetProperties request =
        properties ? *properties : RenderTargetPool::Instance()->GetDefaultProperties();
    pooled_ = RenderTargetPool::Instance()->Allocate(request);
    // If the pool has none to give, texture_ is null here and GetRenderTarget returns null for
    // this frame.
    texture_ = pooled_.get();
}

void GeneratorRenderTarget::PostProcess()
{
    // A private target keeps its content for the next frame.
    if (private_)
        return;
    pooled_.reset();
    texture_ = nullptr;
}

GPU::RenderTarget2D* GeneratorRenderTarget::GetRenderTarget() const
{
    return private_ ? own_ : pooled_.get();
}
