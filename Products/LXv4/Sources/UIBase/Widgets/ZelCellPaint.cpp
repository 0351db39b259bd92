// How a trigger cell draws itself and what its tool-tip says.
#include <algorithm>
#include "Model/ApplicationModes.h"
#include <cmath>
#include <cstdio>
#include <memory>

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/rawbmp.h>
#include <wx/settings.h>

#include "Application/ApplicationHost.h"
#include "Effects/Effect.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Framework/ZelBitmap.h"
#include "Model/Cell.h"
#include "Model/LayerList.h"
#include "Model/PropertyList.h"
#include "Services/VisualSources/SnapshotImage.h"
#include "Services/VisualSources/VisualSource.h"
#include "System/BlitterService.h"
#include "Tools/AlphaBackgroundProvider.h"
#include "Transitions/Transition.h"
#include "UIBase/Bitmaps/ZelExpandableBitmap.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/ZelCell.h"

namespace
{
// The property group that lets copy and masking icons show in mixer mode as well; outside mixer
// mode they show whether or not it is active.
constexpr int kDisplayGroup = 3;
constexpr int kStripHeight = 12;
// One frame per tenth of fade, from full to zero, both ends included. The suffix table in
// initSkins() and the 0 to 10 clamp of the fade index have to change together with it.
constexpr int kFadeFrames = 11;
constexpr ThemeColorDefinition kShortcutColour = static_cast<ThemeColorDefinition>(27);

using SharedBitmap = std::shared_ptr<wxBitmap>;

// One skin of the state strip: three pieces, and the strip prepared from them for the last size
// asked (shared by all cells, which in one view have one size).
struct StripSkin
{
    SharedBitmap left, right, center;
    ZelHorizontalExpandablebBitmap tiler;
    // Keeps one size at a time, so a request for another width or height rebuilds it.
    wxBitmap prepared;
};

struct CellSkins
{
    StripSkin off, off2;
    StripSkin on[kFadeFrames], on2[kFadeFrames];
    SharedBitmap editOn, editOff;
    // Indexed straight by the cell's mode values, where 0 means no icon. Entry 0 of copyMode and
    // priority still matters, because its size lays out the icon row and the shortcut box.
    SharedBitmap copyMode[24], masking[5], priority[3], assignment[9];
};

// Alive while any cell is: the first cell loads them, the last one lets them go.
CellSkins* gSkins = nullptr;
// Balance of initSkins() and releaseSkins() calls; gSkins is valid while it is above zero.
int gCells = 0;

SharedBitmap load(const std::wstring& path)
{
    return BitmapResourceService::Instance()->GetBitmap(Path(path.c_str()));
}

void loadStrip(StripSkin& skin, const std::wstring& name)
{
    const std::wstring base = L"bitmap:cell/" + name;
    skin.left = load(base + L"-left.png");
    skin.right = load(base + L"-right.png");
    skin.center = load(base + L"-center.png");
}

// Covers both a null pointer and a bitmap that holds no image, so a picture that fails to load is
// skipped in painting and measures 0 by 0.
bool ok(const SharedBitmap& bitmap)
{
    return bitmap && bitmap->IsOk();
}

int widthOf(const SharedBitmap& bitmap)
{
    return ok(bitmap) ? bitmap->GetWidth() : 0;
}

int heightOf(const SharedBitmap& bitmap)
{
    return ok(bitmap) ? bitmap->GetHeight() : 0;
}

void draw(wxDC& dc, const SharedBitmap& bitmap, int x, int y)
{
    if (ok(bitmap))
        dc.DrawBitmap(*bitmap, x, y, true);
}

// A bitmap of the size with every pixel transparent.
wxBitmap transparentBitmap(int width, int height)
{
    wxImage image(width, height);
    // InitAlpha() starts the channel as opaque, which is why the fill with 0 has to follow.
    image.InitAlpha();
    std::fill(image.GetAlpha(), image.GetAlpha() + static_cast<size_t>(width) * height, 0);
    // The depth of 32 keeps the alpha channel in the bitmap.
    return wxBitmap(image, 32);
}

// The strip of a skin for a width: the centre stretched between the two ends; empty below 21.
const wxBitmap& prepareDecoration(StripSkin& skin, int width, int height)
{
    if (skin.prepared.IsOk() && skin.prepared.GetWidth() == width && skin.prepared.GetHeight() == height)
        return skin.prepared;
    skin.prepared = transparentBitmap(width, height);
    if (width < 21)
        return skin.prepared;
    // Each end gets 10 pixels. For a width of 100 the centre is stretched to 80 and drawn at x =
    // 10, and the right end starts at 90.
    wxMemoryDC dc(skin.prepared);
    if (ok(skin.center))
        if (wxBitmap* middle = skin.tiler.GetBitmap(width - 20, *skin.center, true))
            dc.DrawBitmap(*middle, 10, 0, true);
    draw(dc, skin.left, 0, 0);
    draw(dc, skin.right, width - 10, 0);
    // The bitmap has to leave this DC before the caller draws it into another one.
    dc.SelectObject(wxNullBitmap);
    return skin.prepared;
}

// Lets a null C string be appended to a std::wstring, which would otherwise be undefined
// behaviour.
const wchar_t* orEmpty(const wchar_t* text)
{
    return text ? text : L"";
}
} // namespace

