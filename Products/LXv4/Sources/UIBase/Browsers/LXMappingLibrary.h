#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "Framework/Observer.h"
#include "Framework/T_SimpleList.h"
#include "Model/Mappings/BankTriggerMapping.h"
#include "Model/Mappings/MappingTarget.h"

class BankTriggerMapping;
class CellTriggerMapping;
class ChannelMapping;
class NodeMappingList;
class PropertyMappingList;
class ZelKeyEater;
namespace LXv4
{
class Cell;
}

// One row of the mapping list: its three texts, the mapping it shows and what editing and
// deleting it act on.
struct MappingItem
{
    std::wstring path;
    std::wstring parameter;
    std::wstring source;
    std::wstring minimum;
    std::wstring maximum;
    ChannelMapping* channelMapping = nullptr;     // not owned
    CellTriggerMapping* triggerMapping = nullptr; // not owned
    std::unique_ptr<MappingTarget> target;        // null when the row can be neither edited nor deleted
};

// The list of every controller mapping of the project ("ID_MAPPING_LIBRARY"): control-tree
// mappings, cell parameter mappings (live mode) and cell-trigger mappings, filtered by the
// application and learn modes, following the model's mapping lists. Rows are edited through the
// mapping dialogs and deleted as one undoable step each. GUI thread only.
class LXMappingLibrary : public wxListView, public Observer, public T_SimpleList<MappingItem>
{
public:
    // What decides which mappings are listed.
    struct Modes
    {
        int applicationMode = -1; // 0 live, 1 mixer, -1 none yet
        int learnMode = 0;        // 0 off, 1 MIDI, 2 keyboard, 3 OSC
        bool onSelectedLayer = false;
    };

    LXMappingLibrary();
    ~LXMappingLibrary() override;

    void Init();
    void OnProjectChanged();
    void Reset();
    void OnApplicationModeChanged();
    void OnMappingEditionModeChanged();
    void OnPreferencesChanged();
    void SetCurrentEditedMapping(const MappingTarget& target);
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    bool IsFilled() const { return filled_; }
    int GetSortColumn() const { return sortColumn_; }
    bool IsSortDescending(int column) const { return column >= 0 && column < 3 && descending_[column]; }
    MappingItem* GetRowItem(long row) const;

    // The listing rules: a node or property mapping by its channel and node addresses, a
    // cell-trigger mapping by its channel address.
    static bool IsListed(const Modes& modes, bool nodeMapping, const std::wstring& channelURL,
                         const std::wstring& nodeURL);
    static bool IsTriggerListed(const Modes& modes, const std::wstring& channelURL);
    // "/layer/N/…" with N 1 to 8, for any parameter but the strip's six controls.
    static bool IsNumberedLayerParameter(const std::wstring& nodeURL);
    // "Midi …", "Key '…'", "OSC …", empty for other sources.
    static std::wstring getChannelDisplayStr(const std::wstring& url);
    // A row for a node or property mapping (cell: the owner of a property mapping), or for a
    // cell-trigger mapping of a bank set.
    static std::unique_ptr<MappingItem> MakeItem(ChannelMapping& mapping, LXv4::Cell* cell);
    static std::unique_ptr<MappingItem> MakeTriggerItem(CellTriggerMapping& mapping, BankSetType bankSetType);

    // The menu's commands.
    static constexpr int kEditCommand = 1;
    static constexpr int kDeleteCommand = 2;
    void EditRow(long row);
    // Every selected row's assignments go, one undo step each; false when nothing ran.
    bool DeleteSelectedRows();

private:
    struct TriggerList
    {
        BankTriggerMapping* list;
        BankSetType type;
    };

    Modes currentModes() const;
    void appendRow(std::unique_ptr<MappingItem> item);
    void writeRow(long row, MappingItem& item);
    long findRow(const void* mapping) const;
    void deleteRow(long row);
    void addMapping(ChannelMapping& mapping, LXv4::Cell* cell);
    void addTrigger(CellTriggerMapping& mapping, BankSetType type);
    void updateMapping(const void* mapping, std::unique_ptr<MappingItem> item);

    void onColumnClick(wxListEvent& event);
    void onActivated(wxListEvent& event);
    void onRightClick(wxListEvent& event);
    void onMenu(wxCommandEvent& event);

    bool filled_ = false;
    Modes modes_;
    int sortColumn_ = 0;
    bool descending_[3] = {false, false, false};
    ZelKeyEater* keyEater_;
    // What the last build observes.
    NodeMappingList* nodes_ = nullptr;
    std::vector<TriggerList> triggers_;
    std::map<PropertyMappingList*, LXv4::Cell*> cells_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXMappingLibrary);
};
