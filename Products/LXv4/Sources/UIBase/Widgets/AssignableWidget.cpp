#include "UIBase/Widgets/AssignableWidget.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "Application/ApplicationHost.h"
#include "Application/MappingEvents.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignmentCommand.h"
#include "Application/Commands/ClearCellAssignmentCommand.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/ControlVariable.h"
#include "Model/Mappings/NodeMapping.h"
#include "Model/Mappings/PropertyMapping.h"
#include "Model/Mappings/PropertyMappingList.h"
#include "Model/PropertyList.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "Services/OscChannel.h"
#include "UIBase/Widgets/MappingEditionHost.h"

int AssignableWidget::AssignableMenuArray[AssignableWidget::kMenuEntries] = {-1, -1, -1, -1, -1};

namespace
{
// The overlay icons, shared by every assignable widget from the first one on.
struct OverlayIcons
{
    std::shared_ptr<wxBitmap> midi, keyboard, osc;
};
OverlayIcons& icons()
{
    static OverlayIcons shared;
    return shared;
}

void loadIcon(std::shared_ptr<wxBitmap>& icon, const wchar_t* path)
{
    if (!icon)
        icon = BitmapResourceService::Instance()->GetBitmap(Path(path));
}

enum InputClass
{
    MidiInput,
    KeyboardInput,
    OscInput
};

ChannelMapping* findMapping(const MappingTarget& target, InputClass input)
{
    switch (target.GetKind())
    {
    case MappingTarget::Variable:
    {
        PropertyMappingList* list = target.GetPropertyMappingList();
        if (!list)
            return nullptr;
        const int id = target.GetVariableID();
        return input == MidiInput       ? static_cast<ChannelMapping*>(list->FindMIDIMapping(id))
               : input == KeyboardInput ? static_cast<ChannelMapping*>(list->FindKeyboardMapping(id))
                                        : static_cast<ChannelMapping*>(list->FindOscMapping(id));
    }
    case MappingTarget::ControlPath:
    {
        NodeMappingList& list = ControlRoom::Instance()->GetNodeMappingList();
        const wchar_t* path = target.GetControlPath().c_str();
        return input == MidiInput       ? static_cast<ChannelMapping*>(list.FindMIDIMapping(path))
               : input == KeyboardInput ? static_cast<ChannelMapping*>(list.FindKeyboardMapping(path))
                                        : static_cast<ChannelMapping*>(list.FindOscMapping(path));
    }
    default:
        return nullptr;
    }
}

std::wstring sourceURL(const MappingTarget& target, InputClass input)
{
    if (target.GetKind() == MappingTarget::CellTrigger)
    {
        LXv4::Cell* cell = target.GetCell();
        if (!cell)
            return std::wstring();
        ApplicationHost& host = ApplicationHost::Get();
        return input == MidiInput       ? host.GetMidiMapping(*cell)
               : input == KeyboardInput ? host.GetKeyboardMapping(*cell)
                                        : host.GetOscMapping(*cell);
    }
    ChannelMapping* mapping = findMapping(target, input);
    return mapping ? mapping->GetChannelURL() : std::wstring();
}

template <class AssignmentKind>
void learn(const MappingTarget& target, const std::wstring& url, wxWindow* owner, InputClass input)
{
    if (sourceURL(target, input) == url)
        return;
    CommandProcessor& processor = *CommandProcessor::Instance();
    // Inputs heard one after another on the same control replace each other in one undo step.
    if (auto* last = dynamic_cast<AssignmentKind*>(processor.GetLastUndoCommand()))
        if (last->GetTarget() == target)
            processor.Undo();
    processor.Execute(*new AssignmentKind(target, url, owner));
}

const wchar_t* const kNoteNames[12] = {L"C%d",  L"C#%d", L"D%d",  L"D#%d", L"E%d",  L"F%d",
                                       L"F#%d", L"G%d",  L"G#%d", L"A%d",  L"A#%d", L"B%d"};
} // namespace

AssignableWidget::AssignableWidget(wxWindow* owner) : owner_(owner)
{
    OverlayIcons& shared = icons();
    loadIcon(shared.midi, L"bitmap:skin/midi-mapping.png");
    loadIcon(shared.keyboard, L"bitmap:skin/keyboard-mapping.png");
    loadIcon(shared.osc, L"bitmap:skin/osc-mapping.png");
}

AssignableWidget::~AssignableWidget() = default;