// Counts each call but loads pictures only when no set exists. Every call needs one matching
// releaseSkins(), and the geometry and paint methods dereference gSkins unchecked, so this has to
// come before them.
void ZelCell::initSkins()
{
    ++gCells;
    if (gSkins)
        return;
    gSkins = new CellSkins();
    CellSkins& s = *gSkins;
    loadStrip(s.off, L"off");
    loadStrip(s.off2, L"off2");
    // Position is the frame index: 0 is the full strip, 5 is "_50p" and 10 is "_0p", the order
    // getCorrectDecorationIndexDependingOnFade() counts in.
    static const wchar_t* const suffixes[kFadeFrames] = {L"",     L"_90p", L"_80p", L"_70p", L"_60p", L"_50p",
                                                         L"_40p", L"_30p", L"_20p", L"_10p", L"_0p"};
    for (int i = 0; i < kFadeFrames; ++i)
    {
        loadStrip(s.on[i], std::wstring(L"on") + suffixes[i]);
        loadStrip(s.on2[i], std::wstring(L"on2") + suffixes[i]);
    }
    s.editOn = load(L"bitmap:cell/edit-on.png");
    s.editOff = load(L"bitmap:cell/edit-off.png");
    // The copy modes share a few pictures: 2 to 4, 12 and 13 have their own.
    static const int copyPicture[24] = {1, 1, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1,
                                        6, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // For example mode 2 loads copy-4-a.png and mode 12 loads copy-6-a.png, while mode 7 falls
    // back to copy-1-a.png.
    for (int i = 0; i < 24; ++i)
        s.copyMode[i] = load(L"bitmap:cell/copy-" + std::to_wstring(copyPicture[i]) + L"-a.png");
    // Not a plain countdown: masking mode 3 takes picture 2 and mode 4 takes picture 3.
    static const int maskPicture[5] = {6, 5, 4, 2, 3};
    for (int i = 0; i < 5; ++i)
        s.masking[i] = load(L"bitmap:cell/mask-" + std::to_wstring(maskPicture[i]) + L"-a.png");
    s.priority[0] = load(L"bitmap:cell/priority-1-a.png");
    // Priority 0 draws no icon; the entry is there for its size, which sets the minimum of the
    // shortcut box.
    s.priority[1] = s.priority[0];
    s.priority[2] = load(L"bitmap:cell/priority-2-a.png");
    s.assignment[0] = load(L"bitmap:cell/assignment-1.png");
    for (int i = 1; i <= 8; ++i)
        s.assignment[i] = load(L"bitmap:cell/assignment-" + std::to_wstring(i) + L".png");
}

// Clearing the pointer after the delete makes the next initSkins() load a fresh set. The bitmaps
// are held through shared pointers, so one that is also held elsewhere survives this.
void ZelCell::releaseSkins()
{
    if (--gCells > 0)
        return;
    delete gSkins;
    gSkins = nullptr;
}

// Room for the three icons a row can hold: each takes its width plus 1, and the row starts 1 pixel
// inside the edge, hence 3 * width + 4. Icons 16 wide need 52.
uint16_t ZelCell::iconRowWidth()
{
    return static_cast<uint16_t>(3 * widthOf(gSkins->copyMode[0]) + 4);
}

// Turns a fade of 1 to 0 into a frame of 0 to 10, rounding the fade down to a tenth: 0.55 gives 10
// - 5 = 5, the 50 percent strip, and 0.05 gives 10. The clamp keeps fades above 1 or below 0
// inside the arrays.
int ZelCell::getCorrectDecorationIndexDependingOnFade(float fade)
{
    const int index = 10 - static_cast<int>(std::floor(fade / 0.1f));
    return std::clamp(index, 0, 10);
}

// The bottom right corner, where doPaintBackground() puts the edit picture. It is measured from
// the "off" picture in both states, so the "on" one should have the same size; it is empty if that
// picture did not load.
wxRect ZelCell::GetEditButtonRect() const
{
    const int w = widthOf(gSkins->editOff);
    const int h = heightOf(gSkins->editOff);
    return wxRect(width_ - w, height_ - h, w, h);
}

// Has to agree with the 2, 2 position at which doPaintBackground() draws the small effect icon.
wxRect ZelCell::GetSmallEffectIconRect() const
{
    if (!effect_)
        return wxRect();
    const SharedBitmap icon = effect_->GetIcon(EIT_Small);
    return wxRect(2, 2, widthOf(icon), heightOf(icon));
}

// Returns the visual's snapshot scaled to the given size, or null when there is nothing to show.
// The pointer refers to the cell's own cached picture_, so the caller must not delete it, and a
// later call may replace its content.
const wxBitmap* ZelCell::snapshotPicture(int width, int height)
{
    if (!visual_ || width <= 0 || height <= 0)
        return nullptr;
    ZelBitmap* snapshot = visual_->GetSnapshot(0.5f);
    if (!snapshot || snapshot->GetWidth() <= 0 || snapshot->GetHeight() <= 0)
        return nullptr;
    // The cache holds while the visual, the snapshot and the size are the same; the first two are
    // compared by address.
    if (picture_.IsOk() && pictureSource_ == visual_ && pictureSnapshot_ == snapshot &&
        picture_.GetWidth() == width && picture_.GetHeight() == height)
        return &picture_;
    BlitterService* blitter = BlitterService::Instance();
    // Owns the intermediate bitmap. The raw pointer picture may refer to it, so it has to live
    // until the last blit below.
    std::unique_ptr<ZelBitmap> composed;
    ZelBitmap* picture = snapshot;
    if (visual_->HasAlphaChannel() && blitter)
    {
        // Transparent pictures show over the checkerboard.
        composed.reset(ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true));
        // The target already has the cell's size, so the checkerboard is added at its final scale
        // and is not resized with the picture.
        blitter->Blit(*snapshot, *composed);
        if (AlphaBackgroundProvider::Exists())
            AlphaBackgroundProvider::Instance()->AddBackgroundToBitmapARGB(*composed);
        picture = composed.get();
    }
    wxImage image;
    if (blitter)
    {
        image.Create(width, height, false);
        blitter->Blit(*picture, image);
    }
    else
    {
        // Without a blitter the snapshot is copied at its own size and scaled by wxImage, with no
        // checkerboard behind it. A failed copy returns before the cache is touched.
        if (!CopySnapshotInto(picture, image))
            return nullptr;
        image.Rescale(width, height);
    }
    // The picture and its keys change together, and only once the new image is complete.
    picture_ = wxBitmap(image);
    pictureSource_ = visual_;
    pictureSnapshot_ = snapshot;
    return &picture_;
}

