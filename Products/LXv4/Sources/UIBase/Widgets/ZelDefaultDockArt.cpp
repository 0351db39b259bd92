/*
 * Paints the frames, captions, sashes, grippers and pane buttons of a wxAUI layout from skin
 * bitmaps and a mostly white palette. The constructor loads the frame pieces, takes the active
 * colours from the system and turns text patterns into button glyphs; the setters change metrics,
 * colours and font later, and the drawing methods read that state at each call. Border positions
 * are computed by ZelDockBorderLayout without a DC, so the arithmetic stays apart from the
 * drawing. The border width measured from the skin feeds both that layout and the metric reported
 * to wxAUI.
 */
#include "UIBase/Widgets/ZelDefaultDockArt.h"

#include <wx/dc.h>
#include <wx/debug.h>
#include <wx/settings.h>

#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/ZelAuiArtTools.h"

namespace
{
// One string per pixel row, with # for a drawn pixel. The constructor gives the patterns their
// colours, so one pattern serves both active and inactive captions.
const char* const kClose[16] = {"",
                                "",
                                "",
                                "    #      #    ",
                                "    ##    ##    ",
                                "     ##  ##     ",
                                "      ####      ",
                                "       ##       ",
                                "      ####      ",
                                "     ##  ##     ",
                                "    ##    ##    ",
                                "    #      #    ",
                                "",
                                "",
                                "",
                                ""};
const char* const kPin[16] = {"",
                              "",
                              "      #####     ",
                              "      #   ##    ",
                              "      #   ##    ",
                              "      #   ##    ",
                              "      #   ##    ",
                              "    #########   ",
                              "        #       ",
                              "        #       ",
                              "        #       ",
                              "        #       ",
                              "",
                              "",
                              "",
                              ""};
const char* const kMaximize[16] = {"",
                                   "",
                                   "   ##########   ",
                                   "   ##########   ",
                                   "   #        #   ",
                                   "   #        #   ",
                                   "   #        #   ",
                                   "   #        #   ",
                                   "   #        #   ",
                                   "   #        #   ",
                                   "   ##########   ",
                                   "",
                                   "",
                                   "",
                                   "",
                                   ""};
// Two overlapping windows, which DrawPaneButton() shows in place of kMaximize while a pane is
// maximized.
const char* const kRestore[16] = {"",
                                  "",
                                  "      #######   ",
                                  "      #######   ",
                                  "      #     #   ",
                                  "   #######  #   ",
                                  "   #######  #   ",
                                  "   #     ####   ",
                                  "   #     #      ",
                                  "   #     #      ",
                                  "   #######      ",
                                  "",
                                  "",
                                  "",
                                  "",
                                  ""};

// The position in this array is the index into frame_, so the order has to follow the piece
// constants such as TopLeft and LeftBar. The numbers in the file names run differently: the left
// and right bars are 4 and 5 but come last here.
const wchar_t* const kFrameFiles[] = {L"1_top_left_corner.png",  L"2_top_center_bar.png",
                                      L"3_top_right_corner.png", L"6_bot_left_corner.png",
                                      L"7_bot_center_bar.png",   L"8_bot_right_corner.png",
                                      L"4_left_center_bar.png",  L"5_right_center_bar.png"};

// Lets callers pass whatever they got: a null pointer, a bitmap that did not load or one without
// area draws nothing.
void drawIfOk(wxDC& dc, const wxBitmap* bitmap, int x, int y)
{
    if (bitmap && bitmap->IsOk() && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0)
        dc.DrawBitmap(*bitmap, x, y, true);
}
} // namespace

