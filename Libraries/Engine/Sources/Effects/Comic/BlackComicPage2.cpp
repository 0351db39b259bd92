/*
 * Lays out a comic page of five panels and paints its black ground and white frames. The order of
 * the calls in initAreas is the panel index, so panels count left to right, upper row first.
 */
#include "Effects/Comic/BlackComicPage2.h"

#include "Effects/Comic/ComicArea.h"
#include "GPUService/Renderer.h"

bool BlackComicPage2::initAreas()
{
    const float border = 0.01f;
    addAreaRespectingAspectRatio(0.033f, 0.051f, 0.525f, 0.422f, border);
    addAreaRespectingAspectRatio(0.587f, 0.051f, 0.374f, 0.422f, border);
    addAreaRespectingAspectRatio(0.033f, 0.526f, 0.324f, 0.422f, border);
    addAreaRespectingAspectRatio(0.386f, 0.526f, 0.248f, 0.422f, border);
    addAreaRespectingAspectRatio(0.661f, 0.526f, 0.3f, 0.422f, border);
    return true;
}

void BlackComicPage2::DrawBackground()
{
    // The clear wipes the whole target, pictures included, so frames and panels have to follow it.
    renderer_->ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 1.0f));
    for (ComicArea* area : areas_)
        area->DrawBorders(*renderer_);
}
