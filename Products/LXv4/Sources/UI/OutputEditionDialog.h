#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "UI/FixedDPIFontDialog.h"

class RenderLayer;
class RenderLayerList;
class RenderLayerManagerService;
class RenderZone;
class wxButton;
class wxCheckListBox;
class wxChoice;

// The output presets: lists the mirrored render layers, creates, duplicates, renames and deletes
// presets and ticks their zones ("surfaces"). Keeps no copy: each change goes to the render-layer
// list at once, is counted for the engine and saved to the output table. Loaded from
// "ID_OUTPUT_DIALOG"; watches the table while open (Update .. Close). GUI thread only.
class ZelOutputEditionDialog : public FixedDPIFontDialog
{
public:
    ZelOutputEditionDialog() = default;
    ~ZelOutputEditionDialog() override;

    bool Init();
    bool Show(bool show = true) override;
    void Update() override;
    // Stops watching the table; a no-op when not watching.
    bool Close(bool force = false);

    // No render layer of the list has exactly this name (case-sensitive, fixed layers and the
    // selected preset included).
    bool IsPresetNameAvailable(const std::wstring& name) const;
    // The operations of the buttons once a name is given; false when nothing was done.
    bool NewPreset(const std::wstring& name);
    bool DuplicatePreset(const std::wstring& name);
    bool RenamePreset(const std::wstring& name);
    bool DeletePreset();
    void CheckSurface(unsigned zoneRow, bool checked);
    void SelectPreset(unsigned row);
    RenderLayer* GetPresetAt(unsigned row) const;
    // The fixed layers are listed but cannot be edited.
    static bool IsEditable(const RenderLayer& layer);

private:
    void refresh();
    void applySelection(unsigned row);
    bool showNewPresetDialog(std::wstring& name);
    RenderLayer* createNewPreset(const std::wstring& name);
    void selectLayer(RenderLayer* layer);
    void save();
    RenderZone* zoneAt(unsigned row) const;
    void onRenderLayerManagerServiceUpdate();

    void onPresetSelect(wxCommandEvent& event);
    void onNewPreset(wxCommandEvent& event);
    void onDuplicatePreset(wxCommandEvent& event);
    void onRenamePreset(wxCommandEvent& event);
    void onDeletePreset(wxCommandEvent& event);
    void onSurfaceCheck(wxCommandEvent& event);

    std::map<uint32_t, uint32_t> rowToIndex_;
    std::map<uint32_t, uint32_t> indexToRow_;
    int observer_ = 0; // the service's token while watching
    wxChoice* presets_ = nullptr;
    wxButton* new_ = nullptr;
    wxButton* duplicate_ = nullptr;
    wxButton* rename_ = nullptr;
    wxButton* delete_ = nullptr;
    wxCheckListBox* surfaces_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(ZelOutputEditionDialog);
    wxDECLARE_EVENT_TABLE();
};
