#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/string.h>

class wxDC;

// What the notebook's tab art and dock art share, and the texts that must keep to a box: glyphs
// from 1-bit patterns, captions cut to a width, fonts fitted to a height, the light contrast of a
// colour, the command chosen in a popup menu. GUI thread only.
namespace ZelAuiArtTools
{
// A 16 x 16 glyph from sixteen rows of sixteen characters ('#' drawn in colour, anything else
// see-through).
wxBitmap GlyphFromRows(const char* const rows[16], const wxColour& colour);
// The text as it is when it fits max pixels, else the longest beginning that fits with "..." after.
wxString ChopText(wxDC& dc, const wxString& text, int max);
// Sets on dc the font, made smaller point by point (down to 6 points) while the line of text is
// taller than height pixels, and gives the text's extent in the font set.
wxSize FitFontToHeight(wxDC& dc, const wxFont& font, const wxString& text, int height);
// A skin picture "<folder>/<name>", decoded once and shared (the bitmap cache); empty when it cannot
// be read.
wxBitmap LoadSkin(const wchar_t* folder, const wchar_t* name);
// A lighter form of a colour (much lighter for a dark one), for gradients.
wxColour LightContrastColour(const wxColour& colour);
} // namespace ZelAuiArtTools

// Pushed on a window while its popup menu is open: keeps the id of the command chosen.
class ZelAuiCommandCapture : public wxEvtHandler
{
public:
    int GetCommandId() const { return lastId_; }
    bool ProcessEvent(wxEvent& event) override;

private:
    int lastId_ = 0;
};
