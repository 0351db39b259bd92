/*
 * Shows the mirrored render layers as rows of a choice and the render zones as a check list, and
 * turns the user's actions into edits of the shared layer list. A button handler asks for a name
 * where one is needed, then calls a public operation that edits the list, tells the service to
 * update and saves. Rows are not layer indexes: refresh rebuilds two maps that translate between
 * them, and the selection code relies on those maps being current. Init has to succeed before
 * Update, which fills the controls and registers the observer. Service notifications come back
 * through onRenderLayerManagerServiceUpdate, which rebuilds the rows and selects again.
 */
#include "UI/OutputEditionDialog.h"

#include <mutex>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/xrc/xmlres.h>

#include "Framework/Trace.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "UI/LXApplication.h"
#include "UI/WindowPositioner.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelOutputEditionDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(ZelOutputEditionDialog, FixedDPIFontDialog)
    EVT_CHOICE(XRCID("ID_OUTPUT_PRESET_LIST"), ZelOutputEditionDialog::onPresetSelect)
    EVT_BUTTON(XRCID("ID_NEW_OUTPUT_PRESET"), ZelOutputEditionDialog::onNewPreset)
    EVT_BUTTON(XRCID("ID_DUPLICATE_OUTPUT_PRESET"), ZelOutputEditionDialog::onDuplicatePreset)
    EVT_BUTTON(XRCID("ID_DELETE_OUTPUT_PRESET"), ZelOutputEditionDialog::onDeletePreset)
    EVT_BUTTON(XRCID("ID_RENAME_OUTPUT_PRESET"), ZelOutputEditionDialog::onRenamePreset)
    EVT_CHECKLISTBOX(XRCID("ID_SURFACE_LIST"), ZelOutputEditionDialog::onSurfaceCheck)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{
    RenderLayerManagerService* Service()
    {
        return RenderLayerManagerService::Instance();
    }

    RenderLayerList* List()
    {
        // Null when the service is missing, so callers test one pointer for both cases. The list
        // is fetched anew for each operation and not kept in the dialog.
        RenderLayerManagerService* service = Service();
        return service ? service->GetList() : nullptr;
    }
} // namespace

ZelOutputEditionDialog::~ZelOutputEditionDialog()
{
    // The observer registered in Update captures this, so it has to be removed before the object
    // goes.
    Close();
}

// Binds the members to the controls of the loaded resource, so it runs after loading. A control
// that is not found gives a null pointer and a false result; applySelection then uses the buttons
// without testing them, so a dialog whose Init failed must not be updated.
bool ZelOutputEditionDialog::Init()
{
    const wxSize size(510, 630);
    SetSize(size);
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    SetMinSize(size);
    SetMaxSize(size);
    Layout();
    presets_ = XRCCTRL(*this, "ID_OUTPUT_PRESET_LIST", wxChoice);
    new_ = XRCCTRL(*this, "ID_NEW_OUTPUT_PRESET", wxButton);
    duplicate_ = XRCCTRL(*this, "ID_DUPLICATE_OUTPUT_PRESET", wxButton);
    rename_ = XRCCTRL(*this, "ID_RENAME_OUTPUT_PRESET", wxButton);
    delete_ = XRCCTRL(*this, "ID_DELETE_OUTPUT_PRESET", wxButton);
    surfaces_ = XRCCTRL(*this, "ID_SURFACE_LIST", wxCheckListBox);
    return presets_ && new_ && duplicate_ && rename_ && delete_ && surfaces_;
}

bool ZelOutputEditionDialog::Show(bool show)
{
    // The position is corrected before the dialog becomes visible, so it does not appear on one
    // screen and jump to another. Without a parent there is no screen to match and the position
    // stays.
    if (show && GetParent())
        WindowPositioner::makeSureWindowIsOnTheSameScreen(*GetParent(), *this);
    return FixedDPIFontDialog::Show(show);
}

void ZelOutputEditionDialog::Update()
{
    refresh();
    // A nonzero token means the dialog is already watching. Without this test a second Update
    // would register a second observer and lose the first token, which Close could then no longer
    // remove.
    if (!observer_)
        if (RenderLayerManagerService* service = Service())
            observer_ = service->AddObserver([this] { onRenderLayerManagerServiceUpdate(); });
    SelectPreset(0);
}

bool ZelOutputEditionDialog::Close(bool)
{
    if (observer_)
    {
        if (RenderLayerManagerService* service = Service())
            service->RemoveObserver(observer_);
        // Zero marks the dialog as not watching, even when the service has gone, so that a second
        // Close does nothing and a later Update can register again.
        observer_ = 0;
    }
    return true;
}