// Splits a pane's border into four corners and four bars. For a rectangle of 200 by 100 at 0, 0
// with corner width 10, top height 20, bottom height 8 and border 4, the top bar is 180 by 4 at
// 10, 0 and the left bar is 4 by 72 at 0, 20.
ZelDockBorderLayout ZelDockBorderLayout::Compute(const wxRect& rect, int cornerWidth, int topHeight,
                                                 int bottomHeight, int bottomRightWidth, int border)
{
    ZelDockBorderLayout layout;
    // One corner width stands for both ends, and for the bottom bar as well as the top one.
    const int across = rect.width - 2 * cornerWidth;
    // Without room between the corners, or with a border of 0, the bars keep their empty
    // rectangles, which DrawBorder() tests for. Top and bottom are set together, and so are left
    // and right.
    if (across > 0 && border > 0)
    {
        layout.topBar = wxRect(rect.x + cornerWidth, rect.y, across, border);
        layout.bottomBar = wxRect(rect.x + cornerWidth, rect.y + rect.height - border, across, border);
    }
    const int down = rect.height - topHeight - bottomHeight;
    if (border > 0 && down > 0)
    {
        layout.rightBar = wxRect(rect.x + rect.width - border, rect.y + topHeight, border, down);
        layout.leftBar = wxRect(rect.x, rect.y + topHeight, border, down);
    }
    // Corners are placed whatever the size, so in a very small pane they may overlap.
    layout.topLeft = wxPoint(rect.x, rect.y);
    layout.bottomLeft = wxPoint(rect.x, rect.y + rect.height - bottomHeight);
    layout.topRight = wxPoint(rect.x + rect.width - cornerWidth, rect.y);
    // The bottom right corner brings its own width, so it still ends at the right edge when it
    // differs from the top right one.
    layout.bottomRight = wxPoint(rect.x + rect.width - bottomRightWidth, rect.y + rect.height - bottomHeight);
    return layout;
}

// The style argument is ignored. Inactive captions and all surfaces start white, while the active
// caption follows the system's highlight colours.
ZelDefaultDockArt::ZelDefaultDockArt(NoteBookStyle)
{
    baseColour_ = wxWHITE_BRUSH->GetColour();
    activeCaption_ = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    // The gradient end is derived from the caption colour once, here; setting another active
    // caption colour later leaves it as it is.
    activeCaptionGradient_ = ZelAuiArtTools::LightContrastColour(activeCaption_);
    activeCaptionText_ = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    inactiveCaption_ = baseColour_;
    inactiveCaptionGradient_ = baseColour_;
    inactiveCaptionText_ = *wxBLACK;

    borderPen_ = wxPen(baseColour_, 1, wxPENSTYLE_SOLID);
    sashBrush_ = wxBrush(baseColour_);
    backgroundBrush_ = wxBrush(baseColour_);
    gripperBrush_ = wxBrush(baseColour_);
    gripperPen1_ = wxPen(baseColour_, 1, wxPENSTYLE_SOLID);
    gripperPen2_ = wxPen(baseColour_, 1, wxPENSTYLE_SOLID);
    gripperPen3_ = *wxWHITE_PEN;
    captionFont_ = *wxSMALL_FONT;

    using ZelAuiArtTools::GlyphFromRows;
    // Glyph colours are fixed when the bitmaps are built. A later SetColour() for the caption text
    // changes the titles but not the pins, which take their colour from the text at this point.
    inactiveClose_ = GlyphFromRows(kClose, *wxWHITE);
    inactivePin_ = GlyphFromRows(kPin, inactiveCaptionText_);
    inactiveMaximize_ = GlyphFromRows(kMaximize, *wxWHITE);
    inactiveRestore_ = GlyphFromRows(kRestore, *wxWHITE);
    activeClose_ = GlyphFromRows(kClose, *wxWHITE);
    activePin_ = GlyphFromRows(kPin, activeCaptionText_);
    activeMaximize_ = GlyphFromRows(kMaximize, *wxWHITE);
    activeRestore_ = GlyphFromRows(kRestore, *wxWHITE);

    for (int i = 0; i < kFramePieces; ++i)
        frame_[i] = ZelAuiArtTools::LoadSkin(L"bitmap:panels", kFrameFiles[i]);
    // The width of the left bar stands for the border on all four sides. If that piece did not
    // load the border is 0, and the layout then yields no bars at all.
    borderSize_ = frame_[LeftBar].IsOk() ? frame_[LeftBar].GetWidth() : 0;
}

