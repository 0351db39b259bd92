#pragma once

#include <string>

#include "Framework/T_Installable.h"

class Bank;
class Layer;
class Transition;
class wxWindow;
namespace LXv4
{
class Cell;
}

// What the application core asks of the application object and its main window: modes, active
// banks, layer selection and changes, the cell views, controller feedback and the layer edits of
// the edit facade. The program installs its own on the UI thread at start-up; without one the
// core acts as a live-mode program with no window, editing the model directly.
// UI thread only.
class ApplicationHost : public T_Installable<ApplicationHost>
{
public:
    ~ApplicationHost() override = default;

    // 0 live, 1 mixer; and whether a property group is active (always in live mode).
    virtual int GetMode();
    // Switches the application mode as the mode menu does; nothing without a program.
    virtual void SetMode(int) {}
    // Whether controller mappings act on the selected layer, as the Mode menu's entry sets it: the
    // program ignores it in live mode and has its mapping list and parameter controls follow. The
    // default sets the project's flag and has the layer dispatcher attach the layers anew.
    virtual void SetMappingOnSelectedLayer(bool on);
    virtual bool IsPropertyGroupActive(int group);
    // 0 off, 1 MIDI, 2 computer keyboard, 3 OSC.
    virtual int GetMappingEditionMode() { return 0; }
    // The active bank of a bank set (-1 for none), and making a bank active (a bank-change
    // event when it was not the active one already).
    virtual int GetActiveBank(int bankSetType);
    virtual void SetActiveBank(int bankSetType, int bankIndex);
    // A layer's content changed (main window and feedback hear of it). The defaults tell the
    // controller feedback; a program's own host does the same besides its window work.
    virtual void OnLayerChanged(Layer* layer);
    // The layer the performer works on changed (a layer-change event with it, possibly none).
    void NotifyLayerChanged(Layer* layer);
    // Every controller mapping goes: the control tree's, the cell-trigger mappings of every bank
    // set but the keyboard's, and every cell's property mappings; then a mappings-cleared event and
    // the controller feedback starts afresh.
    void ClearMappings();

    // The application's events: 1 reset, 2 project changed, 3 mode changed, 4 active bank changed,
    // 5 layer changed (with the layer), 6 every controller mapping cleared. The default hands them
    // to the controller feedback (when it runs); a program's host that overrides it calls it too.
    enum ApplicationEvent
    {
        Event_Reset = 1,
        Event_ProjectChange = 2,
        Event_ModeChange = 3,
        Event_BankChange = 4,
        Event_LayerChange = 5,
        Event_ClearMapping = 6
    };
    virtual void NotifyApplicationEvent(int type, Layer* layer = nullptr);
    // Selects a layer as the user would (the dispatcher's selected layer by default).
    virtual void SelectLayer(Layer* layer, bool flag);
    // What the parameter panel shows: a layer, or a cell (the edited cell, null while a layer or
    // nothing is shown). The defaults only remember the cell.
    virtual void ShowLayerParameters(Layer* layer, bool)
    {
        editedCell_ = nullptr;
        editedLayer_ = layer;
        editing_ = 0;
    }
    virtual void ShowCellParameters(LXv4::Cell& cell, bool)
    {
        editedCell_ = &cell;
        editedLayer_ = nullptr;
        editing_ = 1;
    }
    // The parameter panel shows the crossfader transitions of the layer's mixer output.
    virtual void ShowOutputParameters(Layer* layer)
    {
        editedCell_ = nullptr;
        editedLayer_ = layer;
        editing_ = 2;
    }
    virtual LXv4::Cell* GetEditedCell() { return editedCell_; }
    // The layer whose parameters or output the panel shows (null for a cell or nothing), and what it
    // shows: 0 a layer, 1 a cell, 2 a layer output.
    virtual Layer* GetEditedLayer() { return editedLayer_; }
    virtual int GetEditingParameter() { return editing_; }
    // Mixer mode's switches of the property groups a triggered cell copies onto its layer,
    // remembered in the settings ("PROPERTYGROUP%d": "active" or "inactive"). Whether a group
    // counts as active is IsPropertyGroupActive (always in live mode); this is the switch itself.
    virtual void SetPropertyGroupActive(int group, bool active);
    bool GetPropertyGroupSwitch(int group);
    // Gives the layer its own mixer output, or takes it away (under the model lock).
    virtual void SetLayerOutputEnabled(Layer& layer, bool enabled);
    // The cell views redraw a cell; the controller feedback hears that a cell started or stopped.
    virtual void RefreshCell(LXv4::Cell&) {}
    virtual void OnCellTriggerChange(LXv4::Cell& cell);

