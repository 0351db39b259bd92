#pragma once

#include <array>
#include <memory>

#include <wx/bitmap.h>

#include "ActionRecorder/Action.h"
#include "Application/AutoPlay.h"
#include "Framework/Observer.h"
#include "Framework/T_CallbackObserver.h"
#include "Model/Mappings/BankTriggerMapping.h"
#include "UIBase/Widgets/ZelAUINoteBook.h"

class BankSet;
class BankView;
class CellTriggerMapping;
namespace LXv4
{
class Cell;
}

// The 32 banks of one bank set, one bank view per page. Keeps the bank set's active bank and the
// tab icons that mark it (a left click on a tab makes its bank the active one, a right click only
// shows it), hands the values of the bank set's cell-trigger mappings to the cell of that number
// in the active bank whichever page is shown, and records and replays bank changes. GUI thread
// only; trigger-mapping notices arrive on the UI tick.
class BankViewNotebook : public ZelAUINoteBook,
                         public Observer,
                         public T_CallbackObserver<BankViewNotebook>,
                         public ActionTarget,
                         public AutoPlayBanks
{
public:
    static constexpr int kBankCount = 32;

    BankViewNotebook();
    BankViewNotebook(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                     long style);
    ~BankViewNotebook() override;

    void SetType(BankViewNotebookType type) { type_ = type; }
    BankViewNotebookType GetType() const { return type_; }
    // Once, at start-up, after SetType.
    void CreateBankViews();
    // Binds the project's bank set of this notebook's type (after every project change).
    void OnProjectChanged();
    // Unbinds (before the project is rebuilt).
    void Reset();
    void OnActiveBankChanged();
    // True when one of the views shows the cell (it is then redrawn).
    bool RefreshCell(LXv4::Cell& cell);
    void RefreshCells();
    void RefreshBankNames();
    // index 0 to 31.
    BankView* GetBankView(int index) { return views_[static_cast<size_t>(index)]; }
    BankView* GetSelectedBankView();
    // What the automatic player walks: the shown page's bank and the cells of every bank view.
    int GetSelectedBankIndex() override;
    int GetBankCellCount(int bank) override;
    AutoPlayCell* GetBankCell(int bank, int index) override;
    BankSet* GetBankSet() const { return bankSet_; }
    int GetActiveIndex() const { return activeIndex_; }

    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    void onAction(const Action& action) override;
    void onRecorderStatusChange(Observable& observable, ObservableData* data);
    // Makes a page's bank the active bank (and records the change while recording).
    void checkActiveBank(int index);
    void setPageDecoration(int index, bool active);
    void onCellMappingChanged(int cellId);

private:
    void construct();
    // Selects a page without the tab handlers acting on it.
    void selectQuietly(int index);
    void observeMappings(bool observe);
    void observeList(BankTriggerMapping& list, bool observe);
    void onLeftClick(wxAuiNotebookEvent& event);
    void onRightClick(wxAuiNotebookEvent& event);

    std::array<BankView*, kBankCount> views_{}; // owned by the pages
    BankSet* bankSet_ = nullptr;                // not owned
    int activeIndex_ = -1;
    BankViewNotebookType type_ = BankViewNotebookType_None;
    int recorderStatus_ = 0;
    bool recorderObserved_ = false;
    bool selecting_ = false;
    std::shared_ptr<wxBitmap> activeBankBitmap_;
    std::shared_ptr<wxBitmap> inactiveBankBitmap_;

    wxDECLARE_DYNAMIC_CLASS(BankViewNotebook);
};
