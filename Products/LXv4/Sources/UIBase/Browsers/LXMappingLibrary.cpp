/*
 * Shows the project's mappings as rows and keeps them in step with the model. OnProjectChanged
 * takes a snapshot of the modes, subscribes to the mapping lists and adds the rows that pass the
 * filter; ObserverUpdate then adds, rewrites or removes single rows, and Reset undoes it all
 * before a new fill. A row's item data points at a MappingItem held by the list base class, so row
 * and item have to come and go together. Deleting works through commands on the model, and the
 * rows follow from its notices.
 */
#include "UIBase/Browsers/LXMappingLibrary.h"

#include <cwchar>
#include <set>

#include <wx/menu.h>

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/ClearCellAssignmentCommand.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/Control/ControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Mappings/CellTriggerMapping.h"
#include "Model/Mappings/NodeMapping.h"
#include "Model/Mappings/NodeMappingList.h"
#include "Model/Mappings/PropertyMapping.h"
#include "Model/Mappings/PropertyMappingList.h"
#include "Model/Project.h"
#include "Model/T_ObservableSimpleList.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/MappingEditionHost.h"
#include "UIBase/Widgets/ZelKeyEater.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXMappingLibrary, wxListView);

namespace
{
bool startsWith(const std::wstring& text, const wchar_t* prefix)
{
    // A text shorter than the prefix does not match: "mid" fails against "midi", and an empty
    // address matches none of the prefixes used here.
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

std::wstring format(const wchar_t* pattern, const wchar_t* word, int first, int second = 0)
{
    wchar_t buffer[64];
    // Arguments beyond those the pattern names are ignored, so a pattern with one number can leave
    // second at 0.
    std::swprintf(buffer, 64, pattern, word, first, second);
    return buffer;
}

std::wstring rangeText(float value)
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.2f", static_cast<double>(value));
    return buffer;
}

// The learn mode shows only the mappings of its own input.
bool learnModeShows(int learnMode, const std::wstring& channelURL)
{
    switch (learnMode)
    {
    case 1:
        return startsWith(channelURL, L"midi");
    case 2:
        return startsWith(channelURL, L"keyboard");
    case 3:
        return startsWith(channelURL, L"osc");
    // Every other mode shows all inputs, mappings with an empty address included; modes 1 to 3
    // hide those.
    default:
        return true;
    }
}

// The kind of mapping dialog for a channel address: 1 MIDI, 2 keyboard, 3 OSC, 0 none.
int dialogKind(const std::wstring& url)
{
    if (startsWith(url, L"midi"))
        return 1;
    if (startsWith(url, L"keyboard"))
        return 2;
    if (startsWith(url, L"osc"))
        return 3;
    // EditRow takes 0 as "nothing to open".
    return 0;
}

std::wstring channelURLOf(const MappingItem& item)
{
    // MakeItem sets the first pointer and MakeTriggerItem the second. An item with neither reads
    // as an empty address.
    if (item.channelMapping)
        return item.channelMapping->GetChannelURL();
    if (item.triggerMapping)
        return item.triggerMapping->GetMappingString();
    return std::wstring();
}
} // namespace

LXMappingLibrary::LXMappingLibrary() : T_SimpleList<MappingItem>(true, false), keyEater_(new ZelKeyEater())
{
    PushEventHandler(keyEater_);
}

LXMappingLibrary::~LXMappingLibrary()
{
    // Unsubscribes while the object is still whole, so no list is left holding an observer that is
    // gone.
    Reset();
    // The window keeps a plain pointer to the pushed handler, so it has to come off the chain
    // before it is deleted.
    RemoveEventHandler(keyEater_);
    delete keyEater_;
}

void LXMappingLibrary::Init()
{
    // Drops columns as well as rows, so the ones appended next get the indexes 0 to 4 that
    // writeRow fills.
    ClearAll();
    AppendColumn(wxS("Path"), wxLIST_FORMAT_LEFT, 80);
    AppendColumn(wxS("Parameter"), wxLIST_FORMAT_LEFT, 80);
    AppendColumn(wxS("Source"), wxLIST_FORMAT_LEFT, 50);
    AppendColumn(wxS("Min"), wxLIST_FORMAT_LEFT, 30);
    AppendColumn(wxS("Max"), wxLIST_FORMAT_LEFT, 30);
    Bind(wxEVT_LIST_COL_CLICK, &LXMappingLibrary::onColumnClick, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &LXMappingLibrary::onActivated, this);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &LXMappingLibrary::onRightClick, this);
    Bind(wxEVT_MENU, &LXMappingLibrary::onMenu, this, kEditCommand);
    Bind(wxEVT_MENU, &LXMappingLibrary::onMenu, this, kDeleteCommand);
}

