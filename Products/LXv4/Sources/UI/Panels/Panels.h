#pragma once

#include <string>

#include <wx/defs.h>
#include <wx/dirctrl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include "UI/Panels/BankViewNotebook.h"
#include "UI/Panels/ParameterPanel.h"
#include "UIBase/Panels/LayerMappingPanel.h"
#include "UIBase/Widgets/ZelAUINoteBook.h"

class Layer;
class LXFrame;
class wxTextCtrl;
namespace LXv4
{
class Cell;
}

// The panels, notebooks and browsers the main window is built from, with what the window calls of
// them. Their real contents (cell grids, parameter pages, browsers of effects and visuals, layer
// strips) come later; until then each shows a page that says what it will hold. GUI thread.

// A page that names what it will hold.
class PlaceholderPage : public wxPanel
{
public:
    PlaceholderPage(wxWindow* parent, const wxString& holds);
    const wxString& GetHolds() const { return holds_; }

private:
    void onPaint(wxPaintEvent&);
    wxString holds_;
};

// The notebook with the context-help zone and the source previewer.
class InfoSourcePreviewBook : public ZelAUINoteBook
{
public:
    InfoSourcePreviewBook(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                          long style);
    void Init();
    wxTextCtrl* GetInformationZone() const { return zone_; }

private:
    wxTextCtrl* zone_ = nullptr;
};

// The master and preview panel; its display window is the master displayer's.
class LXMasterPreviewPanel : public wxPanel
{
public:
    void Init(BankViewNotebook* matrix, BankViewNotebook* keyboard);
    wxWindow* GetDisplayWindow();

private:
    BankViewNotebook* matrix_ = nullptr;
    BankViewNotebook* keyboard_ = nullptr;
    wxDECLARE_DYNAMIC_CLASS(LXMasterPreviewPanel);
};

class LXGlobalTransitionPanel : public wxPanel
{
public:
    void Init();
    wxDECLARE_DYNAMIC_CLASS(LXGlobalTransitionPanel);
};