void AssignableWidget::SetMappingTarget(const MappingTarget& target)
{
    target_ = target;
    if (learnMode_ != 0 && owner_)
        owner_->Refresh(false);
}

void AssignableWidget::SetCurrentMappingTarget(const MappingTarget& target)
{
    if (ApplicationHost::Get().GetMappingEditionMode() == 0)
        return;
    if (MappingEditionHost* host = MappingEditionHost::Instance())
        host->SetCurrentEditedMapping(target);
}

void AssignableWidget::AddMenuEntries(MenuHelper& menu)
{
    std::fill(std::begin(AssignableMenuArray), std::end(AssignableMenuArray), -1);
    if (target_.GetKind() == MappingTarget::None)
        return;
    if (menu.PeekNextID() >= 2)
        menu.AppendSeparator();
    const struct
    {
        MenuEntry entry;
        const wchar_t* label;
    } entries[] = {{KeyMappingEntry, L"Key Mapping..."},
                   {MidiMappingEntry, L"Midi Mapping..."},
                   {OscMappingEntry, L"OSC Mapping..."},
                   {ClearMappingEntry, L"Clear Mapping"}};
    for (const auto& e : entries)
    {
        AssignableMenuArray[e.entry] = menu.NextID();
        menu.Append(AssignableMenuArray[e.entry], e.label);
    }
    // A control path resets like a variable when it leads to an assignable node.
    bool resettable = target_.GetKind() == MappingTarget::Variable;
    if (target_.GetKind() == MappingTarget::ControlPath)
        resettable = dynamic_cast<AssignableControlNode*>(ControlRoom::Instance()->GetRoot().FindChild(
                         target_.GetControlPath(), false)) != nullptr;
    if (resettable)
    {
        menu.AppendSeparator();
        AssignableMenuArray[DefaultValueEntry] = menu.NextID();
        menu.Append(AssignableMenuArray[DefaultValueEntry], L"Default Value");
    }
}

void AssignableWidget::ProcessMenuEvent(wxCommandEvent& event)
{
    const int id = event.GetId();
    int entry = 0;
    while (entry < kMenuEntries && AssignableMenuArray[entry] != id)
        ++entry;
    if (entry == kMenuEntries || id < 0)
        return;
    switch (entry)
    {
    case DefaultValueEntry:
        ResetValue(target_);
        break;
    case KeyMappingEntry:
    case MidiMappingEntry:
    case OscMappingEntry:
        if (MappingEditionHost* host = MappingEditionHost::Instance())
            host->ShowMappingDialog(entry == MidiMappingEntry  ? 1
                                    : entry == KeyMappingEntry ? 2
                                                               : 3,
                                    target_, owner_);
        break;
    case ClearMappingEntry:
        CommandProcessor::Instance()->Execute(*new ClearCellAssignmentCommand(target_, owner_));
        break;
    }
}

void AssignableWidget::treatMidiChannel(std::wstring& url)
{
    treatMidiChannel(target_, url, owner_);
}

void AssignableWidget::treatKeyboardChannel(std::wstring& url)
{
    treatKeyboardChannel(target_, url, owner_);
}

void AssignableWidget::treatOscChannel(std::wstring& url)
{
    url += L":";
    treatOscChannel(target_, url, owner_);
}

void AssignableWidget::treatMidiChannel(const MappingTarget& target, const std::wstring& url, wxWindow* owner)
{
    learn<MIDIAssignmentCommand>(target, url, owner, MidiInput);
}

void AssignableWidget::treatKeyboardChannel(const MappingTarget& target, const std::wstring& url,
                                            wxWindow* owner)
{
    learn<KeyboardAssignmentCommand>(target, url, owner, KeyboardInput);
}

void AssignableWidget::treatOscChannel(const MappingTarget& target, const std::wstring& url, wxWindow* owner)
{
    learn<OscAssignmentCommand>(target, url, owner, OscInput);
}

void AssignableWidget::ResetValue(const MappingTarget& target)
{
    if (target.GetKind() == MappingTarget::Variable)
    {
        if (PropertyMappingList* list = target.GetPropertyMappingList())
            if (ControlVariable* variable =
                    list->GetPropertyList().FindControlVariable(target.GetVariableID()))
                variable->ResetValue();
        return;
    }
    if (target.GetKind() == MappingTarget::ControlPath)
        if (auto* node = dynamic_cast<AssignableControlNode*>(
                ControlRoom::Instance()->GetRoot().FindChild(target.GetControlPath(), false)))
            node->ResetValue();
}

