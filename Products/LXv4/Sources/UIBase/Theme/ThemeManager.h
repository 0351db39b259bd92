#pragma once

#include <map>
#include <string>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include "Framework/T_Singleton.h"

class wxDC;
class wxString;

// The colour roles the interface asks the theme for (values 0 to 28; 1 and 17 are unused).
enum ThemeColorDefinition : int
{
    kThemeColorSourcePreview = 0,
    kThemeColorToolbarTop = 2,
    kThemeColorToolbarBottom = 3,
    kThemeColorPanel = 4,
    kThemeColorPanelAlternate = 5,
    kThemeColorPanelRounded = 6,
    kThemeColorPanelLightGrey = 7,
    kThemeColorPanelGrey = 8,
    kThemeColorSash = 11,
    kThemeColorPanelDark = 12,
    kThemeColorTabText = 13,
    kThemeColorPreviewBackground = 18,
    kThemeColorTabSelectedText = 21,
    kThemeColorText = 22,
    kThemeColorMeter = 24,
    kThemeColorCount = 29
};

// The process-wide theme: the folder of the skin pictures, the colour of each role from the
// theme's "colormap.xml", and the five fonts of the widgets.
//
// Threads: Init runs on the GUI thread before the engine thread starts; afterwards the map is only
// read, so the displayers may call GetColor from the engine thread without a lock.
class ThemeManager : public T_Singleton<ThemeManager>
{
public:
    ThemeManager();
    void Close() {}

    // Points the "bitmap" alias at "res:bitmaps/<theme in lower case>", reads the colour map there
    // and builds the fonts.
    void Init(const std::wstring& themeName);
    // The colour map of the folder the "bitmap" alias names, over the colours read before.
    void readColormap();
    void initFonts();

    // The colour of a role; the toolkit's invalid colour for a role the map does not hold.
    wxColour GetColor(ThemeColorDefinition id) const;
    // The colour of a role, or `otherwise` for a role the map does not hold.
    wxColour GetColorOr(ThemeColorDefinition id, const wxColour& otherwise) const;
    // The text colour of active labels, role 12; a theme whose role 12 hardly differs from the
    // background gets the general text colour instead, so that the texts stay readable.
    wxColour GetReadableTextColor(const wxColour& background) const;
    const std::wstring& GetThemeName() const { return themeName_; }
    int GetColorCount() const { return static_cast<int>(colors_.size()); }

    // Fonts are drawn at 96 DPI everywhere here, which is what the toolkit uses already.
    void CovertFontToFixedDPI(wxFont&) const {}
    static wxSize PixelSizeFromPointSizeWithFixedDPI(int points);
    // The largest point size from start (the control font's size for -1) down to above minimum at
    // which the text fits the rectangle; minimum when none does.
    int FitTextInRectForDC(const wxRect& rect, const wxString& text, wxDC& dc, bool widen, int start,
                           int minimum) const;

    // Read directly by the widgets.
    wxFont controlFont;
    wxFont smallFont;
    wxFont smallBoldFont;
    wxFont largeBoldFont;
    wxFont tinyFont;

private:
    std::wstring themeName_;
    std::map<int, wxColour> colors_;
};