// Copies settings and bitmaps by hand, so a new member has to be added here too. The stretched
// bars topBar_, bottomBar_, leftBar_ and rightBar_ are not taken over; the copy makes its own from
// frame_ when it draws a border.
ZelDefaultDockArt::ZelDefaultDockArt(const ZelDefaultDockArt& other)
    : wxAuiDockArt(), borderPen_(other.borderPen_), sashBrush_(other.sashBrush_),
      backgroundBrush_(other.backgroundBrush_), gripperBrush_(other.gripperBrush_),
      captionFont_(other.captionFont_), inactiveClose_(other.inactiveClose_),
      inactivePin_(other.inactivePin_), inactiveMaximize_(other.inactiveMaximize_),
      inactiveRestore_(other.inactiveRestore_), activeClose_(other.activeClose_),
      activePin_(other.activePin_), activeMaximize_(other.activeMaximize_),
      activeRestore_(other.activeRestore_), gripperPen1_(other.gripperPen1_),
      gripperPen2_(other.gripperPen2_), gripperPen3_(other.gripperPen3_), baseColour_(other.baseColour_),
      activeCaption_(other.activeCaption_), activeCaptionGradient_(other.activeCaptionGradient_),
      activeCaptionText_(other.activeCaptionText_), inactiveCaption_(other.inactiveCaption_),
      inactiveCaptionGradient_(other.inactiveCaptionGradient_),
      inactiveCaptionText_(other.inactiveCaptionText_), borderSize_(other.borderSize_),
      captionSize_(other.captionSize_), sashSize_(other.sashSize_), buttonSize_(other.buttonSize_),
      gripperSize_(other.gripperSize_), gradientType_(other.gradientType_)
{
    for (int i = 0; i < kFramePieces; ++i)
        frame_[i] = other.frame_[i];
}

ZelDefaultDockArt::~ZelDefaultDockArt() = default;

// The sizes wxAUI lays its panes out with. An unknown id raises a debug assertion and yields 0.
int ZelDefaultDockArt::GetMetric(int id)
{
    switch (id)
    {
    case wxAUI_DOCKART_SASH_SIZE:
        return sashSize_;
    case wxAUI_DOCKART_CAPTION_SIZE:
        return captionSize_;
    case wxAUI_DOCKART_GRIPPER_SIZE:
        return gripperSize_;
    case wxAUI_DOCKART_PANE_BORDER_SIZE:
        return borderSize_;
    case wxAUI_DOCKART_PANE_BUTTON_SIZE:
        return buttonSize_;
    case wxAUI_DOCKART_GRADIENT_TYPE:
        return gradientType_;
    default:
        wxFAIL_MSG(wxS("Invalid Metric Ordinal"));
        return 0;
    }
}

// Values are stored as given, with no range check, and take effect the next time they are read.
void ZelDefaultDockArt::SetMetric(int id, int value)
{
    switch (id)
    {
    case wxAUI_DOCKART_SASH_SIZE:
        sashSize_ = value;
        break;
    case wxAUI_DOCKART_CAPTION_SIZE:
        captionSize_ = value;
        break;
    case wxAUI_DOCKART_GRIPPER_SIZE:
        gripperSize_ = value;
        break;
    case wxAUI_DOCKART_PANE_BORDER_SIZE:
        // Replaces the width measured from the skin. The layout follows the new value, but the
        // frame bitmaps keep their own thickness.
        borderSize_ = value;
        break;
    case wxAUI_DOCKART_PANE_BUTTON_SIZE:
        buttonSize_ = value;
        break;
    case wxAUI_DOCKART_GRADIENT_TYPE:
        // Any value other than none and vertical is drawn as a horizontal gradient.
        gradientType_ = value;
        break;
    default:
        wxFAIL_MSG(wxS("Invalid Metric Ordinal"));
    }
}

// The caption font is the one font in use here; other ids are ignored without an assertion, unlike
// unknown metrics and colours.
void ZelDefaultDockArt::SetFont(int id, const wxFont& font)
{
    if (id == wxAUI_DOCKART_CAPTION_FONT)
        captionFont_ = font;
}

// Ids other than the caption font yield wxNullFont, so callers should check the result with
// IsOk().
wxFont ZelDefaultDockArt::GetFont(int id)
{
    return id == wxAUI_DOCKART_CAPTION_FONT ? captionFont_ : wxNullFont;
}

