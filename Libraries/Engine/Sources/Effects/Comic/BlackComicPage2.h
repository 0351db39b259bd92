#pragma once

#include "Effects/Comic/ComicPage.h"

// Five white-framed panels on black, two in the upper row and three in the lower; no picture.
class BlackComicPage2 : public ComicPage
{
public:
    void DrawBackground() override;

protected:
    bool initAreas() override;
    bool initBackground() override { return true; }
};