    // Edits of a running layer (under the model lock).
    virtual bool SetLayerVisual(Layer& layer, const std::wstring& path);
    virtual bool ClearLayerVisual(Layer& layer);
    virtual bool SetLayerEffect(Layer& layer, const std::wstring& name);
    virtual bool ClearLayerEffect(Layer& layer);
    virtual bool SetLayerTransition(Layer& layer, const std::wstring& name);
    virtual bool ClearLayerTransition(Layer& layer);
    virtual bool SetLayerOutput(Layer& layer, int renderLayerIndex);
    // The edit facade of cell content; each marks the project modified and tells the controller
    // feedback. False when nothing was changed (unknown effect, transition or visual).
    virtual bool SetCellVisual(LXv4::Cell& cell, const std::wstring& path);
    virtual bool SetCellEffect(LXv4::Cell& cell, const std::wstring& name);
    virtual bool SetCellTransition(LXv4::Cell& cell, const std::wstring& name);
    // "%ls/%f/%f/%f/%f": an effect name and its four parameters.
    virtual bool SetCellEffectProps(LXv4::Cell& cell, const std::wstring& text);
    // The drag-and-drop text of an effect or transition with four parameter values: the name,
    // then four numbers (digits, '-', '.', a final 'f'), separated by '/'; further fields are
    // ignored. False when the name or one of the four numbers is missing.
    static bool ParseParameterText(const std::wstring& text, std::wstring& name, float values[4]);
    // A cell's whole persistent text (a "CLIPBOARDDATA" document).
    virtual bool SetCellProperties(LXv4::Cell& cell, const std::wstring& text);
    // The render layer the cell's output goes to (its RLID), -1 for none.
    virtual bool SetCellOutput(LXv4::Cell& cell, int renderLayerIndex);
    virtual bool ClearCellVisual(LXv4::Cell& cell);
    virtual bool ClearCellEffect(LXv4::Cell& cell);
    virtual bool ClearCellTransition(LXv4::Cell& cell);
    // Kills the layers that play the cell and empties it.
    virtual bool ClearCell(LXv4::Cell& cell);
    // The edit facade of whole banks. ImportBank asks for a bank file ("Choose a file", "*.lxbank")
    // and loads its "BANK" element into the bank: false when cancelled or unreadable (logged).
    // PasteBank loads a bank's persistent text; ClearBank empties every cell as ClearCell does.
    // Each change marks the project modified and tells the controller feedback.
    virtual bool ImportBank(Bank& bank);
    // Asks for a file ("*.lxbank") and writes the bank into it under an "LX_Bank" root: false when
    // cancelled or not written.
    virtual bool ExportBank(Bank& bank);
    // The bank files themselves: import reads the "BANK" element that an "LX_Bank" file's root
    // holds first into the bank; a file that is read but holds no such bank (another root or
    // first element) leaves the bank as it was and marks the project modified, one that cannot
    // be read leaves both. Export writes the bank under an "LX_Bank" root, appending ".lxbank"
    // when the path lacks it. False on failure (logged).
    bool ImportBankFile(Bank& bank, const std::wstring& path);
    bool ExportBankFile(Bank& bank, std::wstring path);
    virtual bool PasteBank(Bank& bank, const std::wstring& text);
    virtual bool ClearBank(Bank& bank);
    // Removes a visual from the project's visual library.
    virtual bool RemoveLibraryVisual(const std::wstring& path);
    // The bank views redraw a bank's cells (and its name with nameToo), or every bank view.
    virtual void RefreshBank(Bank&, bool /*nameToo*/) {}
    virtual void RefreshBankViews() {}
    // A file the user chooses to open; empty when cancelled or without a window to ask in.
    virtual std::wstring ChooseFileToOpen(const wchar_t* /*message*/, const wchar_t* /*wildcard*/)
    {
        return std::wstring();
    }
    // A file the user chooses to write (the extension of the wildcard added when missing).
    virtual std::wstring ChooseFileToSave(const wchar_t* /*message*/, const wchar_t* /*wildcard*/)
    {
        return std::wstring();
    }
    // Gives every matrix bank width x height cells (each 1 to 12): the layers, the dispatcher, the
    // edited cell and the undo history are reset first, since cells may go.
    virtual void SetMatrixSize(int width, int height);
    // How the window shows a bank set's views (2 hidden, else normal); kept by the window.
    virtual int GetBankLayout(int /*bankSetType*/) { return 0; }
    virtual void SetBankLayout(int /*bankSetType*/, int /*layout*/) {}

    // A long edit: a busy message for its duration, and the user interface kept alive between its
    // steps.
    virtual void BeginBusy(const wchar_t*) {}
    virtual void EndBusy() {}
    virtual void YieldToUI() {}

    // A layer output's crossfader transition slot (0 to 9).
    virtual void SetCrossfaderTransition(int slot, Transition* transition, Layer& layer);
    virtual void ClearCrossfaderTransition(int slot, Layer& layer);

    // The project holds unsaved changes.
    virtual void SetModified(bool modified = true) { modified_ = modified; }
    virtual bool IsModified() const { return modified_; }

    // The trigger mappings of a cell of the matrix bank set, by input kind; an empty address
    // clears the mapping.
    virtual std::wstring GetMidiMapping(LXv4::Cell& cell);
    virtual void UpdateMidiMapping(LXv4::Cell& cell, const std::wstring& address);
    virtual std::wstring GetKeyboardMapping(LXv4::Cell& cell);
    virtual void UpdateKeyboardMapping(LXv4::Cell& cell, const std::wstring& address);
    virtual std::wstring GetOscMapping(LXv4::Cell& cell);
    virtual void UpdateOscMapping(LXv4::Cell& cell, const std::wstring& address);

    // The main window (null without one): learn mode gives it the keyboard focus.
    virtual wxWindow* GetMainWindow() { return nullptr; }

    // The installed host, or a default one.
    static ApplicationHost& Get();

private:
    bool modified_ = false;
    LXv4::Cell* editedCell_ = nullptr; // not owned
    Layer* editedLayer_ = nullptr;     // not owned
    int editing_ = 0;
    // The group switches, read from the settings once. Without a stored switch the display (3)
    // and render-layer (5) groups are off: a triggered cell leaves the layer's own blending and
    // output alone.
    bool groupSwitchesRead_ = false;
    bool groupSwitches_[7] = {true, true, true, false, true, false, true};
};