// Surface colours are read back from the brushes and the border pen themselves, so there is no
// second copy to keep in step. An unknown id asserts and returns an invalid colour.
wxColour ZelDefaultDockArt::GetColour(int id)
{
    switch (id)
    {
    case wxAUI_DOCKART_BACKGROUND_COLOUR:
        return backgroundBrush_.GetColour();
    case wxAUI_DOCKART_SASH_COLOUR:
        return sashBrush_.GetColour();
    case wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR:
        return activeCaption_;
    case wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR:
        return activeCaptionGradient_;
    case wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR:
        return inactiveCaption_;
    case wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR:
        return inactiveCaptionGradient_;
    case wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR:
        return activeCaptionText_;
    case wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR:
        return inactiveCaptionText_;
    case wxAUI_DOCKART_BORDER_COLOUR:
        return borderPen_.GetColour();
    case wxAUI_DOCKART_GRIPPER_COLOUR:
        return gripperBrush_.GetColour();
    default:
        wxFAIL_MSG(wxS("Invalid Metric Ordinal"));
        return wxColour();
    }
}

// Changes just the colour named by the id: a caption and its gradient end are separate, so
// recolouring a gradient caption takes two calls.
void ZelDefaultDockArt::SetColour(int id, const wxColour& colour)
{
    switch (id)
    {
    case wxAUI_DOCKART_BACKGROUND_COLOUR:
        backgroundBrush_.SetColour(colour);
        break;
    case wxAUI_DOCKART_SASH_COLOUR:
        sashBrush_.SetColour(colour);
        break;
    case wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR:
        activeCaption_ = colour;
        break;
    case wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR:
        activeCaptionGradient_ = colour;
        break;
    case wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR:
        inactiveCaption_ = colour;
        break;
    case wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR:
        inactiveCaptionGradient_ = colour;
        break;
    case wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR:
        activeCaptionText_ = colour;
        break;
    case wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR:
        inactiveCaptionText_ = colour;
        break;
    case wxAUI_DOCKART_BORDER_COLOUR:
        borderPen_.SetColour(colour);
        break;
    case wxAUI_DOCKART_GRIPPER_COLOUR:
        gripperBrush_.SetColour(colour);
        // The gripper's dark and mid points take the same colour as its background; gripperPen3_
        // is not touched and keeps its white.
        gripperPen1_.SetColour(colour);
        gripperPen2_.SetColour(colour);
        break;
    default:
        wxFAIL_MSG(wxS("Invalid Metric Ordinal"));
    }
}

void ZelDefaultDockArt::DrawSash(wxDC& dc, wxWindow*, int, const wxRect& rect)
{
    if (rect.IsEmpty())
        return;
    // Taken from the theme at each draw, so a theme change shows at the next repaint. The colour
    // stored under the sash id plays no part here.
    const wxColour colour = ThemeManager::Instance()->GetColor(kThemeColorSash);
    dc.SetPen(wxPen(colour, 1));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect);
}

