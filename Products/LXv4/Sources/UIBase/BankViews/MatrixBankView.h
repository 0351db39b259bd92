#pragma once

#include <array>
#include <memory>

#include <wx/bitmap.h>

#include "Framework/Observer.h"
#include "UIBase/BankViews/BankView.h"
#include "UIBase/BankViews/MatrixLayout.h"
#include "UIBase/Widgets/ZelBackBufferWidget.h"

class ControlVariable;

// Raised to rebuild a matrix view's cells for the project's matrix size.
wxDECLARE_EVENT(wxEVT_MATRIX_SIZE_CHANGED_EVENT, wxCommandEvent);

// One bank of the matrix bank set as a grid of columns x rows cells (at most 12 x 12), each
// framed by a skinned decoration that tells its state: idle, its controller held, preview-cell
// mode, shown in the parameter panel. The grid fills the window with 4:3 pictures. GUI thread.
class MatrixBankView : public BankView, public Observer, public ZelBackBufferWidget
{
public:
    static constexpr int kMaxCells = 144;
    static constexpr int cellSpacing_ = MatrixLayout::cellSpacing_;
    static constexpr int cellDecoBankOffset_ = MatrixLayout::cellDecoBankOffset_;

    MatrixBankView();
    ~MatrixBankView() override;

    void Init() override;
    void Close() override;
    bool OnProjectChanged(Bank& bank) override;
    void Reset() override;
    bool CreateView(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style,
                    const wxString& name) override;
    void RefreshCell(LXv4::Cell& cell) override;
    void SetActive(bool active) override;
    void OnCellTriggered(int index, float value) override;
    int HitTest(const wxPoint& point) override;
    wxRect rectForCell(int index) override { return layout_.CellRect(index); }
    wxPoint translateToCell(const wxPoint& point, int index) override;
    void showMenu() override;

    void Freeze() { ZelFreeze(); }
    void Thaw() { ZelThaw(); }
    bool IsFrozen() const { return ZelIsFrozen(); }

    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // The matrix-size command of the bank menu and of the main window; needs no view.
    static void ShowMatrixSizeDialog();

    void notifyResize();
    void onMatrixSizeChanged();
    const MatrixLayout& GetLayout() const { return layout_; }
    bool IsHeld(int index) const { return index >= 0 && index < kMaxCells && held_[index]; }
    bool IsPreviewCellMode() const { return previewCellMode_; }
    // Which of the four decorations a cell shows: 0 off, 1 on (held), 2 selection (preview-cell
    // mode), 3 edited.
    int DecorationOf(int index);

protected:
    void doCreateBackBuffer(wxBitmap& bitmap) override;
    void doPaintForeground(wxDC& dc) override;
    void doPaintBackground(wxDC& dc) override;

private:
    static constexpr int kMatrixSizeEntry = 7;
    static constexpr int kRenameEntry = 8;

    void onSize(wxSizeEvent& event);
    void onMenu(wxCommandEvent& event);
    void onMatrixSizeChangedEvent(wxCommandEvent& event);
    void drawCell(wxDC& dc, int column, int row, bool previewCellMode, wxBitmap& picture);

    MatrixLayout layout_;
    std::array<bool, kMaxCells> held_{};
    std::array<wxBitmap, 4> decorations_;    // off, on, selection, edited, for the current cell size
    ControlVariable* previewCell_ = nullptr; // observed while set
    bool observingPreviewCell_ = false;
    bool previewCellMode_ = false;

    wxDECLARE_DYNAMIC_CLASS(MatrixBankView);
    wxDECLARE_EVENT_TABLE();
};
