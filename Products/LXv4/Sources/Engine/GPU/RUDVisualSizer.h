#pragma once

#include "Framework/T_Singleton.h"
#include "Services/VisualSources/VisualSizer.h"

// Movies (and cameras) work at the GPU's best resolution of their own size.
class MovieSizer : public VisualSizer
{
public:
    void Size(int& width, int& height) override;
};

// Still images are held at most at the fullscreen size, then at the best resolution.
class ImageSizer : public VisualSizer
{
public:
    void Size(int& width, int& height) override;
};

// Flash movies render at the fullscreen size (the proposed size is ignored), kept within the
// maxima of the settings "MAXFLASHWIDTH2" and "MAXFLASHHEIGHT2" (at least 8 each), aspect kept and
// the width a multiple of 4.
class FlashSizer : public VisualSizer
{
public:
    FlashSizer();
    void Size(int& width, int& height) override;
    int GetMaximumWidth() const { return maxWidth_; }
    int GetMaximumHeight() const { return maxHeight_; }

private:
    int maxWidth_ = 1920;
    int maxHeight_ = 1080;
};

// Generators render like movies, never above 1920 on either axis.
class GeneratorSizer : public VisualSizer
{
public:
    void Size(int& width, int& height) override;
};

// One sizer per kind of visual, installed into the visual-source service at start-up. The sizers
// are called from the threads that open sources (GUI, engine, source workers); they only read the
// GPU limits and the fullscreen size, and FlashSizer reads its settings once, when made (GUI
// thread, before any source opens).
class RUDVisualSizer : public T_Singleton<RUDVisualSizer>
{
public:
    // 0 still images, 1 and 2 movies and cameras, 3 Flash, 4 generators; null for anything else.
    VisualSizer* GetSizer(int kind);
    // Installs the five kinds' sizers into the visual-source service.
    void Install();

private:
    MovieSizer movie_;
    ImageSizer image_;
    FlashSizer flash_;
    GeneratorSizer generator_;
};