// Draws the stretched bars first and the corners over them.
void ZelDefaultDockArt::DrawBorder(wxDC& dc, wxWindow*, const wxRect& rect, wxAuiPaneInfo&)
{
    if (rect.IsEmpty())
        return;
    const wxSize topRight = TopRightCornerSize();
    const wxSize bottomRight = BottomRightCornerSize();
    // The top right corner supplies the width for both ends and the height of the top, while the
    // bottom right one supplies the bottom height and its own width.
    const ZelDockBorderLayout layout =
        ZelDockBorderLayout::Compute(rect, topRight.x, topRight.y, bottomRight.y, bottomRight.x, borderSize_);
    // Testing one bar is enough for the pair, because Compute() sets the top and bottom bars under
    // the same condition.
    if (!layout.topBar.IsEmpty())
    {
        // The tiler stretches the skin piece to the bar's length and may return null, which
        // drawIfOk() accepts.
        if (frame_[TopBar].IsOk())
            drawIfOk(dc, topBar_.GetBitmap(layout.topBar.width, frame_[TopBar], true), layout.topBar.x,
                     layout.topBar.y);
        if (frame_[BottomBar].IsOk())
            drawIfOk(dc, bottomBar_.GetBitmap(layout.bottomBar.width, frame_[BottomBar], true),
                     layout.bottomBar.x, layout.bottomBar.y);
    }
    // The same pairing holds for left and right. These two are stretched along their height.
    if (!layout.leftBar.IsEmpty())
    {
        if (frame_[RightBar].IsOk())
            drawIfOk(dc, rightBar_.GetBitmap(layout.rightBar.height, frame_[RightBar], true),
                     layout.rightBar.x, layout.rightBar.y);
        if (frame_[LeftBar].IsOk())
            drawIfOk(dc, leftBar_.GetBitmap(layout.leftBar.height, frame_[LeftBar], true), layout.leftBar.x,
                     layout.leftBar.y);
    }
    // Fixed-size pieces, drawn unstretched; a piece missing from the skin leaves its corner blank.
    drawIfOk(dc, &frame_[TopLeft], layout.topLeft.x, layout.topLeft.y);
    drawIfOk(dc, &frame_[BottomLeft], layout.bottomLeft.x, layout.bottomLeft.y);
    drawIfOk(dc, &frame_[TopRight], layout.topRight.x, layout.topRight.y);
    drawIfOk(dc, &frame_[BottomRight], layout.bottomRight.x, layout.bottomRight.y);
}

// Draws one line per pixel, from start on the first line to end on the last. It leaves the DC's
// pen set to the last colour.
void ZelDefaultDockArt::drawGradient(wxDC& dc, const wxRect& rect, const wxColour& start, const wxColour& end)
{
    const bool rows = gradientType_ == wxAUI_GRADIENT_VERTICAL;
    const int n = rows ? rect.height : rect.width;
    for (int i = 0; i < n; ++i)
    {
        // Integer interpolation in hundredths: from 100 to 200 over 5 lines, the second line gets
        // 100 + (1 * 100 * 100 / 4) / 100 = 125 and the last exactly 200. A single line takes the
        // start colour, which also avoids dividing by zero.
        auto step = [&](int a, int b) { return n == 1 ? a : a + (i * (b - a) * 100 / (n - 1)) / 100; };
        const wxColour colour(step(start.Red(), end.Red()), step(start.Green(), end.Green()),
                              step(start.Blue(), end.Blue()));
        dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
        // DrawLine() leaves out its end point, so ending at x + width still covers just the
        // rectangle.
        if (rows)
            dc.DrawLine(rect.x, rect.y + i, rect.x + rect.width, rect.y + i);
        else
            dc.DrawLine(rect.x + i, rect.y, rect.x + i, rect.y + rect.height);
    }
}

// The plain fill sets no pen and relies on the transparent one chosen by DrawCaption(); with
// another pen the caption would get an outline.
void ZelDefaultDockArt::drawCaptionBackground(wxDC& dc, const wxRect& rect, bool active)
{
    if (gradientType_ == wxAUI_GRADIENT_NONE)
    {
        dc.SetBrush(wxBrush(active ? activeCaption_ : inactiveCaption_));
        dc.DrawRectangle(rect);
        return;
    }
    // The two directions are opposite: an active caption runs from its main colour to the gradient
    // colour, an inactive one from the gradient colour to its main colour.
    if (active)
        drawGradient(dc, rect, activeCaption_, activeCaptionGradient_);
    else
        drawGradient(dc, rect, inactiveCaptionGradient_, inactiveCaption_);
}

