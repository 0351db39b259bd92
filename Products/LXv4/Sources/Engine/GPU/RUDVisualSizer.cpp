/*
 * Turns the size a visual source proposes into the size it is worked at. Each Size call overwrites
 * both references; movies, images and Flash ask GPUEnginePreferencesService, and generators take
 * the movie result and cap it. Install hands the sizers to the visual-source service.
 */
#include "GPU/RUDVisualSizer.h"

#include <algorithm>

#include "GPU/GPUEnginePreferencesService.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "Framework/SetupData.h"

namespace
{
constexpr int kMinimumFlashSide = 8;
constexpr int kMaximumGeneratorSide = 1920;

// A maximum from the settings; an absent key is written with the current value.
void ReadMaximum(const wchar_t* key, int& value)
{
    SetupData* settings = SetupData::Instance();
    int stored = 0;
    if (settings->ReadInt(key, stored))
        value = stored;
    else
        settings->SaveInt(key, value);
    // The floor is applied after the save, so a smaller stored value stays in the settings as it
    // is; it keeps the ratio in Reduce above zero.
    value = std::max(value, kMinimumFlashSide);
}

// Scales both sides by maximum / side, the width rounded down to a multiple of 4.
void Reduce(int& width, int& height, int side, int maximum)
{
    // With 2004 x 1000, side 2004 and maximum 1002 the ratio is 0.5: the width 1002 drops to 1000,
    // the height becomes 500.
    const float ratio = static_cast<float>(maximum) / static_cast<float>(side);
    width = static_cast<int>(static_cast<float>(width) * ratio) / 4 * 4;
    height = static_cast<int>(static_cast<float>(height) * ratio);
}
} // namespace

void MovieSizer::Size(int& width, int& height)
{
    const GPU::Vector2DI size =
        GPUEnginePreferencesService::Instance()->GetBestMovieWorkingSize(GPU::Vector2DI(width, height));
    width = size.x;
    height = size.y;
}

void ImageSizer::Size(int& width, int& height)
{
    const GPU::Vector2DI size =
        GPUEnginePreferencesService::Instance()->GetBestImageWorkingSize(GPU::Vector2DI(width, height));
    width = size.x;
    height = size.y;
}

FlashSizer::FlashSizer()
{
    ReadMaximum(L"MAXFLASHWIDTH2", maxWidth_);
    ReadMaximum(L"MAXFLASHHEIGHT2", maxHeight_);
}

void FlashSizer::Size(int& width, int& height)
{
    const GPU::Vector2DI size = GPUEnginePreferencesService::Instance()->GetBestFlashWorkingSize();
    width = size.x;
    height = size.y;
    if (width > maxWidth_)
        Reduce(width, height, width, maxWidth_);
    // Tests the height left by the first step: with maxima of 1920 x 1080, 3840 x 4320 becomes
    // 1920 x 2160, then 960 x 1080.
    if (height > maxHeight_)
        Reduce(width, height, height, maxHeight_);
}

void GeneratorSizer::Size(int& width, int& height)
{
    MovieSizer().Size(width, height);
    // Each axis is cut alone, so the aspect can change: 2560 x 1440 becomes 1920 x 1440.
    width = std::min(width, kMaximumGeneratorSide);
    height = std::min(height, kMaximumGeneratorSide);
}

VisualSizer* RUDVisualSizer::GetSizer(int kind)
{
    switch (kind)
    {
    case 0:
        return &image_;
    case 1:
    case 2:
        return &movie_;
    case 3:
        return &flash_;
    case 4:
        return &generator_;
    default:
        return nullptr;
    }
}

void RUDVisualSizer::Install()
{
    VisualSourceService* service = VisualSourceService::Instance();
    // The numbers are cast to VisualSourceType, so GetSizer's cases must match that enum's values.
    for (int kind = 0; kind <= 4; ++kind)
        service->SetSizer(static_cast<VisualSourceType>(kind), GetSizer(kind));
}
