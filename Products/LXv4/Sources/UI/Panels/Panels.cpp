#include "UI/Panels/Panels.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Application/LayerDispatcher.h"
#include "Framework/Trace.h"
#include "Framework/WatchedVariable.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Model/Project.h"
#include "UI/ThemeManager.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXLayerPreview, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(LXLayerPreviewPane, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(LXMasterPreviewPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(LXGlobalTransitionPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(LayerMappingPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(BankMappingPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(ZelFileBrowser, wxGenericDirCtrl);

wxIMPLEMENT_DYNAMIC_CLASS(ZelLibraryTree, wxTreeCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(ZelEffectLibrary, ZelLibraryTree);
wxIMPLEMENT_DYNAMIC_CLASS(ZelTransitionLibrary, ZelLibraryTree);
wxIMPLEMENT_DYNAMIC_CLASS(ZelSourceLibrary, ZelLibraryTree);
wxIMPLEMENT_DYNAMIC_CLASS(ZelVisualLibrary, ZelLibraryTree);
wxIMPLEMENT_DYNAMIC_CLASS(LXMappingLibrary, wxListCtrl);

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

// A bank of cells: the matrix as a grid of the project's cells with their names (a click starts or
// stops a cell through the layer dispatcher), or a two-octave keyboard.
class BankViewPlaceholder : public wxPanel
{
public:
    BankViewPlaceholder(wxWindow* parent, int type, int bank) : wxPanel(parent), type_(type), bank_(bank)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &BankViewPlaceholder::onPaint, this);
        Bind(wxEVT_LEFT_DOWN, &BankViewPlaceholder::onClick, this);
    }

private:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 4;

    Bank* bank() const
    {
        if (!Project::Exists())
            return nullptr;
        BankSet* set = Project::Instance()->GetBankSet(type_);
        return set ? set->GetBank(bank_) : nullptr;
    }

    wxRect cellRect(int index) const
    {
        const wxSize size = GetClientSize();
        const int w = (size.x - 6) / kColumns;
        const int h = (size.y - 6) / kRows;
        return wxRect(4 + index % kColumns * w, 4 + index / kColumns * h, w - 4, h - 4);
    }

    void onClick(wxMouseEvent& event)
    {
        Bank* cells = bank();
        LayerDispatcher* dispatcher = LayerDispatcher::Instance();
        if (type_ != 0 || !cells || !dispatcher)
            return;
        for (int i = 0; i < std::min(cells->GetCellCount(), kColumns * kRows); ++i)
            if (cellRect(i).Contains(event.GetPosition()))
            {
                LXv4::Cell& cell = cells->GetCell(i);
                Trace::UserLog(__FILE_NAME__, __LINE__, L"Cell %d of bank %d triggered", i + 1, bank_ + 1);
                dispatcher->Dispatch(cell, true, 0);
                Refresh();
                return;
            }
    }

    void onPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(wxBrush(theme(static_cast<ThemeColorDefinition>(9), wxColour(20, 21, 24))));
        dc.Clear();
        const wxSize size = GetClientSize();
        dc.SetPen(wxPen(theme(static_cast<ThemeColorDefinition>(14), wxColour(60, 63, 72))));
        dc.SetBrush(wxBrush(theme(static_cast<ThemeColorDefinition>(27), wxColour(34, 35, 41))));
        if (type_ == 0)
        {
            Bank* cells = bank();
            dc.SetFont(ThemeManager::Instance()->smallFont.IsOk() ? ThemeManager::Instance()->smallFont
                                                                  : GetFont());
            for (int i = 0; i < kColumns * kRows; ++i)
            {
                const wxRect r = cellRect(i);
                LXv4::Cell* cell = cells && i < cells->GetCellCount() ? &cells->GetCell(i) : nullptr;
                const bool running = cell && cell->IsRunning();
                dc.SetBrush(
                    wxBrush(running ? theme(static_cast<ThemeColorDefinition>(15), wxColour(217, 130, 43))
                                    : theme(static_cast<ThemeColorDefinition>(27), wxColour(34, 35, 41))));
                dc.DrawRoundedRectangle(r, 3);
                if (!cell)
                    continue;
                WatchedVariable* text = cell->FindVariable(VarID::TEXT);
                const std::wstring name = text ? text->GetString() : std::wstring();
                if (name.empty() || name == L"TEXT")
                    continue;
                dc.SetTextForeground(running ? wxColour(18, 18, 18) : wxColour(164, 168, 178));
                // A long name is cut at its cell's edges, never drawn over the neighbours.
                const wxRect inside = wxRect(r).Deflate(4);
                wxDCClipper clip(dc, inside);
                dc.DrawLabel(wxString(name), inside, wxALIGN_CENTER);
            }
        }
        else
        {
            const int keys = 15;
            const int w = (size.x - 6) / keys;
            dc.SetBrush(wxBrush(theme(kThemeColorText, wxColour(201, 204, 211))));
            for (int k = 0; k < keys; ++k)
                dc.DrawRectangle(4 + k * w, 4, w - 2, size.y - 8);
            dc.SetBrush(wxBrush(theme(static_cast<ThemeColorDefinition>(23), wxColour(13, 13, 15))));
            for (int k = 0; k < keys - 1; ++k)
                if (k % 7 != 2 && k % 7 != 6)
                    dc.DrawRectangle(4 + k * w + w * 2 / 3, 4, w * 2 / 3, (size.y - 8) * 3 / 5);
            dc.SetTextForeground(wxColour(93, 97, 107));
            dc.DrawText(wxString::Format(wxS("keyboard bank %d: keys will show their cells here"), bank_ + 1),
                        8, size.y - 20);
        }
    }

    int type_;
    int bank_;
};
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

