#pragma once

#include <string>

#include <wx/defs.h>
#include <wx/dirctrl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include "UI/Widgets/ZelAUINoteBook.h"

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

// The tabbed parameter editor of the shown layer, cell or layer output.
class ParameterPanel : public ZelAUINoteBook
{
public:
    ParameterPanel(wxWindow* parent, LXFrame* frame, wxWindowID id, const wxPoint& position,
                   const wxSize& size, long style);
    void Reset();
    void UpdatePlaybackCursor() { ++cursorUpdates_; }
    long GetCursorUpdates() const { return cursorUpdates_; }

private:
    LXFrame* frame_;
    long cursorUpdates_ = 0;
};

// The notebook of the 32 bank views of the matrix (type 0) or keyboard (type 1) bank set.
class BankViewNotebook : public ZelAUINoteBook
{
public:
    static constexpr int kBankCount = 32;
    BankViewNotebook(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                     long style);
    void SetType(int type) { type_ = type; }
    int GetType() const { return type_; }
    void CreateBankViews();
    void Reset();

private:
    int type_ = 0;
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

// One layer's live preview ("ID_LAYER<n>_PREVIEW").
class LXLayerPreview : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(LXLayerPreview);
};

// The eight layer strips.
class LXLayerPreviewPane : public wxPanel
{
public:
    void Init();
    void OnLayerChanged(Layer* layer);
    void changePreviewPanelSize(bool small);
    bool IsSmall() const { return small_; }

private:
    bool small_ = false;
    wxDECLARE_DYNAMIC_CLASS(LXLayerPreviewPane);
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

class LayerMappingPanel : public wxPanel
{
public:
    void Init();
    wxDECLARE_DYNAMIC_CLASS(LayerMappingPanel);
};

// The bank-select strip of the matrix (0) or keyboard (1) bank set.
class BankMappingPanel : public wxPanel
{
public:
    void Init(int bankSetType);
    wxDECLARE_DYNAMIC_CLASS(BankMappingPanel);
};

// The folder browser ("ID_DIRCTRL").
class ZelFileBrowser : public wxGenericDirCtrl
{
public:
    void Init();
    wxDECLARE_DYNAMIC_CLASS(ZelFileBrowser);
};

// The trees of effects, transitions, sources and visuals.
class ZelLibraryTree : public wxTreeCtrl
{
public:
    void InitTree(const wxString& root, const wxString& holds);
    wxDECLARE_DYNAMIC_CLASS(ZelLibraryTree);
};

class ZelEffectLibrary : public ZelLibraryTree
{
public:
    void Init() { InitTree(wxS("Effects"), wxS("the effect library by category")); }
    wxDECLARE_DYNAMIC_CLASS(ZelEffectLibrary);
};

class ZelTransitionLibrary : public ZelLibraryTree
{
public:
    void Init() { InitTree(wxS("Transitions"), wxS("the transition library by category")); }
    wxDECLARE_DYNAMIC_CLASS(ZelTransitionLibrary);
};

class ZelSourceLibrary : public ZelLibraryTree
{
public:
    void Init() { InitTree(wxS("Sources"), wxS("cameras, generators and shared frames")); }
    wxDECLARE_DYNAMIC_CLASS(ZelSourceLibrary);
};

class ZelVisualLibrary : public ZelLibraryTree
{
public:
    void Init() { InitTree(wxS("Visuals"), wxS("the project's visuals")); }
    wxDECLARE_DYNAMIC_CLASS(ZelVisualLibrary);
};

// The list of controller mappings.
class LXMappingLibrary : public wxListCtrl
{
public:
    void Init();
    void Reset();
    wxDECLARE_DYNAMIC_CLASS(LXMappingLibrary);
};