bool ZelOutputEditionDialog::IsEditable(const RenderLayer& layer)
{
    const uint32_t id = layer.GetId();
    // A layer has to be mirrored and must not carry one of the three fixed identifiers.
    // RenamePreset, DeletePreset and CheckSurface test this themselves, so disabled buttons are
    // not the sole guard.
    return layer.mirrored && id != RLID_AllOutputs && id != RLID_VospaNet && id != RLID_Diodrix;
}

// Goes from the row to a layer index through rowToIndex_, then asks the list for that index. The
// result is null for a row refresh did not fill, which is how the operations detect an invalid
// selection.
RenderLayer* ZelOutputEditionDialog::GetPresetAt(unsigned row) const
{
    RenderLayerList* list = List();
    auto found = rowToIndex_.find(row);
    if (!list || found == rowToIndex_.end())
        return nullptr;
    return list->GetRenderLayerByIndex(static_cast<int>(found->second));
}

RenderZone* ZelOutputEditionDialog::zoneAt(unsigned row) const
{
    RenderLayerManagerService* service = Service();
    if (!service)
        return nullptr;
    const auto& zones = service->GetRenderZones();
    if (row >= zones.size())
        return nullptr;
    // Walks the zone table to the given position. This matches the check list because refresh
    // appends one line per table entry in the same order, an unnamed line for a null zone
    // included; skipping an entry there would shift the ticks to other zones.
    return std::next(zones.begin(), row)->second;
}

void ZelOutputEditionDialog::refresh()
{
    RenderLayerManagerService* service = Service();
    RenderLayerList* list = List();
    if (!presets_ || !surfaces_)
        return;
    // Controls and maps are emptied before the service is tested, so without a service the dialog
    // shows nothing and GetPresetAt finds no row.
    surfaces_->Clear();
    presets_->Clear();
    rowToIndex_.clear();
    indexToRow_.clear();
    if (!service || !list)
        return;
    for (const auto& [id, zone] : service->GetRenderZones())
        surfaces_->Append(wxString(zone ? zone->name : std::wstring()));
    uint32_t row = 0;
    // Held while the table is walked and the names are read. The mutex is recursive, so the same
    // thread may lock it again further down.
    std::lock_guard<std::recursive_mutex> lock(list->mutex);
    for (const auto& [id, layer] : list->layers)
    {
        unsigned index = 0;
        // Skipped layers leave gaps in the indexes but none in the rows. With layers at indexes 0,
        // 1, 2 and 3, where 1 is not mirrored, rows 0, 1 and 2 stand for indexes 0, 2 and 3.
        if (!layer || !layer->mirrored || !service->GetRenderLayerIndex(layer, index))
            continue;
        presets_->Append(wxString(layer->GetName()));
        rowToIndex_[row] = index;
        indexToRow_[index] = row;
        ++row;
    }
}

void ZelOutputEditionDialog::SelectPreset(unsigned row)
{
    if (presets_ && row < presets_->GetCount())
        presets_->SetSelection(static_cast<int>(row));
    // Setting a choice's selection from code sends no event, so the buttons and ticks have to be
    // brought up to date here. onPresetSelect calls applySelection itself for a choice made by the
    // user.
    applySelection(row);
}

void ZelOutputEditionDialog::applySelection(unsigned row)
{
    RenderLayer* layer = GetPresetAt(row);
    if (!layer || !surfaces_)
        return;
    const bool editable = IsEditable(*layer);
    rename_->Enable(editable);
    delete_->Enable(editable);
    surfaces_->Enable(editable);
    // New and Duplicate depend on there being a zone, not on the selected preset being editable: a
    // fixed layer can be duplicated into a preset that can be edited.
    const bool anySurface = surfaces_->GetCount() > 0;
    new_->Enable(anySurface);
    duplicate_->Enable(anySurface);
    const auto& zones = layer->GetZones();
    for (unsigned i = 0; i < surfaces_->GetCount(); ++i)
    {
        RenderZone* zone = zoneAt(i);
        // A zone is ticked when the layer holds that very object; names are not compared. Ticking
        // from code sends no check event, so this loop does not come back through onSurfaceCheck.
        surfaces_->Check(i, zone && std::find(zones.begin(), zones.end(), zone) != zones.end());
        surfaces_->SetSelection(static_cast<int>(i));
    }
}

