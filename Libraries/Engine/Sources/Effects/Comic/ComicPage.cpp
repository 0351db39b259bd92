/*
 * Keeps the panels of a comic page and its optional background picture. Start asks the layout for
 * its panels, starts each one and then prepares the background; the draw methods forward to the
 * panels by index. Stop deletes everything and empties the list, after which Start can build the
 * page again. Start itself does not clear earlier panels, so a second Start needs a Stop in
 * between.
 */
#include "Effects/Comic/ComicPage.h"

#include <memory>

#include "Effects/BuiltInEffect.h"
#include "Effects/Comic/ComicArea.h"
#include "Framework/Path.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/Mapping.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shapes/Quad.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"

ComicPage::~ComicPage()
{
    // The qualified name says outright that only this class's cleanup runs; the derived layout is
    // already destroyed here.
    ComicPage::Stop();
}

bool ComicPage::Start(GPU::Renderer& renderer)
{
    // Has to come first: initBackground and the draw methods read the renderer from this member.
    renderer_ = &renderer;
    if (!initAreas())
        return false;
    for (ComicArea* area : areas_)
        if (!area->Start(renderer))
            return false;
    return initBackground();
}

void ComicPage::Stop()
{
    for (ComicArea* area : areas_)
    {
        area->Stop();
        delete area;
    }
    areas_.clear();
    delete backgroundTexture_;
    backgroundTexture_ = nullptr;
    delete backgroundQuad_;
    backgroundQuad_ = nullptr;
    delete backgroundMapping_;
    backgroundMapping_ = nullptr;
}

void ComicPage::DrawBackground()
{
    // Without a picture there is no quad, and only the frames are drawn. The background goes first
    // so that it cannot cover them.
    if (backgroundQuad_)
        backgroundQuad_->Display();
    for (ComicArea* area : areas_)
        area->DrawBorders(*renderer_);
}

void ComicPage::DrawInactiveArea(int index, GPU::Texture2D* texture)
{
    // An index out of range is ignored. The check precedes the cast, which would turn a negative
    // index into a huge one.
    if (index >= 0 && index < GetAreaCount())
        areas_[static_cast<std::size_t>(index)]->DrawImage(*renderer_, texture);
}

void ComicPage::DrawActiveArea(int index, GPU::Texture2D* texture)
{
    // Draws just as for an inactive panel; the two are separate virtual methods so that a layout
    // can make the live panel look different.
    if (index >= 0 && index < GetAreaCount())
        areas_[static_cast<std::size_t>(index)]->DrawImage(*renderer_, texture);
}

bool ComicPage::initBackground()
{
    // A null path ends in the failure branch below, so a layout without a picture has to override
    // initBackground, as BlackComicPage2 does.
    const wchar_t* picture = getBackgroundPicturePath();
    const Path path(picture ? picture : L"", true);
    GPU::BitmapTexture2D* texture = nullptr;
    if (picture && VisualSourceService::Exists())
    {
        std::unique_ptr<VisualSource> source(
            VisualSourceService::Instance()->GetSource(path, nullptr, false));
        if (source)
        {
            if (source->Start(false))
            {
                double now = TimeService::Instance()->GetTime();
                source->Trigger(now, nullptr);
                // The texture is made while the source is still running, because the source is
                // stopped and closed right afterwards.
                if (ZelBitmap* bitmap = source->GetBitmap())
                    texture = GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, GPU::TCF_RGBA32, 0);
                source->Stop();
            }
            // Close runs even if the source did not start, whereas Stop runs only after a
            // successful Start.
            source->Close();
        }
    }
    if (!texture)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error initializing ComicPage, could not load picture %ls",
                       path.GetPath());
        return false;
    }
    backgroundTexture_ = texture;
    backgroundMapping_ = GPU::Mapping::Create(*renderer_, 1);
    backgroundMapping_->SetSamplerTexture(0, *texture);
    backgroundMapping_->SetColorCombination(0, Combiners::TextureColour());
    backgroundMapping_->SetAlphaCombination(0, Combiners::TextureAlpha());
    backgroundQuad_ = new GPU::Quad(*renderer_, *backgroundMapping_,
                                    GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                                    GPU::Vector2DI(1, 1), GPU::Vector2DF(2.0f, 2.0f));
    return true;
}

void ComicPage::addArea(float x, float y, float w, float h, float border)
{
    // Uses the default texture range, so the whole picture is squeezed or stretched into the
    // panel.
    areas_.push_back(new ComicArea(GPU::Vector2DF(x, y), GPU::Vector2DF(w, h), border));
}

void ComicPage::addAreaRespectingAspectRatio(float x, float y, float w, float h, float border)
{
    // Only the longer side of the panel keeps the full picture. A panel of 0.525 x 0.422 gives s.y
    // = 0.804, so it shows the full width and v from 0.098 to 0.902; one of 0.248 x 0.422 gives
    // s.x = 0.588 and u from 0.206 to 0.794. Equal sides show everything. The sides are fractions
    // of the page, so this assumes a picture with the page's proportions.
    GPU::Vector2DF s(1.0f, 1.0f);
    if (w > h)
        s.y = h / w;
    if (h > w)
        s.x = w / h;
    areas_.push_back(new ComicArea(GPU::Vector2DF(x, y), GPU::Vector2DF(w, h), border,
                                   GPU::Vector2DF(0.5f - 0.5f * s.x, 0.5f - 0.5f * s.y),
                                   GPU::Vector2DF(0.5f + 0.5f * s.x, 0.5f + 0.5f * s.y)));
}
