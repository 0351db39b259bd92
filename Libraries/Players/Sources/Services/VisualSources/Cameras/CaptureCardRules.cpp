#include "Services/VisualSources/Cameras/CaptureCardRules.h"

#include <algorithm>
#include <cstdio>

#include <linux/videodev2.h>

#include "Framework/Trace.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "System/StringService.h"

namespace CaptureCardRules
{
ColourSupport ColourSupportOf(int y, int a)
{
    static const ColourSupport table[3][3] = {
        {NoColour, RGB, RGB}, // y = 0
        {YUV, Both, YUV},     // y = 1
        {YUV, RGB, Both},     // y = 2
    };
    if (y < 0 || y > 2 || a < 0 || a > 2)
        return NoColour;
    return table[y][a];
}

unsigned FourCC(const char code[4])
{
    // The card interface packs its codes with the first character in the highest byte.
    return static_cast<unsigned>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<unsigned>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(code[3]));
}

int FieldKindOf(unsigned dominance)
{
    if (dominance == 0 || dominance == FourCC("lowr"))
        return 0;
    if (dominance == FourCC("uppr"))
        return 1;
    if (dominance == FourCC("prog") || dominance == FourCC("psf "))
        return 2;
    return -1;
}

unsigned DominanceOfV4L2Field(unsigned field)
{
    switch (field)
    {
    case V4L2_FIELD_ANY:
        return 0;
    case V4L2_FIELD_NONE:
        return FourCC("prog");
    case V4L2_FIELD_INTERLACED_TB:
    case V4L2_FIELD_SEQ_TB:
    case V4L2_FIELD_TOP:
        return FourCC("uppr");
    case V4L2_FIELD_INTERLACED_BT:
    case V4L2_FIELD_SEQ_BT:
    case V4L2_FIELD_BOTTOM:
    case V4L2_FIELD_INTERLACED:
        return FourCC("lowr");
    default:
        return 0xFFFFFFFFu;
    }
}

void OpaqueIfNoAlpha(unsigned char* pixels, int rowBytes, int height)
{
    if (!pixels || rowBytes < 4 || height <= 0 || pixels[3] != 0)
        return;
    for (int y = 0; y < height; ++y)
    {
        unsigned char* row = pixels + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 3; x < rowBytes; x += 4)
            row[x] = 255;
    }
}

void Deinterlace(unsigned char* pixels, int rowBytes, int height, bool bgra, bool keepEven)
{
    if (!pixels || rowBytes <= 0 || height <= 0 || height % 2 != 0)
        return;
    for (int k = 0; k + 1 < height; k += 2)
    {
        unsigned char* even = pixels + static_cast<std::size_t>(k) * rowBytes;
        unsigned char* odd = even + rowBytes;
        unsigned char* kept = keepEven ? even : odd;
        unsigned char* other = keepEven ? odd : even;
        if (bgra)
            for (int i = 0; i + 3 < rowBytes; i += 4)
            {
                for (int c = 0; c < 3; ++c)
                    kept[i + c] = static_cast<unsigned char>((even[i + c] + odd[i + c]) >> 1);
                kept[i + 3] = 255;
            }
        std::copy(kept, kept + rowBytes, other);
    }
}
} // namespace CaptureCardRules

namespace
{
// A card camera: its modes and connections come from the card; in this build it is listed only.
class ListedCard : public DeckLinkCamera
{
public:
    using DeckLinkCamera::DeckLinkCamera;
    std::uint32_t GetAvailableConnections() const override { return 0; }
    bool DetectsInputFormat() const override { return false; }
    const std::vector<DisplayMode>& GetDisplayModes() const override { return modes_; }
    unsigned GetConnection() const override { return 0; }
    void SetConnection(unsigned) override {}
    std::uint32_t GetMode() const override { return kUnknownMode; }
    void SetMode(std::uint32_t) override {}

private:
    std::vector<DisplayMode> modes_;
};
} // namespace

CaptureCardEnumerator::CaptureCardEnumerator(Lister lister) : lister_(std::move(lister)) {}

CaptureCardEnumerator::~CaptureCardEnumerator()
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Shutting down DeckLink Camera Service");
    Release();
}

bool CaptureCardEnumerator::Initialize()
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Initializing DeckLink Camera Service");
    Release();
    const std::vector<Device> devices = lister_ ? lister_() : std::vector<Device>();
    const int count = std::min(static_cast<int>(devices.size()), kMaxDevices);
    for (int i = 0; i < count; ++i)
    {
        std::wstring model = StringService::Convert(devices[i].model);
        if (model.empty())
            model = L"Unknown DeckLink";
        if (!devices[i].hasInput)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"DeckLink device %ls is no DeckLinkInput",
                           model.c_str());
            continue;
        }
        wchar_t number[8];
        std::swprintf(number, 8, L" %02d", i);
        Insert(new ListedCard(model + number));
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Returning from intialize");
    return true;
}

bool CaptureCardEnumerator::Refresh()
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Refreshing DeckLink Camera Service");
    return true;
}