bool LXMappingLibrary::IsNumberedLayerParameter(const std::wstring& url)
{
    // "/layer/" takes positions 0 to 6, the layer digit 7, a separator 8, and the parameter starts
    // at 9. In "/layer/3/KILL" the digit is 3 and the parameter KILL, which gives false;
    // "/layer/selected/KILL" already fails on the 's' at position 7.
    if (!startsWith(url, L"/layer/") || url.size() < 9 || url[7] < L'1' || url[7] > L'8')
        return false;
    const std::wstring parameter = url.substr(9);
    // These parameters belong to a layer by number, so they stay listed when the rest gives way to
    // the selected layer. They match as prefixes: a name that merely begins with SELECT is
    // excepted too.
    for (const wchar_t* strip : {L"PLAYSTOP", L"KILL", L"SELECT", L"TRANSPARENCY", L"DECKA", L"DECKB"})
        if (startsWith(parameter, strip))
            return false;
    return true;
}

bool LXMappingLibrary::IsListed(const Modes& modes, bool nodeMapping, const std::wstring& channelURL,
                                const std::wstring& nodeURL)
{
    // The input filter applies to both kinds of mapping; the address rules below concern node
    // mappings alone.
    if (!learnModeShows(modes.learnMode, channelURL))
        return false;
    if (!nodeMapping)
        return true;
    if (startsWith(nodeURL, L"/layer"))
    {
        // Mode 0 hides every layer address. In the other modes the selected-layer preference picks
        // one of two views: when on, "/layer/3/KILL" stays but other parameters of layer 3 go;
        // when off, the numbered ones stay and "/layer/selected" goes.
        if (modes.applicationMode == 0)
            return false;
        if (modes.onSelectedLayer && IsNumberedLayerParameter(nodeURL))
            return false;
        if (!modes.onSelectedLayer && startsWith(nodeURL, L"/layer/selected"))
            return false;
    }
    if (modes.applicationMode == 0)
        for (const wchar_t* mixerOnly :
             {L"/control/PREVIEWDECK", L"/control/CROSSFADER", L"/control/FULLA", L"/control/FULLB"})
            if (startsWith(nodeURL, mixerOnly))
                return false;
    return true;
}

bool LXMappingLibrary::IsTriggerListed(const Modes& modes, const std::wstring& channelURL)
{
    return learnModeShows(modes.learnMode, channelURL);
}

std::wstring LXMappingLibrary::getChannelDisplayStr(const std::wstring& url)
{
    if (startsWith(url, L"midi"))
        return L"Midi " + AssignableWidget::GetMidiChannelString(url.c_str());
    if (startsWith(url, L"keyboard"))
        return L"Key '" + AssignableWidget::GetKeyboardChannelString(url.c_str()) + L"'";
    if (startsWith(url, L"osc"))
        return L"OSC " + AssignableWidget::GetOscChannelString(url.c_str());
    // An address of no known kind leaves the Source column empty.
    return std::wstring();
}