bool AssignableWidget::GetDefaultValue(const MappingTarget&, float&)
{
    return false;
}

std::wstring AssignableWidget::GetMidiSourceURL(const MappingTarget& target)
{
    return sourceURL(target, MidiInput);
}

std::wstring AssignableWidget::GetKeyboardSourceURL(const MappingTarget& target)
{
    return sourceURL(target, KeyboardInput);
}

std::wstring AssignableWidget::GetOscSourceURL(const MappingTarget& target)
{
    return sourceURL(target, OscInput);
}

ChannelMapping* AssignableWidget::FindChannelMapping(const MappingTarget& target, int kind)
{
    if (kind < 1 || kind > 3)
        return nullptr;
    return findMapping(target, kind == 1 ? MidiInput : kind == 2 ? KeyboardInput : OscInput);
}

std::wstring AssignableWidget::GetMidiMappingString(const MappingTarget& target)
{
    return GetMidiChannelString(GetMidiSourceURL(target).c_str());
}

std::wstring AssignableWidget::GetKeyboardMappingString(const MappingTarget& target)
{
    const std::wstring url = GetKeyboardSourceURL(target);
    return url.empty() ? url : GetKeyboardChannelString(url.c_str());
}

std::wstring AssignableWidget::GetOscMappingString(const MappingTarget& target)
{
    const std::wstring url = GetOscSourceURL(target);
    return url.empty() ? url : GetOscChannelString(url.c_str());
}

std::wstring AssignableWidget::GetMidiChannelString(const wchar_t* url)
{
    if (!url || !*url)
        return std::wstring();
    std::wstring rest(url);
    for (int i = 0; i < 2; ++i)
    {
        const size_t colon = rest.find(L':');
        if (colon == std::wstring::npos)
            return std::wstring();
        rest.erase(0, colon + 1);
    }
    std::wstring prefix;
    if (rest.find(L"omni") == std::wstring::npos)
        prefix = std::to_wstring(std::wcstol(rest.c_str(), nullptr, 10) + 1) + L"/";
    // The part after the ':' that follows a kind's name.
    auto after = [&rest](size_t at)
    {
        const size_t colon = rest.find(L':', at);
        return colon == std::wstring::npos ? std::wstring() : rest.substr(colon + 1);
    };
    if (const size_t at = rest.find(L"note"); at != std::wstring::npos)
    {
        const long note = std::wcstol(after(at).c_str(), nullptr, 10);
        const long index = ((note % 12) + 12) % 12;
        wchar_t name[8];
        std::swprintf(name, 8, kNoteNames[index], static_cast<int>(note / 12 - 2));
        return prefix + name;
    }
    if (const size_t at = rest.find(L"cc"); at != std::wstring::npos)
        return prefix + L"cc" + after(at);
    if (rest.find(L"pb") != std::wstring::npos)
        return prefix + L"pb";
    if (rest.find(L"cat") != std::wstring::npos)
        return prefix + L"cat";
    return std::wstring();
}

std::wstring AssignableWidget::GetKeyboardChannelString(const wchar_t* url)
{
    const std::wstring text(url ? url : L"");
    if (std::count(text.begin(), text.end(), L':') > 4)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Invalid path! There were too many semicolons in it. Path: %ls", text.c_str());
        return std::wstring();
    }
    if (Channel* channel = ControllerService::Instance()->GetChannel(text))
        return channel->GetName();
    return text;
}

std::wstring AssignableWidget::GetOscChannelString(const wchar_t* url)
{
    const std::wstring text(url ? url : L"");
    if (Channel* channel = ControllerService::Instance()->GetChannel(text))
        return OscChannel::ExtractOscPath(channel->GetName());
    return text;
}

void AssignableWidget::drawMappingOverlay(wxDC& dc)
{
    learnMode_ = ApplicationHost::Get().GetMappingEditionMode();
    if (learnMode_ == 0 || target_.GetKind() == MappingTarget::None || !owner_)
        return;
    const wxSize size = owner_->GetSize();
    const std::wstring text = learnMode_ == 1   ? GetMidiMappingString(target_)
                              : learnMode_ == 2 ? GetKeyboardMappingString(target_)
                                                : GetOscMappingString(target_);
    DrawMappingOverlayAndString(dc, wxRect(0, 0, size.x, size.y), text, learnMode_,
                                wxWindow::FindFocus() == owner_, false);
}