// Paints back to front: fill, snapshot, idle strip, edit button, icons, shortcut box. It also
// stores the picture size and decorationWidth_; drawStrip() needs the latter, so this runs before
// doPaintForeground().
void ZelCell::doPaintBackground(wxDC& dc)
{
    CellSkins& s = *gSkins;
    ApplicationHost& host = ApplicationHost::Get();
    const bool live = host.GetMode() != ApplicationMode_Mixer;
    const int w = width_;
    const int h = height_;
    pictureWidth_ = w;
    // The bottom 11 rows are kept for the strip and the edit button.
    pictureHeight_ = h - 11;
    const int pw = pictureWidth_;
    const int ph = pictureHeight_;
    const bool edited = isEditedCell();

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(edited || darkStyle_ ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, w, h);

    if (const wxBitmap* picture = snapshotPicture(pw, ph))
        dc.DrawBitmap(*picture, 0, 0, false);

    // The strip ends where the edit button begins: a cell 100 wide with a button of 16 gets 84.
    // The "off" picture is measured in both states, so editing a cell does not change the strip's
    // width.
    if (w > 12)
        decorationWidth_ = w - widthOf(s.editOff);
    // Draws the idle look; doPaintForeground() puts the running state over it.
    if (decorationWidth_ > 0)
        drawStrip(dc, false, !live);

    const SharedBitmap& edit = edited ? s.editOn : s.editOff;
    draw(dc, edit, w - widthOf(edit), h - heightOf(edit));

    // Left edge of the transition icon. It moves right past a small effect icon, leaving 2 pixels
    // between them.
    int nextX = 2;
    if (effect_)
    {
        // Over a visual the effect is a small corner icon; without one its own larger icon takes
        // the whole picture area.
        if (visual_)
        {
            const SharedBitmap icon = effect_->GetIcon(EIT_Small);
            draw(dc, icon, 2, 2);
            if (ok(icon))
                nextX = icon->GetWidth() + 4;
        }
        else if (const SharedBitmap icon = effect_->GetIcon(EIT_Own); ok(icon))
        {
            const int iw = icon->GetWidth();
            const int ih = icon->GetHeight();
            // An icon that fits is centred unscaled: 48 by 48 in an area of 100 by 60 lands at 26,
            // 6.
            if (iw <= pw && ih <= ph)
                dc.DrawBitmap(*icon, pw / 2 - iw / 2, ph / 2 - ih / 2, true);
            else if (iw > 0 && ih > 0)
            {
                // Each axis is scaled by itself, so the proportions may change. The scale also
                // applies to the 2, 2 offset, and it must return to 1 because everything drawn
                // after this counts in plain pixels.
                dc.SetUserScale(static_cast<double>(pw - 4) / iw, static_cast<double>(ph - 4) / ih);
                dc.DrawBitmap(*icon, 2, 2, true);
                dc.SetUserScale(1.0, 1.0);
            }
        }
    }
    if (live && transition_ && (effect_ || visual_))
        draw(dc, transition_->GetIcon(EIT_Small), nextX, 2);

    // The row is left out as a whole when three icons might not fit.
    if (iconRowWidth_ < pw)
    {
        const int y = (ph - 2) - heightOf(s.copyMode[0]);
        int left = pw - 1; // the left edge of the last icon drawn, right to left
        auto place = [&](const SharedBitmap& icon)
        {
            if (!ok(icon))
                return;
            // With a picture width of 100 and icons 16 wide, the first lands at 82 and the next at
            // 65. A missing icon takes no space.
            left = left - icon->GetWidth() - 1;
            dc.DrawBitmap(*icon, left, y, true);
        };
        if (live || host.IsPropertyGroupActive(kDisplayGroup))
        {
            if (copyMode_ > 0 && copyMode_ < 24)
                place(s.copyMode[copyMode_]);
            if (maskingMode_ > 0 && maskingMode_ < 5)
                place(s.masking[maskingMode_]);
        }
        // Assignment belongs to mixer mode and priority to the other modes, so no more than three
        // icons are ever placed.
        if (!live && layerAssignment_ > 0 && layerAssignment_ <= 8)
            place(s.assignment[layerAssignment_]);
        if (live && priority_ > 0 && priority_ <= 2)
            place(s.priority[priority_]);
    }

    // Left out in learn mode, when drawMappingOverlay() is the one to show mappings.
    if (GetMappingTarget().GetKind() != MappingTarget::None && !isLearnMode())
    {
        const std::wstring key = GetKeyboardMappingString(GetMappingTarget());
        if (!key.empty())
        {
            wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
            // Two points below the system font but at least 6: 9 becomes 7, and 7 becomes 6.
            font.SetPointSize(std::max(6, font.GetPointSize() - 2));
            font.MakeBold();
            ThemeManager::Instance()->CovertFontToFixedDPI(font);
            dc.SetFont(font);
            wxColour colour = ThemeManager::Instance()->GetColor(kShortcutColour);
            if (!colour.IsOk())
                colour = *wxBLACK;
            dc.SetTextForeground(colour);
            dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
            dc.SetBrush(*wxWHITE_BRUSH);
            wxCoord tw = 0, th = 0;
            dc.GetTextExtent(key, &tw, &th);
            // Text plus 2 pixels on each side, but no narrower than a priority icon. Text 10 wide
            // with an icon of 16 gives a box of 16 starting at pw - 18, and the text starts at pw
            // - 15.
            const int boxW = std::max(static_cast<int>(tw) + 4, widthOf(s.priority[0]));
            const int boxH = heightOf(s.priority[0]) >= 16 ? heightOf(s.priority[0]) : 15;
            dc.DrawRectangle(pw - 2 - boxW, 2, boxW, boxH);
            dc.DrawText(key, pw - 2 - (boxW / 2 + tw / 2), boxH / 2 - th / 2 + 1);
        }
    }
}