std::unique_ptr<MappingItem> LXMappingLibrary::MakeItem(ChannelMapping& mapping, LXv4::Cell* cell)
{
    auto item = std::make_unique<MappingItem>();
    // The item refers to the mapping without owning it, so the row has to go when the mapping
    // does; the Removing notice sees to that.
    item->channelMapping = &mapping;
    item->source = getChannelDisplayStr(mapping.GetChannelURL());
    item->minimum = rangeText(mapping.GetRange().minimum);
    item->maximum = rangeText(mapping.GetRange().maximum);
    if (mapping.GetMappingType() == MappingType_Node)
    {
        auto& node = static_cast<NodeMapping&>(mapping);
        // A node that is not found leaves path and parameter empty, but the target is still made
        // from the address, so the row can be edited and deleted.
        if (ControlNode* found = ControlRoom::Instance()->GetRoot().FindChild(node.GetNodeURL(), false))
        {
            item->parameter = found->GetName();
            if (found->GetParent())
                item->path = found->GetParent()->GetName();
        }
        item->target = std::make_unique<MappingTarget>(MappingTarget::ForControlPath(node.GetNodeURL()));
        return item;
    }
    // The cast rests on the type tag: whatever is not a node mapping is taken for a property
    // mapping.
    auto& property = static_cast<PropertyMapping&>(mapping);
    const wchar_t* name = LXv4::Cell::GetParameterDisplayName(property.GetTarget());
    // A parameter may have no display name, and a wide string must not be built from null.
    item->parameter = name ? name : L"";
    // Without its cell a property mapping has no path and no target. Editing, deleting and finding
    // by target pass over such a row.
    if (cell)
    {
        item->path = format(L"%ls Bank %d Cell %d",
                            cell->GetBankSetType() == BankSetType_Keyboard ? L"Keyboard" : L"Matrix",
                            cell->GetBankIndex(), cell->GetCellIndex());
        item->target = std::make_unique<MappingTarget>(
            MappingTarget::ForVariable(cell->GetPropertyMappingList(), property.GetTarget()));
    }
    return item;
}

std::unique_ptr<MappingItem> LXMappingLibrary::MakeTriggerItem(CellTriggerMapping& mapping, BankSetType type)
{
    auto item = std::make_unique<MappingItem>();
    item->triggerMapping = &mapping;
    item->path =
        format(L"%ls Cell %d", type == BankSetType_Matrix ? L"Matrix" : L"Keyboard", mapping.GetCellID());
    item->parameter = L"Trigger";
    item->source = getChannelDisplayStr(mapping.GetMappingString());
    // A trigger knows a cell number but no bank, so the cell of the first bank stands as its
    // target. If the set, the bank or the cell is missing, the target stays null.
    if (BankSet* set = Project::Instance()->GetBankSet(type))
        if (Bank* first = set->GetBank(0))
            if (LXv4::Cell* cell = first->FindCell(mapping.GetCellID()))
                item->target = std::make_unique<MappingTarget>(MappingTarget::ForCell(*cell));
    return item;
}

LXMappingLibrary::Modes LXMappingLibrary::currentModes() const
{
    ApplicationHost& host = ApplicationHost::Get();
    Modes modes;
    modes.applicationMode = host.GetMode();
    modes.learnMode = host.GetMappingEditionMode();
    modes.onSelectedLayer = Project::Instance()->GetMappingOnSelectedLayer();
    return modes;
}

MappingItem* LXMappingLibrary::GetRowItem(long row) const
{
    // Also catches the -1 that the selection and search calls give for "no row", so callers can
    // pass their result straight in.
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<MappingItem*>(GetItemData(row));
}

void LXMappingLibrary::writeRow(long row, MappingItem& item)
{
    SetItem(row, 0, item.path);
    SetItem(row, 1, item.parameter);
    SetItem(row, 2, item.source);
    SetItem(row, 3, item.minimum);
    SetItem(row, 4, item.maximum);
    // The pointer ties the row to its item; findRow and the menu handlers go through it, not
    // through the texts.
    SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(&item));
}

void LXMappingLibrary::appendRow(std::unique_ptr<MappingItem> item)
{
    // The list base class takes the item over at Insert; the reference stays good because the
    // object itself does not move.
    MappingItem& kept = *item.release();
    Insert(kept);
    const long row = InsertItem(GetItemCount(), kept.path);
    writeRow(row, kept);
}

long LXMappingLibrary::findRow(const void* mapping) const
{
    // Compares addresses, so one search serves both kinds of mapping. The result is also -1 for a
    // mapping the filter kept out, a normal case that callers test for.
    for (long row = 0; row < GetItemCount(); ++row)
        if (MappingItem* item = GetRowItem(row))
            if (item->channelMapping == mapping || item->triggerMapping == mapping)
                return row;
    return -1;
}

void LXMappingLibrary::deleteRow(long row)
{
    // Fetched first, because the pointer is lost with the row. The item goes last, so no row ever
    // points at a removed one.
    MappingItem* item = GetRowItem(row);
    DeleteItem(row);
    if (item)
        Remove(*item);
}