ParameterPanel::ParameterPanel(wxWindow* parent, LXFrame* frame, wxWindowID id, const wxPoint& position,
                               const wxSize& size, long style)
    : ZelAUINoteBook(parent, id, position, size, style), frame_(frame)
{
}

void ParameterPanel::Reset()
{
    if (GetPageCount() > 0)
        return;
    AddPage(new PlaceholderPage(this, wxS("The selected layer's visual, effect, display and transition")),
            wxS("Layer"));
    AddPage(new PlaceholderPage(this, wxS("The selected cell's parameters")), wxS("Cell"));
    AddPage(new PlaceholderPage(this, wxS("The layer output's crossfader transitions")), wxS("Output"));
}

BankViewNotebook::BankViewNotebook(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                   const wxSize& size, long style)
    : ZelAUINoteBook(parent, id, position, size, style)
{
}

void BankViewNotebook::CreateBankViews()
{
    for (int bank = 0; bank < kBankCount; ++bank)
        AddPage(new BankViewPlaceholder(this, type_, bank), wxString::Format(wxS("%d"), bank + 1), bank == 0);
}

void BankViewNotebook::Reset()
{
    if (GetPageCount() > 0)
        SetSelection(0);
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
    AddPage(new PlaceholderPage(this, wxS("The source previewer: the visual under the mouse")),
            wxS("Preview"));
}

void LXLayerPreviewPane::Init()
{
    darken(this);
}

void LXLayerPreviewPane::OnLayerChanged(Layer*)
{
    Refresh();
}

void LXLayerPreviewPane::changePreviewPanelSize(bool small)
{
    if (small == small_)
        return;
    small_ = small;
    Layout();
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

void LayerMappingPanel::Init()
{
    darken(this);
}

void BankMappingPanel::Init(int)
{
    darken(this);
}

void ZelFileBrowser::Init()
{
    darken(this);
    if (wxTreeCtrl* tree = GetTreeCtrl())
        darken(tree);
}

void ZelLibraryTree::InitTree(const wxString& root, const wxString& holds)
{
    DeleteAllItems();
    darken(this);
    const wxTreeItemId top = AddRoot(root);
    AppendItem(top, wxS("(will list ") + holds + wxS(")"));
    Expand(top);
}

void LXMappingLibrary::Init()
{
    darken(this);
    ClearAll();
    AppendColumn(wxS("Control"), wxLIST_FORMAT_LEFT, 160);
    AppendColumn(wxS("Mapped to"), wxLIST_FORMAT_LEFT, 160);
}

void LXMappingLibrary::Reset()
{
    DeleteAllItems();
}