// Draws what changes while a cell plays, over the result of doPaintBackground(). A stale tool-tip
// is rebuilt here, so its text catches up at the next paint.
void ZelCell::doPaintForeground(wxDC& dc)
{
    if (toolTipStale_)
        updateToolTipText();
    const bool mixer = ApplicationHost::Get().GetMode() == ApplicationMode_Mixer;
    bool running = false;
    // Without a cell_ running stays false, which drawStrip() relies on, since it reads the fade
    // through that pointer.
    if (cell_ && LayerList::Exists())
        running = mixer ? LayerList::Instance()->FindRunningLayerBySourceCell(*cell_) != nullptr
                        : LayerList::Instance()->FindRunningLayer(*cell_) != nullptr;
    drawStrip(dc, running, mixer);
    drawMappingOverlay(dc);
}

void ZelCell::drawDecorationMixerMode(wxDC& dc, bool running)
{
    drawStrip(dc, running, true);
}

void ZelCell::drawDecorationSynthMode(wxDC& dc, bool running)
{
    drawStrip(dc, running, false);
}

// Chooses a skin by style and running state and draws it along the bottom. Outside mixer mode a
// true running requires a non-null cell_.
void ZelCell::drawStrip(wxDC& dc, bool running, bool mixer)
{
    const int d = decorationWidth_;
    // Widths of 12 to 20 pass this test, but prepareDecoration() hands back a fully transparent
    // strip for them, so the strip becomes visible from 21 on.
    if (d <= 11)
        return;
    CellSkins& s = *gSkins;
    StripSkin* skin = darkStyle_ ? &s.off2 : &s.off;
    if (running)
    {
        // Mixer mode shows the full strip whatever the fade is.
        const int frame =
            mixer ? 0 : getCorrectDecorationIndexDependingOnFade(ZelCellState::Read(*cell_).fade);
        skin = darkStyle_ ? &s.on2[frame] : &s.on[frame];
    }
    const int ph = height_ - 11;
    // For a height of 80, ph is 69 and y is 69 + 5 - 5 = 69, right below the picture.
    const int y = ph + (height_ - ph) / 2 - 5;
    dc.DrawBitmap(prepareDecoration(*skin, d, kStripHeight), 0, y, true);
}