void LXMappingLibrary::addMapping(ChannelMapping& mapping, LXv4::Cell* cell)
{
    const bool node = mapping.GetMappingType() == MappingType_Node;
    const std::wstring nodeURL = node ? static_cast<NodeMapping&>(mapping).GetNodeURL() : std::wstring();
    // The snapshot in modes_ is used, not the live modes, so a mapping inserted later is judged
    // like those of the fill.
    if (IsListed(modes_, node, mapping.GetChannelURL(), nodeURL))
        appendRow(MakeItem(mapping, cell));
}

void LXMappingLibrary::addTrigger(CellTriggerMapping& mapping, BankSetType type)
{
    if (IsTriggerListed(modes_, mapping.GetMappingString()))
        appendRow(MakeTriggerItem(mapping, type));
}

void LXMappingLibrary::updateMapping(const void* mapping, std::unique_ptr<MappingItem> item)
{
    const long row = findRow(mapping);
    // A mapping without a row has nothing to rewrite; the new item is freed with its unique_ptr.
    if (row < 0)
        return;
    MappingItem* old = GetRowItem(row);
    MappingItem& kept = *item.release();
    // New item in, row switched over, old item out: in this order the row's pointer is valid
    // throughout.
    Insert(kept);
    writeRow(row, kept);
    if (old)
        Remove(*old);
}

void LXMappingLibrary::OnProjectChanged()
{
    // A second fill would double the rows and the subscriptions, so Reset must come before a
    // refill.
    if (filled_)
        return;
    modes_ = currentModes();
    // In mode -1 nothing is listed or observed, and filled_ stays false. The -1 is kept in modes_,
    // so the next mode change is noticed and fills the list.
    if (modes_.applicationMode == -1)
        return;
    Project* project = Project::Instance();
    // Cell parameters are listed in mode 0 alone; other modes do not even observe them.
    if (modes_.applicationMode == 0)
    {
        std::unique_ptr<I_Iterator<BankSet>> sets(project->GetIterator());
        for (; !sets->IsDone(); sets->Next())
        {
            std::unique_ptr<I_Iterator<Bank>> banks(sets->CurrentItem()->GetIterator());
            for (; !banks->IsDone(); banks->Next())
            {
                Bank& bank = *banks->CurrentItem();
                for (int c = 0; c < bank.GetCellCount(); ++c)
                {
                    LXv4::Cell& cell = bank.GetCell(c);
                    PropertyMappingList& list = cell.GetPropertyMappingList();
                    // Subscribed even when empty, so that a first mapping made later gets its row.
                    // A notice names the list and not the cell, hence the lookup table.
                    list.AddObserver(*this);
                    cells_[&list] = &cell;
                    std::unique_ptr<I_Iterator<PropertyMapping>> it(list.GetIterator());
                    for (; !it->IsDone(); it->Next())
                        addMapping(*it->CurrentItem(), &cell);
                }
            }
        }
    }
    nodes_ = &ControlRoom::Instance()->GetNodeMappingList();
    // Observed in every mode that fills; IsListed decides which of the addresses get a row.
    nodes_->AddObserver(*this);
    {
        std::unique_ptr<I_Iterator<NodeMapping>> it(nodes_->GetIterator());
        for (; !it->IsDone(); it->Next())
            addMapping(*it->CurrentItem(), nullptr);
    }
    std::unique_ptr<I_Iterator<BankSet>> sets(project->GetIterator());
    for (; !sets->IsDone(); sets->Next())
    {
        BankSet& set = *sets->CurrentItem();
        // Trigger lists of the Keyboard set are neither shown nor observed.
        if (set.GetType() == BankSetType_Keyboard)
            continue;
        for (BankTriggerMapping* list :
             {&set.GetKeyboardTriggerMapping(), &set.GetMidiTriggerMapping(), &set.GetOscTriggerMapping()})
        {
            list->AddObserver(*this);
            triggers_.push_back({list, set.GetType()});
            std::unique_ptr<I_Iterator<CellTriggerMapping>> it(list->GetIterator());
            // Triggers without an address are left out here, since the filter would let them
            // through whenever the learn mode is not 1 to 3.
            for (; !it->IsDone(); it->Next())
                if (!it->CurrentItem()->GetMappingString().empty())
                    addTrigger(*it->CurrentItem(), set.GetType());
        }
    }
    filled_ = true;
}

