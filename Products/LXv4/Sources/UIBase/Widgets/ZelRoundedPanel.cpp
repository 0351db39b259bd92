/*
 * Paints a panel background as a gradient centre inside a frame of four edges and four corners,
 * using bitmaps shared between panels. The first construction loads all four frames and two theme
 * colours into one shared state, and later constructions find them there. SetColorPreset picks a
 * frame and points the panel at its pieces and edge builders, which stay owned by the shared
 * state. doPaintBackground draws through those pointers and draws nothing while no frame is
 * chosen.
 */
#include "UIBase/Widgets/ZelRoundedPanel.h"

#include <wx/dc.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "UIBase/Bitmaps/ZelExpandableBitmap.h"
#include "UIBase/Theme/ThemeManager.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelRoundedPanel, wxPanel);

namespace
{
enum Piece
{
    CentreTop,
    CentreBottom,
    CentreLeft,
    CentreRight,
    CornerTopLeft,
    CornerTopRight,
    CornerBottomLeft,
    CornerBottomRight
};

// Entry p is loaded into Decoration::pieces[p] and looked up again by Piece, so this order and the
// enum must change together.
const wchar_t* const kPieceFiles[8] = {
    L"/center-top.png",      L"/center-bot.png",       L"/center-left.png",     L"/center-right.png",
    L"/corner-top-left.png", L"/corner-top-right.png", L"/corner-bot-left.png", L"/corner-bot-right.png"};

// One frame's pieces and the edge builders that the panels of that frame share.
struct Frame
{
    ZelRoundedPanel::Decoration decoration;
    ZelHorizontalExpandablebBitmap top, bottom;
    ZelVerticalExpandablebBitmap left, right;
};

// Indexes Shared::frames and the folder list in loadShared, which must keep the same order.
// kFrames is their count.
enum FrameKind
{
    White,
    Grey,
    LightGrey,
    Default,
    kFrames
};

struct Shared
{
    bool decorationInitialised = false;
    // Each frame has its own heap block, and panels keep plain pointers into it that hold only
    // until the frame is reset.
    std::unique_ptr<Frame> frames[kFrames];
    wxColour greyColor, lightGreyColor, orangeColor{255, 69, 0, 255};
};

// A function-local static is built on the first call, so the colours are not constructed during
// program start-up.
Shared& shared()
{
    static Shared state;
    return state;
}

void loadShared()
{
    Shared& s = shared();
    if (s.decorationInitialised)
        return;
    const wchar_t* const folders[kFrames] = {L"bitmap:matrixcell/off", L"bitmap:matrixcell/grey",
                                             L"bitmap:matrixcell/light_grey", L"bitmap:panels/properties"};
    BitmapResourceService* bitmaps = BitmapResourceService::Instance();
    for (int f = 0; f < kFrames; ++f)
    {
        s.frames[f] = std::make_unique<Frame>();
        for (int p = 0; p < 8; ++p)
            s.frames[f]->decoration.pieces[p] =
                bitmaps->GetBitmap(Path((std::wstring(folders[f]) + kPieceFiles[p]).c_str(), true));
    }
    const ThemeManager* theme = ThemeManager::Instance();
    s.greyColor = theme->GetColor(kThemeColorPanelGrey);
    s.lightGreyColor = theme->GetColor(kThemeColorPanelLightGrey);
    // Set last, so an exception while loading leaves the flag clear and the next panel loads
    // again.
    s.decorationInitialised = true;
}

// A missing or empty bitmap is skipped and leaves a gap in the frame, since DrawBitmap needs a
// valid one.
void draw(wxDC& dc, const wxBitmap* bitmap, int x, int y)
{
    if (bitmap && bitmap->IsOk() && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0)
        dc.DrawBitmap(*bitmap, x, y, true);
}

const wxBitmap* piece(const ZelRoundedPanel::Decoration& decoration, Piece p)
{
    const std::shared_ptr<wxBitmap>& bitmap = decoration.pieces[p];
    return bitmap && bitmap->IsOk() ? bitmap.get() : nullptr;
}
} // namespace

void ZelRoundedPanel::ReleaseSharedDecoration()
{
    Shared& s = shared();
    for (auto& frame : s.frames)
        frame.reset();
    s.decorationInitialised = false;
}

