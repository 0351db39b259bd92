#include "UI/Panels/Panels.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/LayerDispatcher.h"
#include "Framework/Trace.h"
#include "Framework/WatchedVariable.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Model/Project.h"
#include "UI/ThemeManager.h"
#include "UIBase/Widgets/LXSourcePreviewPanel.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXMasterPreviewPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(LXGlobalTransitionPanel, wxPanel);

namespace
{
wxColour theme(ThemeColorDefinition id, const wxColour& fallback)
{
    const wxColour colour = ThemeManager::Instance()->GetColor(id);
    return colour.IsOk() ? colour : fallback;
}

void darken(wxWindow* window)
{
    window->SetBackgroundColour(theme(kThemeColorPanel, wxColour(27, 28, 32)));
    window->SetForegroundColour(theme(kThemeColorText, wxColour(201, 204, 211)));
}
} // namespace

PlaceholderPage::PlaceholderPage(wxWindow* parent, const wxString& holds) : wxPanel(parent), holds_(holds)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &PlaceholderPage::onPaint, this);
}

void PlaceholderPage::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(theme(kThemeColorPanelDark, wxColour(22, 23, 26))));
    dc.Clear();
    dc.SetTextForeground(wxColour(110, 114, 124));
    dc.DrawText(holds_, 10, 10);
}

InfoSourcePreviewBook::InfoSourcePreviewBook(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                             const wxSize& size, long style)
    : ZelAUINoteBook(parent, id, position, size, style)
{
}

void InfoSourcePreviewBook::Init()
{
    zone_ = new wxTextCtrl(this, wxID_ANY, wxS("Point at a control to read what it does."), wxDefaultPosition,
                           wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxBORDER_NONE);
    darken(zone_);
    AddPage(zone_, wxS("Info"), true);
    // The source previewer's page holds its own texts and bar.
    if (auto* preview = dynamic_cast<LXSourcePreviewPanel*>(
            wxXmlResource::Get()->LoadPanel(this, wxS("ID_SOURCE_PREVIEW_PANEL"))))
    {
        AddPage(preview, wxS("Preview"));
        preview->InitPanel(preview);
    }
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error: the source previewer's page could not be built");
}

void LXMasterPreviewPanel::Init(BankViewNotebook* matrix, BankViewNotebook* keyboard)
{
    matrix_ = matrix;
    keyboard_ = keyboard;
    darken(this);
}

wxWindow* LXMasterPreviewPanel::GetDisplayWindow()
{
    wxWindow* display = FindWindow(wxS("ID_MASTER_DISPLAY"));
    return display ? display : this;
}

void LXGlobalTransitionPanel::Init()
{
    darken(this);
}
