#include "UIBase/Theme/ThemeManager.h"

#include <cmath>

#include <cwchar>
#include <string>

#include <tinyxml.h>
#include <wx/dc.h>
#include <wx/settings.h>

#include "Files/XmlInput.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "System/StringService.h"

namespace
{
// Theme names longer than this are cut before they name a folder.
constexpr std::size_t kMaxThemeName = 127;

wxFont systemFont(int points, bool bold)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(points);
    if (bold)
        font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}
} // namespace

ThemeManager::ThemeManager() = default;

void ThemeManager::Init(const std::wstring& themeName)
{
    themeName_ = themeName;
    std::wstring folder = themeName.substr(0, kMaxThemeName);
    StringService::ToLower(folder);
    Path::SetAlias(L"bitmap", (L"res:bitmaps/" + folder).c_str());
    readColormap();
    initFonts();
}

void ThemeManager::initFonts()
{
    controlFont = systemFont(12, false);
    smallFont = systemFont(11, false);
    smallBoldFont = systemFont(11, true);
    largeBoldFont = wxFont(15, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    tinyFont = wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

void ThemeManager::readColormap()
{
    ZelResourcesService* resources = ZelResourcesService::Instance();
    if (!resources)
        return;
    const std::wstring text = resources->CreateBuffer(Path(L"bitmap:colormap.xml", true), false);
    if (text.empty())
        return;
    std::string utf8;
    if (!StringService::Native_to_MultiByte(text, utf8) || !XmlInput::Prepare(utf8))
        return;
    TiXmlDocument document;
    document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
        return;
    TiXmlElement* root = document.FirstChildElement("MORVANE_colormap");
    if (!root)
        return;
    for (TiXmlElement* color = root->FirstChildElement("COLOR"); color;
         color = color->NextSiblingElement("COLOR"))
    {
        int id = -1;
        std::wstring value;
        for (const TiXmlAttribute* a = color->FirstAttribute(); a; a = a->Next())
        {
            if (std::string(a->Name()) == "ID")
                id = a->IntValue();
            else if (std::string(a->Name()) == "VALUE")
                value = StringService::Convert(std::string(a->Value()));
        }
        if (id != -1 && !value.empty())
            colors_[id] = wxColour(wxString(value));
        else
            Trace::UserLog(__FILE_NAME__, __LINE__, L"error reading color definition (%d,%ls)", id,
                           value.c_str());
    }
}

wxColour ThemeManager::GetColor(ThemeColorDefinition id) const
{
    auto found = colors_.find(static_cast<int>(id));
    return found == colors_.end() ? wxColour() : found->second;
}

wxColour ThemeManager::GetColorOr(ThemeColorDefinition id, const wxColour& otherwise) const
{
    const wxColour colour = GetColor(id);
    return colour.IsOk() ? colour : otherwise;
}

wxColour ThemeManager::GetReadableTextColor(const wxColour& background) const
{
    const wxColour text = GetColor(static_cast<ThemeColorDefinition>(12));
    auto luminance = [](const wxColour& c) { return 0.299 * c.Red() + 0.587 * c.Green() + 0.114 * c.Blue(); };
    if (text.IsOk() && background.IsOk() && std::abs(luminance(text) - luminance(background)) >= 64.0)
        return text;
    return GetColor(kThemeColorText);
}

wxSize ThemeManager::PixelSizeFromPointSizeWithFixedDPI(int points)
{
    return wxSize(0, static_cast<int>(points * 96.0 / 72.0 + 0.5));
}

int ThemeManager::FitTextInRectForDC(const wxRect& rect, const wxString& text, wxDC& dc, bool widen,
                                     int start, int minimum) const
{
    if (start == -1)
        start = controlFont.IsOk() ? controlFont.GetPointSize() : 12;
    wxFont font = dc.GetFont();
    if (!font.IsOk())
        font = controlFont.IsOk() ? controlFont : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const wxRect target(0, 0, rect.GetWidth(), rect.GetHeight());
    int size = start;
    for (;;)
    {
        font.SetPointSize(size);
        wxCoord width = 0;
        wxCoord height = 0;
        dc.GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
        // Widening adds to the width only: the text keeps its own height.
        if (widen)
            width += font.GetPixelSize().GetHeight() / 4;
        if (target.Contains(wxRect(0, 0, width, height)))
            return size;
        --size;
        if (size <= minimum)
            return minimum;
    }
}
