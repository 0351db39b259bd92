/*
 * Makes small pictures, fitted texts and colours for drawing code, and catches a popup menu's
 * command. The functions keep no state of their own, but the text ones measure with the caller's
 * dc: fitting changes its font, so it comes before chopping.
 */
#include "UIBase/Widgets/ZelAuiArtTools.h"

#include <cstring>
#include <memory>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"

namespace ZelAuiArtTools
{
wxBitmap GlyphFromRows(const char* const rows[16], const wxColour& colour)
{
    wxImage image(16, 16);
    image.InitAlpha();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // A null or short row leaves its missing pixels see-through instead of being read past
            // its end.
            const bool on =
                rows[y] && std::strlen(rows[y]) > static_cast<std::size_t>(x) && rows[y][x] == '#';
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            image.SetAlpha(x, y, on ? 255 : 0);
        }
    return wxBitmap(image);
}

wxString ChopText(wxDC& dc, const wxString& text, int max)
{
    if (dc.GetTextExtent(text).x <= max)
        return text;
    std::size_t good = 0;
    for (std::size_t i = 0; i < text.length(); ++i)
    {
        // When not even the dots fit, good stays 0 and the result is the bare "...", wider than
        // max.
        if (dc.GetTextExtent(text.Left(i) + wxS("...")).x > max)
            break;
        good = i;
    }
    return text.Left(good) + wxS("...");
}

wxSize FitFontToHeight(wxDC& dc, const wxFont& font, const wxString& text, int height)
{
    constexpr int kSmallestPoints = 6;
    wxFont fitted = font;
    dc.SetFont(fitted);
    wxSize extent = dc.GetTextExtent(text);
    // The loop stops at 6 points even if the line is still too tall, so the returned height can
    // exceed the limit.
    while (extent.y > height && fitted.IsOk() && fitted.GetPointSize() > kSmallestPoints)
    {
        fitted.SetPointSize(fitted.GetPointSize() - 1);
        dc.SetFont(fitted);
        extent = dc.GetTextExtent(text);
    }
    return extent;
}

wxBitmap LoadSkin(const wchar_t* folder, const wchar_t* name)
{
    // Every notebook and dock art takes the same pictures: they are decoded once and shared.
    const wxString path = wxString::Format(wxS("%ls/%ls"), folder, name);
    const std::shared_ptr<wxBitmap> bitmap =
        BitmapResourceService::Instance()->GetBitmap(Path(path.wc_str(), true));
    return bitmap && bitmap->IsOk() ? *bitmap : wxBitmap();
}

wxColour LightContrastColour(const wxColour& colour)
{
    // Dark needs all three channels below 128: (100, 100, 100) gets 160, (0, 0, 200) gets 120.
    const bool dark = colour.Red() < 128 && colour.Green() < 128 && colour.Blue() < 128;
    return colour.ChangeLightness(dark ? 160 : 120);
}
} // namespace ZelAuiArtTools

bool ZelAuiCommandCapture::ProcessEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_MENU)
    {
        // The event ends here, so no later handler runs the command; the id stays 0 when nothing
        // was chosen.
        lastId_ = event.GetId();
        return true;
    }
    return GetNextHandler() ? GetNextHandler()->ProcessEvent(event) : false;
}