bool ZelOutputEditionDialog::IsPresetNameAvailable(const std::wstring& name) const
{
    RenderLayerList* list = List();
    if (!list)
        return true;
    std::lock_guard<std::recursive_mutex> lock(list->mutex);
    for (const auto& [id, layer] : list->layers)
        if (layer && layer->GetName() == name)
            return false;
    return true;
}

// Asks again until the name is neither empty nor in use, or the user cancels. A rejected name
// stays in the output parameter, so callers may use it only when the result is true. The
// operations do not test the name themselves: this is where duplicates are kept out.
bool ZelOutputEditionDialog::showNewPresetDialog(std::wstring& name)
{
    for (;;)
    {
        wxTextEntryDialog entry(this, wxS("Enter the name of the preset:"), wxS("Preset name"), wxString(),
                                wxOK | wxCANCEL | wxCENTRE);
        WindowPositioner::makeSureWindowIsOnTheSameScreen(*this, entry);
        if (entry.ShowModal() != wxID_OK)
            return false;
        name = entry.GetValue().ToStdWstring();
        const wxString caption(LXApplication::Instance() ? LXApplication::Instance()->GetApplicationName(true)
                                                         : std::wstring(L"Morvane"));
        if (name.empty())
            wxMessageBox(wxS("The name is empty.\nPlease input a name."), caption, wxOK | wxICON_EXCLAMATION);
        else if (!IsPresetNameAvailable(name))
            wxMessageBox(wxS("This name is already used.\nPlease input another name."), caption,
                         wxOK | wxICON_EXCLAMATION);
        else
            return true;
    }
}

void ZelOutputEditionDialog::save()
{
    // The change stays in memory either way; a table that could not be written is said, so that
    // the performer knows the presets will not be there on the next start.
    RenderLayerManagerService* service = Service();
    if (service && !service->Save())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the output presets could not be saved to \"%ls\"",
                       service->GetFilePath().c_str());
}

// Inserts an empty mirrored layer, then updates the service and saves. Null means nothing was
// inserted. DuplicatePreset builds on this and adds the zones afterwards.
RenderLayer* ZelOutputEditionDialog::createNewPreset(const std::wstring& name)
{
    RenderLayerManagerService* service = Service();
    RenderLayerList* list = List();
    if (!service || !list)
        return nullptr;
    // The identifier is one no zone or layer uses (the fixed ones included), so the insertion
    // cannot be refused.
    auto* layer = new RenderLayer(service->GenerateUniqueIdentifier());
    layer->InitMirrored(name);
    layer->Recalc();
    if (!list->InsertRenderLayer(layer))
        return nullptr;
    service->Update(false);
    save();
    return layer;
}

// Translates layer to index to row. A layer inserted since the last refresh is not in indexToRow_
// yet, and the selection then stays as it was; null is accepted, so NewPreset can pass on a failed
// creation.
void ZelOutputEditionDialog::selectLayer(RenderLayer* layer)
{
    RenderLayerManagerService* service = Service();
    unsigned index = 0;
    if (!layer || !service || !service->GetRenderLayerIndex(layer, index))
        return;
    auto row = indexToRow_.find(index);
    if (row != indexToRow_.end())
        SelectPreset(row->second);
}

bool ZelOutputEditionDialog::NewPreset(const std::wstring& name)
{
    RenderLayer* layer = createNewPreset(name);
    selectLayer(layer);
    return layer != nullptr;
}

bool ZelOutputEditionDialog::DuplicatePreset(const std::wstring& name)
{
    const int current = presets_ ? presets_->GetSelection() : wxNOT_FOUND;
    RenderLayer* source = current == wxNOT_FOUND ? nullptr : GetPresetAt(static_cast<unsigned>(current));
    if (!source)
        return false;
    // The source's zones are taken now: creating the copy refreshes the rows.
    const std::vector<RenderZone*> zones = source->GetZones();
    RenderLayer* copy = createNewPreset(name);
    if (!copy)
        return false;
    RenderLayerList* list = List();
    {
        // The zones and the recalculation go in under one lock, so other code that takes it does
        // not meet a half-filled copy. The lock ends with the block, before the update and the
        // save.
        std::lock_guard<std::recursive_mutex> lock(list->mutex);
        for (RenderZone* zone : zones)
            copy->AddZone(*zone);
        copy->Recalc();
    }
    ++list->changeCount;
    Service()->Update(false);
    // createNewPreset has already saved the copy without its zones; this second save writes them.
    save();
    selectLayer(copy);
    return true;
}

