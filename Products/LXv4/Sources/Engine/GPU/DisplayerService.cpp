/*
 * Owns the set of displayers and passes the engine's pictures to those in use. Init reads the
 * video mapping mode and the renderer's fullscreen state, sets the output flags from them and
 * initialises the matching displayers; the Update methods then test those flags on each call. The
 * Notify and Activate methods only set atomic flags on the displayers. The window displayers are
 * optional and checked for null, while the other three are created in the constructor.
 */
#include "GPU/DisplayerService.h"

#include "Framework/Trace.h"
#include "GPUService/Renderer.h"
#include "Model/Preferences.h"
#include "System/DisplayProperties.h"

DisplayerService::DisplayerService()
    : T_SimpleList<PreviewDisplayer>(true), fullscreen(FullscreenDisplayer::Create()),
      virtualFullscreen(VirtualFullscreenDisplayer::Create()),
      mappingEdit(VirtualTessaplanarEditDisplayer::Create())
{
}

DisplayerService::~DisplayerService()
{
    // Closing needs each displayer's context; the engine has closed the service already when it ran.
    Empty(false);
}

int DisplayerService::displayOutputMode()
{
    return Preferences::Instance()->GetVideoMappingMode();
}

bool DisplayerService::engineIsFullscreen()
{
    // Without a renderer the answer is false, so Init must store the renderer before asking.
    const DisplayProperties* properties = renderer ? renderer->GetDisplayProperties() : nullptr;
    return properties && properties->IsInFullscreen();
}

bool DisplayerService::Init(GPU::Renderer& engineRenderer)
{
    renderer = &engineRenderer;
    const int mode = displayOutputMode();
    engineFullscreen_ = engineIsFullscreen();
    // Mode 1 excludes the fullscreen and virtual outputs and uses the mapping output instead. In
    // other modes the virtual output is tried even when the engine is not fullscreen.
    fullscreenOutput = engineFullscreen_ && mode != 1;
    virtualOutput = mode != 1;
    mappingEditOutput = false;
    bool ok = true;
    forEachPreview(
        [&](PreviewDisplayer& preview)
        {
            // The visitor cannot stop the walk, so after the first failure the remaining previews
            // are skipped here.
            if (!ok)
                return;
            ok = preview.Init(engineRenderer);
            if (ok)
                preview.Update(static_cast<GPU::Texture2D*>(nullptr), false);
        });
    if (!ok)
        return false;
    if (master)
    {
        if (!master->Init(engineRenderer))
            return false;
        master->Update(nullptr);
    }
    if (fullscreenOutput)
    {
        if (!fullscreen->Init(engineRenderer))
            return false;
        fullscreen->Update(nullptr);
    }
    // Unlike a failed preview, master or fullscreen displayer, a failure here does not fail Init.
    // The flag is cleared, and later updates of this output return 0.
    if (virtualOutput && !virtualFullscreen->Init(engineRenderer))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Info: DisplayerService: Failed to initalize Virtual Displayer (Texlink or Syphon)!");
        virtualOutput = false;
    }
    if (mode == 1)
    {
        // Handled the same way: the flag takes the result, and a failure is only logged.
        mappingEditOutput = mappingEdit->Init(engineRenderer);
        if (!mappingEditOutput)
            Trace::UserLog(
                __FILE_NAME__, __LINE__,
                L"Info: DisplayerService: Failed to initalize Tessaplanar Edit Displayer (Texlink or "
                L"Syphon)!");
    }
    // Comes last, so its result decides Init's own; the outputs set up above stay initialised when
    // it fails.
    if (sourcePreview)
    {
        bool previewOk = sourcePreview->Init(engineRenderer);
        if (previewOk)
            sourcePreview->Update(static_cast<GPU::Texture2D*>(nullptr), false);
        return previewOk;
    }
    return true;
}

void DisplayerService::Close()
{
    engineFullscreen_ = false;
    // Every existing displayer is closed, including those that the current mode never initialised,
    // so Close must cope with a displayer without a prior Init.
    forEachPreview([](PreviewDisplayer& preview) { preview.Close(); });
    if (sourcePreview)
        sourcePreview->Close();
    if (master)
        master->Close();
    if (fullscreen)
        fullscreen->Close();
    if (virtualFullscreen)
        virtualFullscreen->Close();
    if (mappingEdit)
        mappingEdit->Close();
    // Cleared after all displayers have closed; from here engineIsFullscreen answers false.
    renderer = nullptr;
}

void DisplayerService::SetMasterDisplayer(wxWindow* window)
{
    // Replaces and destroys any earlier master. The new one receives its renderer only when Init
    // runs.
    master.reset(MasterDisplayer::Create(window));
}

void DisplayerService::AddPreviewDisplayer(wxWindow* window)
{
    Insert(PreviewDisplayer::Create(window));
}

void DisplayerService::SetVisualPreviewDisplayer(wxWindow* window)
{
    sourcePreview.reset(VisualPreviewDisplayer::Create(window));
}

void DisplayerService::NotifyResize()
{
    // Only raises flags, leaving the actual work to the engine thread, which handles them in its
    // own updates.
    forEachPreview([](PreviewDisplayer& preview) { preview.resize = true; });
    if (master)
        master->resize = true;
    if (sourcePreview)
        sourcePreview->resize = true;
}

void DisplayerService::NotifyScrollPreview()
{
    // Scrolling reuses the resize flag, but for the layer previews alone; the master and source
    // previews are not disturbed.
    forEachPreview([](PreviewDisplayer& preview) { preview.resize = true; });
}

void DisplayerService::ActivatePreviews(bool active)
{
    forEachPreview([active](PreviewDisplayer& preview) { preview.active = active; });
}

void DisplayerService::ActivateMaster(bool active)
{
    if (master)
        master->active = active;
}

void DisplayerService::ActivateVisualPreview(bool active)
{
    if (sourcePreview)
        sourcePreview->active = active;
}

int DisplayerService::UpdateFullscreen(GPU::Texture2D* texture)
{
    return fullscreenOutput ? fullscreen->Update(texture) : 0;
}

bool DisplayerService::IsVirtualFullscreenAvailable()
{
    return virtualOutput && virtualFullscreen->IsAvailable();
}

int DisplayerService::UpdateVirtualFullscreen(GPU::Texture2D* texture)
{
    // This path supplies no render target, only the texture.
    return virtualOutput ? virtualFullscreen->Update(texture, nullptr) : 0;
}

int DisplayerService::UpdateVisualPreview(GPU::Texture2D* texture, bool alpha)
{
    return sourcePreview ? sourcePreview->Update(texture, alpha) : 0;
}

int DisplayerService::UpdateMappingEdit(RenderLayerListEngine& list, bool blank)
{
    if (!mappingEditOutput)
        return 0;
    // The resync precedes the update so that both work on the same zone list within one call.
    mappingEdit->ResyncServersWithRenderZoneList(list);
    return mappingEdit->Update(list, blank);
}
