/*
 * Shows the banks of one bank set as notebook pages and keeps the page, its decoration and the
 * application's active bank in step. The selected page and the active bank are separate:
 * activeIndex_ holds the active one, while a right click can show another page without activating
 * it. Tab changes and replayed actions go to checkActiveBank, which tells the application; the
 * change comes back through OnActiveBankChanged, which selects the page. The notebook also
 * observes the trigger mappings of its bank set, to trigger cells and refresh their look.
 * CreateBankViews comes before OnProjectChanged, which fills the views and starts the observing.
 */
#include "UI/Panels/BankViewNotebook.h"

#include <memory>

#include <wx/app.h>
#include <wx/window.h>

#include "ActionRecorder/ActionRecorderService.h"
#include "ActionRecorder/BankChangeAction.h"
#include "Application/ApplicationHost.h"
#include "Application/CellActionTargets.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Mappings/BankTriggerMapping.h"
#include "Model/Mappings/CellTriggerMapping.h"
#include "Model/Project.h"
#include "Model/T_ObservableSimpleList.h"
#include "Services/Channel.h"
#include "UIBase/BankViews/KeyboardBankView.h"
#include "UIBase/BankViews/MatrixBankView.h"
#include "UIBase/Widgets/ZelCell.h"

// Creation by class name uses the default constructor, so both constructors share construct.
wxIMPLEMENT_DYNAMIC_CLASS(BankViewNotebook, ZelAUINoteBook);

namespace
{
using MappingNotice = TSimpleListObsData<CellTriggerMapping>;

// The bank set a notebook of this type shows.
int bankSetTypeOf(BankViewNotebookType type)
{
    switch (type)
    {
    case BankViewNotebookType_Matrix:
        return BankSetType_Matrix;
    case BankViewNotebookType_Keyboard:
        return BankSetType_Keyboard;
    default:
        // No bank set has this number; OnProjectChanged takes a negative value as a notebook
        // without banks.
        return -1;
    }
}
} // namespace

BankViewNotebook::BankViewNotebook()
{
    construct();
}

BankViewNotebook::BankViewNotebook(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                   const wxSize& size, long style)
    : ZelAUINoteBook(parent, id, position, size, style)
{
    construct();
}

void BankViewNotebook::construct()
{
    activeBankBitmap_ = BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:panels/active-bank.png"));
    inactiveBankBitmap_ =
        BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:panels/unactive-bank.png"));
    Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGING, &BankViewNotebook::onLeftClick, this);
    Bind(wxEVT_AUINOTEBOOK_TAB_RIGHT_DOWN, &BankViewNotebook::onRightClick, this);
    ActionRecorderService* recorder = ActionRecorderService::Instance();
    RegisterCallback(recorder->GetStatusNotifier(), &BankViewNotebook::onRecorderStatusChange);
    recorderObserved_ = true;
    // The notifier reports changes, so the status at this moment has to be asked for once.
    recorderStatus_ = recorder->GetStatus();
}

BankViewNotebook::~BankViewNotebook()
{
    // The mappings and lists hold this object as an observer, so it is taken off them before it
    // goes. The recorder's notifier is left afterwards, and only if that service still exists.
    Reset();
    if (recorderObserved_ && ActionRecorderService::Exists())
        UnregisterCallback(ActionRecorderService::Instance()->GetStatusNotifier());
}

// Needs type_ to be set; for a type other than matrix or keyboard it adds no page. View i becomes
// page i, and the code depends on that: activeIndex_ is used both as a page number and as an index
// into views_.
void BankViewNotebook::CreateBankViews()
{
    for (int i = 0; i < kBankCount; ++i)
    {
        BankView* view = nullptr;
        if (type_ == BankViewNotebookType_Keyboard)
            view = new KeyboardBankView();
        else if (type_ == BankViewNotebookType_Matrix)
            view = new MatrixBankView();
        else
            return;
        view->CreateView(this, wxID_ANY, wxPoint(0, 0), wxSize(0, 0), wxBORDER_NONE,
                         wxString::Format(wxS("Matrix %d"), i + 1));
        view->Init();
        views_[static_cast<size_t>(i)] = view;
        // Adding the first page selects it, which can send a page-changing event. The flag makes
        // onLeftClick ignore it, so building the pages does not activate a bank.
        selecting_ = true;
        AddPage(view, wxString::Format(wxS("Bank %d"), i + 1), i == 0);
        selecting_ = false;
    }
}