ZelRoundedPanel::ZelRoundedPanel() : wxPanel(), ZelTransparencyWidget(this, false)
{
    loadShared();
    SetColorPreset(ZelRoundedPanelNone);
    Init();
}

void ZelRoundedPanel::Init()
{
    SetInitialised(true);
}

// Stores the colours without repainting. A later preset that has a frame overwrites both, so call
// this after SetColorPreset.
void ZelRoundedPanel::SetCenterColors(wxColour& top, wxColour& bottom)
{
    top_ = top;
    bottom_ = bottom;
}

void ZelRoundedPanel::SetColorPreset(ZelRoundedPanelColorPreset preset)
{
    Shared& s = shared();
    auto use = [&](const wxColour& colour, FrameKind kind)
    {
        // One colour at both ends gives a flat centre until SetCenterColors sets two different
        // ones.
        top_ = bottom_ = colour;
        Frame* frame = kind == kFrames ? nullptr : s.frames[kind].get();
        decoration_ = frame ? &frame->decoration : nullptr;
        topBorder_ = frame ? &frame->top : nullptr;
        bottomBorder_ = frame ? &frame->bottom : nullptr;
        leftBorder_ = frame ? &frame->left : nullptr;
        rightBorder_ = frame ? &frame->right : nullptr;
    };
    // Read from the theme on each call, unlike the two greys, which keep the values read when the
    // frames were loaded.
    const wxColour panel = ThemeManager::Instance()->GetColor(kThemeColorPanelRounded);
    switch (preset)
    {
    case ZelRoundedPanelNone:
        decoration_ = nullptr;
        topBorder_ = bottomBorder_ = leftBorder_ = rightBorder_ = nullptr;
        break;
    case ZelRoundedPanelWhite:
        use(panel, White);
        break;
    case ZelRoundedPanelLightGrey:
        use(s.lightGreyColor, LightGrey);
        break;
    case ZelRoundedPanelGrey:
        use(s.greyColor, Grey);
        break;
    case ZelRoundedPanelDefault:
        use(panel, Default);
        break;
    case ZelRoundedPanelOrangeGrey:
        use(s.orangeColor, Grey);
        break;
    case ZelRoundedPanelOrangeDefault:
        use(s.orangeColor, Default);
        break;
    case ZelRoundedPanelTranslucent:
        // An invalid theme colour has no components to copy, so it is passed on as it is and the
        // paint code then leaves out the centre.
        use(panel.IsOk() ? wxColour(panel.Red(), panel.Green(), panel.Blue(), 200) : panel, Default);
        break;
    default:
        break;
    }
    SetTransparencyMode(decoration_ ? 1 : 0);
    RefreshBackground();
    Refresh(true);
}

void ZelRoundedPanel::doPaintBackground(wxDC& dc)
{
    if (!decoration_)
        return;
    const wxSize size = GetSize();
    const int w = size.x, h = size.y;
    // The frame takes 4 pixels on each side, so 9 is the smallest size that leaves any centre. A
    // 100 x 50 panel fills 92 x 42 pixels from (4, 4).
    if (w >= 9 && h >= 9 && top_.IsOk() && bottom_.IsOk())
        dc.GradientFillLinear(wxRect(4, 4, w - 8, h - 8), top_, bottom_, wxDOWN);
    // Stops at 0 so that a panel narrower than 8 pixels does not ask for an edge of negative
    // length.
    const int iw = w < 8 ? 0 : w - 8;
    const int ih = h < 8 ? 0 : h - 8;
    auto edge = [&](IZelExpandableBitmap* builder, Piece p, int length, int x, int y)
    {
        if (const wxBitmap* pattern = piece(*decoration_, p); pattern && builder)
            draw(dc, builder->GetBitmap(length, *pattern, true), x, y);
    };
    edge(topBorder_, CentreTop, iw, 4, 0);
    edge(bottomBorder_, CentreBottom, iw, 4, h - 4);
    edge(leftBorder_, CentreLeft, ih, 0, 4);
    edge(rightBorder_, CentreRight, ih, w - 4, 4);
    draw(dc, piece(*decoration_, CornerTopLeft), 0, 0);
    draw(dc, piece(*decoration_, CornerTopRight), w - 4, 0);
    draw(dc, piece(*decoration_, CornerBottomLeft), 0, h - 4);
    draw(dc, piece(*decoration_, CornerBottomRight), w - 4, h - 4);
}
