#pragma once

// The places where the engine shows a picture: the master preview, the layer previews, the
// source preview, the fullscreen output, the program output published to other applications and
// the render zones published to the mapping program. Each `Create` gives the OpenGL displayer.
// The UI thread registers windows and flips the flags; the engine thread initialises, updates and
// closes (the flags are single bytes read once per update: a missed change shows a frame later).

#include <atomic>
#include <string>

#include "GPU/Common/Vector2DI.h"

class wxWindow;
class BitmapPin;
class RenderLayerListEngine;
namespace LXv4
{
class Layer;
}
namespace GPU
{
class Renderer;
class Texture2D;
class RenderTarget2D;
} // namespace GPU

class Displayer
{
public:
    Displayer() = default;
    virtual ~Displayer() = default;
    Displayer(const Displayer&) = delete;
    Displayer& operator=(const Displayer&) = delete;

    // Remembers the engine's renderer.
    virtual bool Init(GPU::Renderer& engineRenderer)
    {
        renderer = &engineRenderer;
        return true;
    }
    virtual void Close() {}
    const wchar_t* GetName() const { return L"Displayer"; }

    GPU::Renderer* renderer = nullptr; // engine thread
    GPU::Vector2DI size;
};

class MasterDisplayer : public Displayer
{
public:
    static MasterDisplayer* Create(wxWindow* window);
    virtual int Update(GPU::Texture2D* texture) = 0;

    wxWindow* window = nullptr;
    std::atomic<bool> resize{false}; // UI thread sets, engine thread clears
    std::atomic<bool> active{true};
};

class PreviewDisplayer : public Displayer
{
public:
    static PreviewDisplayer* Create(wxWindow* window);
    virtual int Update(BitmapPin& pin, bool alpha) = 0;
    virtual int Update(GPU::Texture2D* texture, bool alpha) = 0;

    wxWindow* window = nullptr;
    const LXv4::Layer* layer = nullptr; // the layer previewed, set by the engine loop each frame
    std::atomic<bool> resize{false};
    std::atomic<bool> active{false};
    bool blankShown = false;
};

class FullscreenDisplayer : public Displayer
{
public:
    static FullscreenDisplayer* Create();
    virtual int Update(GPU::Texture2D* texture) = 0;
};

class VirtualFullscreenDisplayer : public Displayer
{
public:
    static VirtualFullscreenDisplayer* Create();
    virtual bool IsAvailable() = 0;
    virtual int Update(GPU::Texture2D* texture, GPU::RenderTarget2D* target) = 0;
};

class VisualPreviewDisplayer : public Displayer
{
public:
    static VisualPreviewDisplayer* Create(wxWindow* window);
    virtual int Update(BitmapPin& pin, bool alpha) = 0;
    virtual int Update(GPU::Texture2D* texture, bool alpha) = 0;

    wxWindow* window = nullptr;
    std::atomic<bool> resize{false};
    std::atomic<bool> active{true};
};

class VirtualTessaplanarEditDisplayer : public Displayer
{
public:
    static VirtualTessaplanarEditDisplayer* Create();
    virtual bool IsAvailable() = 0;
    virtual int Update(RenderLayerListEngine& list, const bool& blank) = 0;
    virtual void ResyncServersWithRenderZoneList(RenderLayerListEngine&) {}
};