// Adds or removes this notebook on the list and on each mapping in it. The list reports insertions
// and removals, a mapping reports that it was triggered, so both are needed. Calls have to come in
// pairs, or a mapping would go on pointing at this notebook.
void BankViewNotebook::observeList(BankTriggerMapping& list, bool observe)
{
    if (observe)
        list.AddObserver(*this);
    else
        list.RemoveObserver(*this);
    // The iterator is handed over to the caller, hence the owning pointer.
    std::unique_ptr<I_Iterator<CellTriggerMapping>> it(list.GetIterator());
    for (; !it->IsDone(); it->Next())
        if (observe)
            it->CurrentItem()->AddObserver(*this);
        else
            it->CurrentItem()->RemoveObserver(*this);
}

void BankViewNotebook::observeMappings(bool observe)
{
    if (!bankSet_)
        return;
    observeList(bankSet_->GetMidiTriggerMapping(), observe);
    observeList(bankSet_->GetKeyboardTriggerMapping(), observe);
    observeList(bankSet_->GetOscTriggerMapping(), observe);
}

// Moves the notebook to the bank set of the current project, or to none. The order matters: it
// leaves the old mappings first, while bankSet_ still points to them, and observes the new ones
// last, when views and active index are settled. The old bank set therefore has to be alive when
// this is called, unless Reset has run before.
void BankViewNotebook::OnProjectChanged()
{
    observeMappings(false);
    bankSet_ = nullptr;
    activeIndex_ = -1;
    const int setType = bankSetTypeOf(type_);
    if (setType >= 0 && Project::Exists())
        bankSet_ = Project::Instance()->GetBankSet(setType);
    // A view whose bank the project does not have forgets the one it showed: that bank went with
    // the previous project.
    for (int i = 0; i < kBankCount; ++i)
        if (BankView* view = views_[static_cast<size_t>(i)])
        {
            if (Bank* bank = bankSet_ ? bankSet_->GetBank(i) : nullptr)
                view->OnProjectChanged(*bank);
            else
                view->Reset();
        }
    if (!bankSet_)
        return;
    for (int i = 0; i < kBankCount; ++i)
        setPageDecoration(i, false);
    Bank* active = bankSet_->GetActiveBank();
    // An index without a page is ignored and the notebook keeps the page it shows. activeIndex_ is
    // then read back from the notebook, so it names the page really selected.
    if (active && active->GetIndex() >= 0 && active->GetIndex() < static_cast<int>(GetPageCount()))
        selectQuietly(active->GetIndex());
    activeIndex_ = GetSelection();
    if (activeIndex_ >= 0)
    {
        if (Bank* bank = bankSet_->GetBank(activeIndex_))
            ApplicationHost::Get().SetActiveBank(bankSet_->GetType(), bank->GetIndex());
        setPageDecoration(activeIndex_, true);
    }
    observeMappings(true);
}

void BankViewNotebook::Reset()
{
    observeMappings(false);
    bankSet_ = nullptr;
    for (BankView* view : views_)
        if (view)
            view->Reset();
}

// Selects a page without activating its bank: SetSelection sends the same page-changing event as a
// click, and onLeftClick drops it while selecting_ is set.
void BankViewNotebook::selectQuietly(int index)
{
    selecting_ = true;
    SetSelection(static_cast<size_t>(index));
    selecting_ = false;
}

void BankViewNotebook::setPageDecoration(int index, bool active)
{
    if (index < 0 || index >= static_cast<int>(GetPageCount()))
        return;
    const std::shared_ptr<wxBitmap>& icon = active ? activeBankBitmap_ : inactiveBankBitmap_;
    // A missing or invalid icon gives an empty bundle, which leaves the tab without a picture.
    SetPageBitmap(static_cast<size_t>(index),
                  icon && icon->IsOk() ? wxBitmapBundle(*icon) : wxBitmapBundle());
    if (BankView* view = dynamic_cast<BankView*>(GetPage(static_cast<size_t>(index))))
        view->SetActive(active);
}