void LXMappingLibrary::Reset()
{
    // Rows first, then the items they point at. Both are cleared even when no fill was completed.
    DeleteAllItems();
    Empty();
    if (!filled_)
        return;
    // The observed lists must still exist at this point, so Reset has to run before the cells and
    // bank sets are destroyed.
    for (auto& [list, cell] : cells_)
        list->RemoveObserver(*this);
    cells_.clear();
    if (nodes_)
        nodes_->RemoveObserver(*this);
    nodes_ = nullptr;
    for (const TriggerList& trigger : triggers_)
        trigger.list->RemoveObserver(*this);
    triggers_.clear();
    filled_ = false;
}

void LXMappingLibrary::OnApplicationModeChanged()
{
    // Compared with the snapshot, so a notice that changes nothing keeps the rows, selection and
    // scroll position.
    if (currentModes().applicationMode != modes_.applicationMode)
    {
        // Without the Reset the fill would return at once, as filled_ is still set. Going from
        // mode 0 to -1 thus leaves an empty list, and going on to 1 fills it again.
        Reset();
        OnProjectChanged();
    }
}

void LXMappingLibrary::OnMappingEditionModeChanged()
{
    // The learn mode is part of the row filter, so a change needs a full refill.
    if (currentModes().learnMode != modes_.learnMode)
    {
        Reset();
        OnProjectChanged();
    }
}

void LXMappingLibrary::OnPreferencesChanged()
{
    // Other preferences do not touch the rows; this one swaps numbered layer parameters for those
    // of the selected layer.
    if (currentModes().onSelectedLayer != modes_.onSelectedLayer)
    {
        Reset();
        OnProjectChanged();
    }
}

void LXMappingLibrary::ObserverUpdate(Observable& observable, ObservableData* data)
{
    // The sender is recognised by address: the node list first, then the trigger lists, and what
    // is left is taken for a cell's property list. The cast matters, as the Observable part of an
    // object may lie at another address than the object.
    if (nodes_ && &observable == static_cast<Observable*>(nodes_))
    {
        auto* change = dynamic_cast<TSimpleListObsData<NodeMapping>*>(data);
        // A notice with other data, or with no item, is ignored.
        if (!change || !change->GetItem())
            return;
        NodeMapping& mapping = *change->GetItem();
        if (change->GetKind() == TSimpleListObsData<NodeMapping>::Inserting)
            addMapping(mapping, nullptr);
        else if (change->GetKind() == TSimpleListObsData<NodeMapping>::Removing)
        {
            // The mapping may have been filtered out, so having no row to delete is not an error.
            if (const long row = findRow(&mapping); row >= 0)
                deleteRow(row);
        }
        else if (change->GetKind() == TSimpleListObsData<NodeMapping>::Changed)
            updateMapping(&mapping, MakeItem(mapping, nullptr));
        return;
    }
    for (const TriggerList& trigger : triggers_)
        if (&observable == static_cast<Observable*>(trigger.list))
        {
            auto* change = dynamic_cast<TSimpleListObsData<CellTriggerMapping>*>(data);
            if (!change || !change->GetItem())
                return;
            CellTriggerMapping& mapping = *change->GetItem();
            if (change->GetKind() == TSimpleListObsData<CellTriggerMapping>::Inserting)
                addTrigger(mapping, trigger.type);
            else if (change->GetKind() == TSimpleListObsData<CellTriggerMapping>::Removing)
            {
                if (const long row = findRow(&mapping); row >= 0)
                    deleteRow(row);
            }
            else if (change->GetKind() == TSimpleListObsData<CellTriggerMapping>::Changed)
                updateMapping(&mapping, MakeTriggerItem(mapping, trigger.type));
            return;
        }
    auto* change = dynamic_cast<TSimpleListObsData<PropertyMapping>*>(data);
    if (!change || !change->GetItem())
        return;
    // Stays null when the sender is not in the table; MakeItem then leaves path and target empty.
    LXv4::Cell* cell = nullptr;
    for (auto& [list, owner] : cells_)
        if (&observable == static_cast<Observable*>(list))
            cell = owner;
    PropertyMapping& mapping = *change->GetItem();
    if (change->GetKind() == TSimpleListObsData<PropertyMapping>::Inserting)
        addMapping(mapping, cell);
    else if (change->GetKind() == TSimpleListObsData<PropertyMapping>::Removing)
    {
        if (const long row = findRow(&mapping); row >= 0)
            deleteRow(row);
    }
    else if (change->GetKind() == TSimpleListObsData<PropertyMapping>::Changed)
        updateMapping(&mapping, MakeItem(mapping, cell));
}

