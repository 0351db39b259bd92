#pragma once

#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include "Model/Mappings/MappingTarget.h"
#include "UIBase/Menus/MenuHelper.h"

class ChannelMapping;
class wxDC;
class wxWindow;

// The learn mode: 0 off, 1 MIDI, 2 computer keyboard, 3 OSC.
using MappingEditionMode = int;

// The mix-in of every control a controller can drive: its mapping target, learning in learn mode
// (a learn event becomes an undoable assignment), the mapping entries of its context menu, the
// learn overlay and the display texts of channel addresses. GUI thread only.
class AssignableWidget : public MenuHelperCallback
{
public:
    // The ids of the entries the last menu got, -1 for those it did not get.
    enum MenuEntry
    {
        DefaultValueEntry,
        KeyMappingEntry,
        MidiMappingEntry,
        OscMappingEntry,
        ClearMappingEntry,
        kMenuEntries
    };
    static int AssignableMenuArray[kMenuEntries];

    explicit AssignableWidget(wxWindow* owner);
    virtual ~AssignableWidget();

    void SetMappingTarget(const MappingTarget& target);
    const MappingTarget& GetMappingTarget() const { return target_; }
    MappingEditionMode GetLearnModeSeen() const { return learnMode_; }
    static void SetCurrentMappingTarget(const MappingTarget& target);

    void AddMenuEntries(MenuHelper& menu) override;
    void ProcessMenuEvent(wxCommandEvent& event) override;

    virtual void drawMappingOverlay(wxDC& dc);
    virtual void treatMidiChannel(std::wstring& url);
    virtual void treatKeyboardChannel(std::wstring& url);
    virtual void treatOscChannel(std::wstring& url);
    // A learn event (MIDI, keyboard or OSC) to the treatment of its kind.
    void treatMappingEvent(wxCommandEvent& event);

    static void treatMidiChannel(const MappingTarget& target, const std::wstring& url, wxWindow* owner);
    static void treatKeyboardChannel(const MappingTarget& target, const std::wstring& url, wxWindow* owner);
    static void treatOscChannel(const MappingTarget& target, const std::wstring& url, wxWindow* owner);

    static void ResetValue(const MappingTarget& target);
    static bool GetDefaultValue(const MappingTarget& target, float& value);

    static std::wstring GetMidiSourceURL(const MappingTarget& target);
    static std::wstring GetKeyboardSourceURL(const MappingTarget& target);
    static std::wstring GetOscSourceURL(const MappingTarget& target);
    // The variable or control-path mapping of one input kind (1 MIDI, 2 keyboard, 3 OSC) of the
    // target; null for a cell's trigger, which has no range, and for no mapping.
    static ChannelMapping* FindChannelMapping(const MappingTarget& target, int kind);
    static std::wstring GetMidiMappingString(const MappingTarget& target);
    static std::wstring GetKeyboardMappingString(const MappingTarget& target);
    static std::wstring GetOscMappingString(const MappingTarget& target);
    static std::wstring GetMidiChannelString(const wchar_t* url);
    static std::wstring GetKeyboardChannelString(const wchar_t* url);
    static std::wstring GetOscChannelString(const wchar_t* url);

    static void DrawMappingOverlayAndString(wxDC& dc, wxRect rect, const std::wstring& text,
                                            MappingEditionMode mode, bool focused, bool highlighted);
    // Where the mapping text goes: its box in the top right corner of rect, never taller than rect,
    // and the text's top left corner.
    static wxRect MappingTextBox(const wxRect& rect, wxSize text, wxPoint& textOrigin);
    // Where the name of the learned kind ("MIDI", "KEY", "OSC") goes: at the left of rect, centred
    // in its height, clear of the mapping text's box (an empty box when there is no text). False
    // when it does not fit whole: the overlay then shows only its tint.
    static bool MappingLabelOrigin(const wxRect& rect, wxSize label, const wxRect& box, wxPoint& origin);
    static const wchar_t* MappingKindLabel(MappingEditionMode mode);

protected:
    wxWindow* GetOwner() const { return owner_; }
    // For widgets that draw their overlay themselves.
    void SetLearnModeSeen(MappingEditionMode mode) { learnMode_ = mode; }
    // Binds the owner window's learn events (MIDI, keyboard, OSC) to treatMappingEvent, its focus
    // to the current mapping target and a repaint (focus events go on), and, with contextMenu, its
    // right button to the context menu of this mix-in's entries. Called by the widget's constructor.
    void BindLearnEvents(bool contextMenu);

private:
    MappingEditionMode learnMode_ = 0;
    MappingTarget target_;
    wxWindow* owner_;
};