// Makes the bank at this index the active one: moves the decoration, tells the application and
// redraws both pages. It does not select the page, which is left to wxWidgets after a click and to
// OnActiveBankChanged otherwise.
void BankViewNotebook::checkActiveBank(int index)
{
    // Stands before the comparison below, so choosing the bank that is already active is recorded
    // as well.
    if (recorderStatus_ == ActionRecorderService::Status_Recording)
        CellActionTargets::RecordBankChange(type_, index);
    if (index == activeIndex_)
        return;
    if (activeIndex_ >= 0)
        setPageDecoration(activeIndex_, false);
    if (index < 0 || index >= static_cast<int>(GetPageCount()))
        return;
    auto* view = dynamic_cast<BankView*>(GetPage(static_cast<size_t>(index)));
    if (!view)
        return;
    const int previous = activeIndex_;
    // Set first: the application tells the window, which asks this notebook again.
    activeIndex_ = index;
    // If bank 3 is chosen while 0 is active, activeIndex_ is already 3 here. The call that comes
    // back through OnActiveBankChanged then finds 3 equal to 3 and stops, where it would otherwise
    // activate the bank over and over.
    if (bankSet_ && view->GetBank())
        ApplicationHost::Get().SetActiveBank(bankSet_->GetType(), view->GetBank()->GetIndex());
    setPageDecoration(index, true);
    if (previous >= 0 && previous < static_cast<int>(GetPageCount()))
        GetPage(static_cast<size_t>(previous))->Refresh(false);
    view->Refresh(false);
}

void BankViewNotebook::OnActiveBankChanged()
{
    if (!bankSet_)
        return;
    // Taken before anything else, because changing the page can move the focus.
    wxWindow* focused = wxWindow::FindFocus();
    Bank* active = bankSet_->GetActiveBank();
    // Stays -1 when there is no active bank or no view shows it, and no page is selected then.
    // Views are matched by the bank object they show.
    int index = -1;
    for (int i = 0; i < kBankCount; ++i)
        if (views_[static_cast<size_t>(i)] && active && views_[static_cast<size_t>(i)]->GetBank() == active)
            index = i;
    checkActiveBank(index);
    // The tab row never keeps the keyboard: computer-keyboard mappings go on working.
    if (focused && focused->GetClassInfo()->GetClassName() != wxString(wxS("wxAuiTabCtrl")))
        focused->SetFocus();
    else if (wxWindow* main = ApplicationHost::Get().GetMainWindow())
        main->SetFocus();
    if (index >= 0)
        selectQuietly(index);
}

// Stops at the first view that holds the cell; false tells the caller that it is in none of these
// banks.
bool BankViewNotebook::RefreshCell(LXv4::Cell& cell)
{
    for (BankView* view : views_)
        if (view && view->GetCell(cell))
        {
            view->RefreshCell(cell);
            return true;
        }
    return false;
}

void BankViewNotebook::RefreshCells()
{
    // Redraws the active bank's cells, which need not be those of the page on show.
    if (activeIndex_ >= 0 && views_[static_cast<size_t>(activeIndex_)])
        views_[static_cast<size_t>(activeIndex_)]->RefreshCells();
}

void BankViewNotebook::RefreshBankNames()
{
    for (BankView* view : views_)
        if (view)
            view->RefreshBankName();
}

// The page on show, which after a right click may differ from the active bank. Null when no page
// is selected.
BankView* BankViewNotebook::GetSelectedBankView()
{
    const int page = GetSelection();
    return page >= 0 ? dynamic_cast<BankView*>(GetPage(static_cast<size_t>(page))) : nullptr;
}

int BankViewNotebook::GetSelectedBankIndex()
{
    const int page = GetSelection();
    // With no page selected the result is 0, so callers cannot tell that case from the first bank.
    return page >= 0 ? page : 0;
}

int BankViewNotebook::GetBankCellCount(int bank)
{
    BankView* view = bank >= 0 && bank < kBankCount ? views_[static_cast<size_t>(bank)] : nullptr;
    return view ? view->GetCellCount() : 0;
}

AutoPlayCell* BankViewNotebook::GetBankCell(int bank, int index)
{
    // Covers a bad bank number too: its cell count is 0, so even index 0 is refused and views_ is
    // not reached with an invalid index.
    if (index < 0 || index >= GetBankCellCount(bank))
        return nullptr;
    return views_[static_cast<size_t>(bank)]->GetCell(index);
}