void LXMappingLibrary::SetCurrentEditedMapping(const MappingTarget& target)
{
    // Path becomes the current column, so the next click on its header flips its direction.
    sortColumn_ = 0;
    long found = -1;
    // Stops at the first row with an equal target. Items without a target cannot match.
    for (long row = 0; row < GetItemCount() && found < 0; ++row)
        if (MappingItem* item = GetRowItem(row))
            if (item->target && *item->target == target)
                found = row;
    // Without a match the user's selection is left as it was.
    if (found < 0)
        return;
    Focus(found);
    EnsureVisible(found);
    Select(found, true);
    EnsureVisible(found);
    // Several rows can be selected at once, so the others are cleared; Edit and Delete then act on
    // the found row alone.
    for (long row = 0; row < GetItemCount(); ++row)
        if (row != found && IsSelected(row))
            Select(row, false);
}

void LXMappingLibrary::EditRow(long row)
{
    MappingItem* item = GetRowItem(row);
    if (!item || !item->target)
        return;
    // Read from the mapping itself, as the Source text is made for display: an address beginning
    // with "osc" gives 3.
    const int kind = dialogKind(channelURLOf(*item));
    MappingEditionHost* host = MappingEditionHost::Instance();
    if (kind == 0 || !host)
        return;
    // No control asked: the dialog stands over the main window and has no Apply.
    host->ShowMappingDialog(kind, *item->target, nullptr);
}

bool LXMappingLibrary::DeleteSelectedRows()
{
    // The rows go as the model tells of each removal, so the targets are taken first.
    std::vector<MappingTarget> targets;
    for (long row = GetFirstSelected(); row >= 0; row = GetNextSelected(row))
        if (MappingItem* item = GetRowItem(row))
            if (item->target)
                targets.push_back(*item->target);
    // Row numbers would not do here: with rows 2 and 5 selected, removing row 2 turns row 5 into
    // row 4. The targets are copies and outlive the items they came from.
    for (const MappingTarget& target : targets)
        CommandProcessor::Instance()->Execute(*new ClearCellAssignmentCommand(target, nullptr));
    // False means no command was run, either because nothing was selected or because no selected
    // row had a target.
    if (targets.empty())
        return false;
    if (wxWindow* main = ApplicationHost::Get().GetMainWindow())
        main->Refresh(false);
    return true;
}

void LXMappingLibrary::onColumnClick(wxListEvent& event)
{
    const int column = event.GetColumn();
    // Min and Max, columns 3 and 4, are ignored, which also keeps the index within the three
    // columns handled here.
    if (column < 0 || column > 2)
        return;
    // Each column remembers its own direction. From column 0, clicks on 1, 1, 2, 1 select column
    // 1, flip it, move to 2 and come back to 1 still flipped.
    if (column == sortColumn_)
        descending_[column] = !descending_[column];
    else
        sortColumn_ = column;
}

void LXMappingLibrary::onActivated(wxListEvent& event)
{
    EditRow(event.GetIndex());
}

void LXMappingLibrary::onRightClick(wxListEvent& event)
{
    if (!GetRowItem(event.GetIndex()))
        return;
    wxMenu menu;
    // Editing takes a single row, so several selected rows are offered deletion only.
    if (GetSelectedItemCount() > 1)
        menu.Append(kDeleteCommand, wxGetTranslation(wxS("Delete Mappings...")));
    else
    {
        menu.Append(kEditCommand, wxGetTranslation(wxS("Edit Mapping...")));
        menu.Append(kDeleteCommand, wxGetTranslation(wxS("Delete Mapping...")));
    }
    // The mouse position is in screen coordinates, while PopupMenu expects those of this window.
    wxPoint position = ScreenToClient(wxGetMousePosition());
    position.x += 3;
    // Returns once the menu is closed, so the menu can live on the stack; the choice reaches
    // onMenu through the bindings made in Init.
    PopupMenu(&menu, position);
}

void LXMappingLibrary::onMenu(wxCommandEvent& event)
{
    // Works on the selection, not on the row that was clicked. With nothing selected the row is -1
    // and EditRow does nothing.
    if (event.GetId() == kEditCommand)
        EditRow(GetFirstSelected());
    else if (event.GetId() == kDeleteCommand)
        DeleteSelectedRows();
}