bool ZelOutputEditionDialog::RenamePreset(const std::wstring& name)
{
    const int current = presets_ ? presets_->GetSelection() : wxNOT_FOUND;
    RenderLayer* layer = current == wxNOT_FOUND ? nullptr : GetPresetAt(static_cast<unsigned>(current));
    if (!layer || !IsEditable(*layer))
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(List()->mutex);
        layer->SetName(name);
    }
    Service()->Update(true);
    save();
    // The choice still shows the old name, so the rows are rebuilt. That clears the selection,
    // which is why the row number was taken at the start and is selected again.
    refresh();
    SelectPreset(static_cast<unsigned>(current));
    return true;
}

bool ZelOutputEditionDialog::DeletePreset()
{
    const int current = presets_ ? presets_->GetSelection() : wxNOT_FOUND;
    RenderLayer* layer = current == wxNOT_FOUND ? nullptr : GetPresetAt(static_cast<unsigned>(current));
    if (!layer || !IsEditable(*layer))
        return false;
    RenderLayerList* list = List();
    {
        std::lock_guard<std::recursive_mutex> lock(list->mutex);
        // The identifier is the table's key. Erasing the entry does not release the layer, so the
        // pointer stays usable until the explicit release below.
        list->layers.erase(layer->GetId());
    }
    ++list->changeCount;
    Service()->Update(false);
    // Released only once the table no longer holds it.
    layer->Release();
    save();
    SelectPreset(0);
    return true;
}

// The zone row and the selected preset are resolved to objects before anything changes, because
// the update may rebuild the rows. An invalid row, no selection or a fixed layer leaves everything
// as it was.
void ZelOutputEditionDialog::CheckSurface(unsigned zoneRow, bool checked)
{
    const int current = presets_ ? presets_->GetSelection() : wxNOT_FOUND;
    RenderLayer* layer = current == wxNOT_FOUND ? nullptr : GetPresetAt(static_cast<unsigned>(current));
    RenderZone* zone = zoneAt(zoneRow);
    if (!layer || !zone || !IsEditable(*layer))
        return;
    RenderLayerList* list = List();
    {
        std::lock_guard<std::recursive_mutex> lock(list->mutex);
        if (checked)
            layer->AddZone(*zone);
        else
            layer->RemoveZone(*zone);
        layer->Recalc();
    }
    ++list->changeCount;
    Service()->Update(false);
    save();
    // Sets the tick for callers that did not come from a click on the list; after a click it
    // already has this value.
    if (surfaces_ && zoneRow < surfaces_->GetCount())
        surfaces_->Check(zoneRow, checked);
}

void ZelOutputEditionDialog::onRenderLayerManagerServiceUpdate()
{
    // Read before refresh, which clears the choice. If row 3 of four presets was selected and one
    // preset has gone, the count is 3, row 3 no longer exists and row 0 is selected instead.
    int row = presets_ ? presets_->GetSelection() : wxNOT_FOUND;
    if (row == wxNOT_FOUND)
        row = 0;
    refresh();
    if (!presets_ || static_cast<unsigned>(row) >= presets_->GetCount())
        row = 0;
    SelectPreset(static_cast<unsigned>(row));
}

void ZelOutputEditionDialog::onPresetSelect(wxCommandEvent&)
{
    if (presets_ && presets_->GetSelection() != wxNOT_FOUND)
        applySelection(static_cast<unsigned>(presets_->GetSelection()));
}

void ZelOutputEditionDialog::onNewPreset(wxCommandEvent&)
{
    std::wstring name;
    if (showNewPresetDialog(name))
        NewPreset(name);
}

void ZelOutputEditionDialog::onDuplicatePreset(wxCommandEvent&)
{
    std::wstring name;
    if (showNewPresetDialog(name))
        DuplicatePreset(name);
}

void ZelOutputEditionDialog::onRenamePreset(wxCommandEvent&)
{
    std::wstring name;
    if (showNewPresetDialog(name))
        RenamePreset(name);
}

void ZelOutputEditionDialog::onDeletePreset(wxCommandEvent&)
{
    DeletePreset();
}

void ZelOutputEditionDialog::onSurfaceCheck(wxCommandEvent& event)
{
    if (!surfaces_ || event.GetInt() < 0)
        return;
    // The event carries the row, and the list has already toggled the tick when it arrives, so
    // IsChecked gives the new state to apply.
    const auto row = static_cast<unsigned>(event.GetInt());
    CheckSurface(row, row < surfaces_->GetCount() && surfaces_->IsChecked(row));
}