// Handles two kinds of news. Without data the sender is a mapping that was triggered, and its
// channel value goes to the cell; with data it is a list telling of a mapping inserted, removed or
// changed, or of the whole list being emptied.
void BankViewNotebook::ObserverUpdate(Observable& observable, ObservableData* data)
{
    if (!bankSet_)
        return;
    if (!data)
    {
        auto* mapping = dynamic_cast<CellTriggerMapping*>(&observable);
        Channel* channel = mapping ? mapping->GetChannel() : nullptr;
        if (!channel || activeIndex_ < 0 || activeIndex_ >= static_cast<int>(GetPageCount()))
            return;
        // The active bank's page, whichever is shown.
        if (auto* view = dynamic_cast<BankView*>(GetPage(static_cast<size_t>(activeIndex_))))
            view->TriggerCell(mapping->GetCellID(), channel->GetValue());
        return;
    }
    const auto* notice = dynamic_cast<const MappingNotice*>(data);
    if (!notice)
        return;
    CellTriggerMapping* mapping = notice->GetItem();
    switch (notice->GetKind())
    {
    case MappingNotice::Inserting:
        if (mapping)
        {
            // A mapping added after observeList ran is not observed yet; without this its triggers
            // would not reach the cell.
            mapping->AddObserver(*this);
            onCellMappingChanged(mapping->GetCellID());
        }
        break;
    case MappingNotice::Removing:
        if (mapping)
        {
            mapping->RemoveObserver(*this);
            onCellMappingChanged(mapping->GetCellID());
        }
        break;
    case 2: // the whole list goes
        if (auto* list = dynamic_cast<BankTriggerMapping*>(&observable))
        {
            // Takes the notebook off the list and all its mappings, which are still in the list at
            // this point, then puts it back on the list alone, so that later insertions are still
            // reported.
            observeList(*list, false);
            list->AddObserver(*this);
        }
        break;
    case MappingNotice::Changed:
        if (mapping)
            onCellMappingChanged(mapping->GetCellID());
        break;
    default:
        break;
    }
}

// Goes through the views of all banks, since a mapping names a cell by its number and not by its
// bank. The range is tested for each view because their cell counts may differ.
void BankViewNotebook::onCellMappingChanged(int cellId)
{
    for (BankView* view : views_)
    {
        if (!view || cellId < 0 || cellId >= view->GetCellCount())
            continue;
        // The mapped cell's held look goes with its old mapping.
        view->OnCellTriggered(cellId, 0.0f);
        if (ZelCell* cell = view->GetCell(cellId))
            cell->OnMappingChanged();
    }
}

void BankViewNotebook::onRecorderStatusChange(Observable&, ObservableData* data)
{
    const auto* change = dynamic_cast<ActionRecorderService::StatusNotifier::Data*>(data);
    // Falls back to asking the recorder when the notice carries no status of its own.
    recorderStatus_ = change ? change->status : ActionRecorderService::Instance()->GetStatus();
    // The active bank is recorded as recording starts, so that a replay begins in the bank the
    // actions were made in.
    if (recorderStatus_ == ActionRecorderService::Status_Recording)
        CellActionTargets::RecordBankChange(type_, activeIndex_);
}

void BankViewNotebook::onAction(const Action& action)
{
    // Other kinds of action are ignored. A replayed bank change takes the same path as a click on
    // a tab.
    if (const auto* change = dynamic_cast<const BankChangeAction*>(&action))
        checkActiveBank(change->GetBankIndex());
}

void BankViewNotebook::onLeftClick(wxAuiNotebookEvent& event)
{
    // Lets other handlers have the event as well; the notebook changes the page itself.
    event.Skip();
    if (selecting_ || type_ == BankViewNotebookType_None || !bankSet_)
        return;
    // Bound to the page-changing event, so the selection in it is the page about to be shown, not
    // the current one.
    checkActiveBank(event.GetSelection());
}

void BankViewNotebook::onRightClick(wxAuiNotebookEvent& event)
{
    // Brings the clicked page to the front but leaves the active bank alone, so mappings go on
    // triggering cells of the active one.
    if (event.GetSelection() >= 0)
        selectQuietly(event.GetSelection());
}
