#pragma once

#include <cstddef>
#include <vector>

class ComicArea;
namespace GPU
{
class Mapping;
class Quad;
class Renderer;
class Texture2D;
} // namespace GPU

// A comic page: its panels (made by the layout's initAreas) and, for layouts that have one, a
// background picture. Engine thread.
class ComicPage
{
public:
    ComicPage() = default;
    virtual ~ComicPage();
    ComicPage(const ComicPage&) = delete;
    ComicPage& operator=(const ComicPage&) = delete;

    // Builds the panels and the background; false at the first that fails.
    virtual bool Start(GPU::Renderer& renderer);
    virtual void Stop();
    virtual void DrawBackground();
    virtual void DrawInactiveArea(int index, GPU::Texture2D* texture);
    virtual void DrawActiveArea(int index, GPU::Texture2D* texture);
    virtual void DisplayOverlay() {}

    int GetAreaCount() const { return static_cast<int>(areas_.size()); }
    const ComicArea* GetArea(int index) const { return areas_[static_cast<std::size_t>(index)]; }

protected:
    virtual bool initAreas() = 0;
    // Null: the layout has no background picture.
    virtual const wchar_t* getBackgroundPicturePath() const { return nullptr; }
    virtual bool initBackground();

    void addArea(float x, float y, float w, float h, float border);
    // The panel shows the centred part of the picture with its own proportions.
    void addAreaRespectingAspectRatio(float x, float y, float w, float h, float border);

    GPU::Renderer* renderer_ = nullptr; // not owned; set by Start
    std::vector<ComicArea*> areas_;     // owned
    GPU::Mapping* backgroundMapping_ = nullptr;
    GPU::Quad* backgroundQuad_ = nullptr;
    GPU::Texture2D* backgroundTexture_ = nullptr;
};