void ZelCell::drawMappingOverlay(wxDC& dc)
{
    const MappingEditionMode mode = ApplicationHost::Get().GetMappingEditionMode();
    // Recorded before the early return, so the mode counts as seen even when the cell has no
    // mapping to show.
    SetLearnModeSeen(mode);
    if (mode == 0 || GetMappingTarget().GetKind() == MappingTarget::None)
        return;
    // Mode 3 shows the OSC mapping, 2 the keyboard one, and any other non-zero mode the MIDI one.
    const std::wstring text = mode == 3   ? GetOscMappingString(GetMappingTarget())
                              : mode == 2 ? GetKeyboardMappingString(GetMappingTarget())
                                          : GetMidiMappingString(GetMappingTarget());
    DrawMappingOverlayAndString(dc, wxRect(0, 0, width_, height_), text, mode, mappingFocus_, false);
}

// Builds the text from parts that each end in a line break; parts with nothing to say are left
// out.
void ZelCell::updateToolTipText()
{
    std::wstring text;
    if (visual_)
    {
        const std::wstring path = visual_->GetPath().GetPath();
        const int w = visual_->GetWidth();
        const int h = visual_->GetHeight();
        wchar_t size[64] = L"";
        text += L"Visual: " + path;
        // Paths starting with # get no player name or info, and their size is given for live
        // sources alone.
        if (!path.empty() && path[0] == L'#')
        {
            if (visual_->GetType() == VST_Live && (w > 0 || h > 0))
            {
                std::swprintf(size, 64, L"\nRes: %dx%d", w, h);
                text += size;
            }
            text += L"\n";
        }
        else
        {
            text += L"\n";
            text += orEmpty(visual_->GetPlayerName());
            if (w > 0 || h > 0)
            {
                std::swprintf(size, 64, L" (%dx%d)", w, h);
                text += size;
            }
            text += L"\n";
            text += orEmpty(visual_->GetInfo());
            text += L"\n";
        }
    }
    if (effect_)
        text += std::wstring(L"Effect: ") + orEmpty(effect_->GetName()) + L"\n";
    if (GetMappingTarget().GetKind() != MappingTarget::None)
    {
        std::wstring sources;
        // Joins the mappings that exist with commas, in the order MIDI, keyboard, OSC.
        for (const std::wstring& source :
             {GetMidiMappingString(GetMappingTarget()), GetKeyboardMappingString(GetMappingTarget()),
              GetOscMappingString(GetMappingTarget())})
            if (!source.empty())
                sources += (sources.empty() ? L"" : L",") + source;
        if (!sources.empty())
            text += L"Trigger: " + sources + L"\n";
    }
    // One non-zero mode is enough to print both names.
    if (copyMode_ != 0 || maskingMode_ != 0)
        text += std::wstring(L"Mode: ") + orEmpty(PropertyList::GetBlendingModeString(copyMode_)) + L"/" +
                orEmpty(PropertyList::GetMaskingModeString(maskingMode_)) + L"\n";
    // Drops the break that closes the last part; with no parts at all the tool-tip is empty.
    const size_t end = text.rfind(L'\n');
    toolTip_ = end == std::wstring::npos ? std::wstring() : text.substr(0, end);
    toolTipStale_ = false;
}