void AssignableWidget::treatMappingEvent(wxCommandEvent& event)
{
    std::wstring url = GetMappingEventURL(event);
    if (event.GetEventType() == wxEVT_MIDI_MAPPING_EVENT)
        treatMidiChannel(url);
    else if (event.GetEventType() == wxEVT_KEYBOARD_MAPPING_EVENT)
        treatKeyboardChannel(url);
    else if (event.GetEventType() == wxEVT_OSC_MAPPING_EVENT)
        treatOscChannel(url);
}

void AssignableWidget::BindLearnEvents(bool contextMenu)
{
    for (wxEventType type : {wxEVT_MIDI_MAPPING_EVENT, wxEVT_KEYBOARD_MAPPING_EVENT, wxEVT_OSC_MAPPING_EVENT})
        owner_->Bind(wxEventTypeTag<wxCommandEvent>(type),
                     [this](wxCommandEvent& event) { treatMappingEvent(event); });
    owner_->Bind(wxEVT_SET_FOCUS,
                 [this](wxFocusEvent& event)
                 {
                     SetCurrentMappingTarget(target_);
                     owner_->Refresh(false);
                     event.Skip();
                 });
    owner_->Bind(wxEVT_KILL_FOCUS,
                 [this](wxFocusEvent& event)
                 {
                     owner_->Refresh(false);
                     event.Skip();
                 });
    if (contextMenu)
        owner_->Bind(wxEVT_RIGHT_DOWN,
                     [this](wxMouseEvent&)
                     {
                         MenuHelper menu(*this);
                         menu.Show(*owner_);
                     });
}

wxRect AssignableWidget::MappingTextBox(const wxRect& rect, wxSize text, wxPoint& textOrigin)
{
    const int width = std::max(text.x + 4, 15);
    const int height = std::min(std::max(text.y + 2, 15), rect.height);
    const wxRect box(rect.x + rect.width - width, rect.y, width, height);
    textOrigin =
        wxPoint(rect.x + rect.width - width / 2 - text.x / 2 - 1, rect.y + height / 2 - text.y / 2 + 1);
    return box;
}

bool AssignableWidget::MappingLabelOrigin(const wxRect& rect, wxSize label, const wxRect& box,
                                          wxPoint& origin)
{
    const int left = rect.x + 3;
    const int right = box.IsEmpty() ? rect.GetRight() - 2 : box.x - 3;
    if (label.x <= 0 || label.y <= 0 || label.y > rect.height || left + label.x - 1 > right)
        return false;
    origin = wxPoint(left, rect.y + (rect.height - label.y) / 2);
    return true;
}

const wchar_t* AssignableWidget::MappingKindLabel(MappingEditionMode mode)
{
    return mode == 1 ? L"MIDI" : mode == 2 ? L"KEY" : L"OSC";
}

void AssignableWidget::DrawMappingOverlayAndString(wxDC& dc, wxRect rect, const std::wstring& text,
                                                   MappingEditionMode mode, bool focused, bool highlighted)
{
    OverlayIcons& shared = icons();
    const std::shared_ptr<wxBitmap>& icon = mode == 1   ? shared.midi
                                            : mode == 2 ? shared.keyboard
                                                        : shared.osc;
    if (icon && icon->IsOk() && icon->GetWidth() > 0 && icon->GetHeight() > 0 && rect.width > 0 &&
        rect.height > 0)
    {
        const double xs = double(rect.width) / icon->GetWidth();
        const double ys = double(rect.height) / icon->GetHeight();
        dc.SetUserScale(xs, ys);
        dc.DrawBitmap(*icon, static_cast<int>(rect.x / xs), static_cast<int>(rect.y / ys), true);
        dc.SetUserScale(1.0, 1.0);
    }
    dc.SetFont(*wxSMALL_FONT);
    wxRect box;
    if (!text.empty())
    {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        dc.SetTextForeground(*wxBLACK);
        wxPoint origin;
        box = MappingTextBox(rect, dc.GetTextExtent(text), origin);
        dc.DrawRectangle(box);
        dc.DrawText(text, origin);
    }
    // The kind's name is text over the stretched tint, so that it reads the same on every size of
    // control, or is left out where it would be cut.
    const wxString label(MappingKindLabel(mode));
    wxPoint labelOrigin;
    if (rect.width > 0 && MappingLabelOrigin(rect, dc.GetTextExtent(label), box, labelOrigin))
    {
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText(label, labelOrigin);
    }
    if (focused || highlighted)
    {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(focused ? *wxBLACK_PEN : *wxLIGHT_GREY_PEN);
        dc.DrawRectangle(rect);
    }
}