// Paints the background first, then the title, shortened and clipped so that it stays clear of the
// buttons.
void ZelDefaultDockArt::DrawCaption(wxDC& dc, wxWindow*, const wxString& text, const wxRect& rect,
                                    wxAuiPaneInfo& pane)
{
    const bool active = (pane.state & wxAuiPaneInfo::optionActive) != 0;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetFont(captionFont_);
    drawCaptionBackground(dc, rect, active);
    dc.SetTextForeground(active ? activeCaptionText_ : inactiveCaptionText_);
    // Measures a fixed sample with tall and descending letters instead of the title, so titles sit
    // at the same height whatever letters they contain.
    const int h = dc.GetTextExtent(wxS("ABCDEFHXfgkj")).y;
    // Keeps 5 pixels free plus one button width for each button the pane has: a caption 200 wide
    // with two buttons of 14 leaves 195 - 28 = 167.
    int clipWidth = rect.width - 5;
    for (bool button : {pane.HasCloseButton(), pane.HasPinButton(), pane.HasMaximizeButton()})
        if (button)
            clipWidth -= buttonSize_;
    // Clips until the end of the method, so a title that is still too wide cannot run into the
    // buttons.
    wxDCClipper clip(dc, wxRect(rect.x, rect.y, clipWidth, rect.height));
    dc.DrawText(ZelAuiArtTools::ChopText(dc, text, clipWidth), rect.x + 3,
                rect.y + rect.height / 2 - h / 2 - 1);
}

// Fills the strip and repeats a small group of points along it, horizontally for a gripper on top
// and vertically otherwise.
void ZelDefaultDockArt::DrawGripper(wxDC& dc, wxWindow*, const wxRect& rect, wxAuiPaneInfo& pane)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(gripperBrush_);
    dc.DrawRectangle(rect.x, rect.y, rect.width, rect.height);
    const bool top = pane.HasGripperTop();
    const int length = top ? rect.width : rect.height;
    // Groups start 5 pixels in and follow every 4 pixels: a length of 20 gives offsets 5, 9 and
    // 13. Below a length of 10 there are none.
    for (int o = 5; o <= length - 5; o += 4)
    {
        // Along the gripper: one dark, two mid and three light points per step.
        auto point = [&](int across, int along)
        {
            // Swapping the axes here lets one set of offsets serve both orientations.
            if (top)
                dc.DrawPoint(rect.x + o + along, rect.y + across);
            else
                dc.DrawPoint(rect.x + across, rect.y + o + along);
        };
        dc.SetPen(gripperPen1_);
        point(3, 0);
        dc.SetPen(gripperPen2_);
        point(3, 1);
        point(4, 0);
        dc.SetPen(gripperPen3_);
        point(5, 1);
        point(5, 2);
        point(4, 2);
    }
}

// Picks the glyph by button and pane state, then draws it over a highlight if the mouse is on the
// button.
void ZelDefaultDockArt::DrawPaneButton(wxDC& dc, wxWindow*, int button, int buttonState, const wxRect& rect,
                                       wxAuiPaneInfo& pane)
{
    const bool active = (pane.state & wxAuiPaneInfo::optionActive) != 0;
    const wxBitmap* glyph;
    // One button id covers both actions, so the pane's own state decides which picture is shown.
    if (button == wxAUI_BUTTON_MAXIMIZE_RESTORE)
        glyph = pane.IsMaximized() ? (active ? &activeRestore_ : &inactiveRestore_)
                                   : (active ? &activeMaximize_ : &inactiveMaximize_);
    else if (button == wxAUI_BUTTON_PIN)
        glyph = active ? &activePin_ : &inactivePin_;
    else
        glyph = active ? &activeClose_ : &inactiveClose_;
    int x = rect.x;
    // Centred vertically but aligned to the left edge: in a rectangle 20 high, a glyph of 16
    // starts 2 pixels down.
    int y = rect.y + rect.height / 2 - glyph->GetHeight() / 2;
    // A pressed button moves one pixel right and down. The shift comes before the highlight is
    // drawn, so both move together.
    if (buttonState == wxAUI_BUTTON_STATE_PRESSED)
    {
        ++x;
        ++y;
    }
    if (buttonState == wxAUI_BUTTON_STATE_HOVER || buttonState == wxAUI_BUTTON_STATE_PRESSED)
    {
        // The highlight takes the plain caption colour, so it stands out where a gradient has
        // moved away from that colour. It has to be drawn before the glyph, which it would
        // otherwise cover.
        const wxColour caption = active ? activeCaption_ : inactiveCaption_;
        dc.SetBrush(wxBrush(caption));
        dc.SetPen(wxPen(caption));
        dc.DrawRectangle(x, y, 15, 15);
    }
    dc.DrawBitmap(*glyph, x, y, true);
}
