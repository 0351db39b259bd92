/*
 * Shows a set of skinned items and keeps the value of the selected one. RadioGroupLayout holds the
 * geometry and items_ the pictures and values, both under the same index, so AddItem feeds them
 * together. A click goes from the layout's hit test to SetSelection and then out as an event. In
 * learn mode a click only takes the focus, which makes the group the current mapping target.
 */
#include "UIBase/Widgets/ZelRadioGroup.h"

#include <cwchar>

#include <wx/dc.h>

#include "Application/MappingEvents.h"
#include "Framework/BitmapResourceService.h"
#include "UIBase/Menus/MenuHelper.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelRadioGroup, ZelBitmapWidget);

// The second press of a quick pair arrives as a double click, so it shares the handler; otherwise
// fast clicking would lose every other press.
wxBEGIN_EVENT_TABLE(ZelRadioGroup, ZelBitmapWidget) EVT_LEFT_DOWN(ZelRadioGroup::onMouseDown)
    EVT_LEFT_DCLICK(ZelRadioGroup::onMouseDown) EVT_MOTION(ZelRadioGroup::OnMouseMotion)
        EVT_LEAVE_WINDOW(ZelRadioGroup::OnLeave) EVT_RIGHT_DOWN(ZelRadioGroup::OnRightMouseDown)
            EVT_COMMAND(wxID_ANY, wxEVT_MIDI_MAPPING_EVENT, ZelRadioGroup::onMidiMappingEvent)
                EVT_COMMAND(wxID_ANY, wxEVT_KEYBOARD_MAPPING_EVENT, ZelRadioGroup::onKeyboardMappingEvent)
                    EVT_COMMAND(wxID_ANY, wxEVT_OSC_MAPPING_EVENT, ZelRadioGroup::onOscMappingEvent)
                        EVT_MENU(wxID_ANY, ZelRadioGroup::onMenu) EVT_SET_FOCUS(ZelRadioGroup::onSetFocus)
                            EVT_KILL_FOCUS(ZelRadioGroup::onKillFocus) wxEND_EVENT_TABLE()

                                ZelRadioGroup::ZelRadioGroup()
    : ZelBitmapWidget(true), AssignableWidget(this)
{
}

// Sets the layout only and does not resize the window. Call it before the first AddItem, which
// sizes the window from the layout.
void ZelRadioGroup::Init(int itemSize, int margin, bool vertical)
{
    layout_.Init(itemSize, margin, vertical);
}

namespace
{
// Loads one state's picture, or returns null if it is missing or invalid, so callers need only a
// null test. Folder "bitmap:radio" and name "mono" give "bitmap:radio/mono-on.png"; the slash is
// added unless the folder ends in '/' or ':'.
std::shared_ptr<const wxBitmap> skin(Path& folder, const wchar_t* format, const wchar_t* name)
{
    wchar_t file[256];
    std::swprintf(file, 256, format, name ? name : L"");
    std::wstring text = folder.GetText();
    if (!text.empty() && text.back() != L'/' && text.back() != L':')
        text += L'/';
    const Path path(text + file);
    auto bitmap = BitmapResourceService::Instance()->GetBitmap(path);
    return bitmap && bitmap->IsOk() ? bitmap : nullptr;
}
} // namespace

void ZelRadioGroup::AddItem(int value, Path& folder, const wchar_t* name, ContextHelpRegion region,
                            int subOffsetX, int subOffsetY)
{
    ZelRGItem item;
    item.value = value;
    item.subOffsetX = subOffsetX;
    item.subOffsetY = subOffsetY;
    item.region = region;
    item.on = skin(folder, L"%ls-on.png", name);
    item.off = skin(folder, L"%ls-off.png", name);
    item.disabled = skin(folder, L"%ls-disabled.png", name);
    // The last picture that loaded sets the item's size: disabled before off, off before on. With
    // no picture the size is 0 by 0.
    GPU::Vector2DI size(0, 0);
    for (const auto* picture : {&item.on, &item.off, &item.disabled})
        if (*picture)
            size = GPU::Vector2DI((*picture)->GetWidth(), (*picture)->GetHeight());
    layout_.AddItem(value, size);
    items_.push_back(item);
    const wxSize window = ComputeWindowSize();
    SetSize(window);
    SetMinSize(window);
    // Equal minimum and maximum sizes keep a sizer from stretching the group.
    SetMaxSize(window);
    RefreshBackground();
    Refresh(true);
}

wxSize ZelRadioGroup::ComputeWindowSize() const
{
    const GPU::Vector2DI size = layout_.ComputeWindowSize();
    return wxSize(size.x, size.y);
}

void ZelRadioGroup::SetSelection(int value)
{
    // The value is not checked against the items: one that no item has shows them all as off.
    if (value == selection_)
        return;
    selection_ = value;
    RefreshBackground();
    Refresh(true);
}

void ZelRadioGroup::doCreateBackBuffer(wxBitmap& bitmap)
{
    if (bitmap.IsOk())
        return;
    const wxSize size = ComputeWindowSize();
    if (size.x > 0 && size.y > 0)
        bitmap.Create(size.x, size.y);
}

void ZelRadioGroup::doPaintBackground(wxDC& dc)
{
    for (int i = 0; i < layout_.GetCount(); ++i)
    {
        const ZelRGItem& item = items_[i];
        // An inactive group shows the disabled picture for every item, the selected one included.
        // An item without the needed picture is left undrawn.
        const std::shared_ptr<const wxBitmap>& picture =
            !IsActive() ? item.disabled : (item.value == selection_ ? item.on : item.off);
        if (picture)
            dc.DrawBitmap(*picture, layout_.GetItem(i).corner.x, layout_.GetItem(i).corner.y, true);
    }
}

void ZelRadioGroup::doPaintForeground(wxDC& dc)
{
    drawMappingOverlay(dc);
}

void ZelRadioGroup::onMouseDown(wxMouseEvent& event)
{
    // This test comes before the active test, so an inactive group can be picked for a mapping
    // too.
    if (GetLearnModeSeen() != 0)
    {
        SetFocus();
        return;
    }
    if (!IsActive())
        return;
    // Every item under the pointer, in order: on the shared edge of two items both are chosen in
    // turn and the later one stays selected.
    for (int index : layout_.ItemsAt(event.GetX(), event.GetY()))
    {
        // SetSelection sends no event, so the click announces the choice itself, with the item's
        // value and not its index. A click on a shared edge sends two events.
        SetSelection(items_[index].value);
        wxCommandEvent announce(wxEVT_RADIOBUTTON, GetId());
        announce.SetInt(selection_);
        announce.SetEventObject(this);
        HandleWindowEvent(announce);
    }
}

void ZelRadioGroup::OnMouseMotion(wxMouseEvent& event)
{
    const int index = layout_.HoveredItem(event.GetX(), event.GetY());
    // A group without items has no help to show.
    if (index < 0)
        return;
    // The help region belongs to the item, so it is set again on each move before the help is
    // shown.
    SetRegion(items_[index].region);
    ZelInfoProvider::OnEnter(*this, event, -1.0f);
}

void ZelRadioGroup::OnLeave(wxMouseEvent& event)
{
    ZelInfoProvider::OnLeave(*this, event);
}

void ZelRadioGroup::OnRightMouseDown(wxMouseEvent&)
{
    MenuHelper menu(*this);
    menu.Show(*this);
}

void ZelRadioGroup::onMidiMappingEvent(wxCommandEvent& event)
{
    std::wstring url = GetMappingEventURL(event);
    treatMidiChannel(url);
}

void ZelRadioGroup::onKeyboardMappingEvent(wxCommandEvent& event)
{
    std::wstring url = GetMappingEventURL(event);
    treatKeyboardChannel(url);
}

void ZelRadioGroup::onOscMappingEvent(wxCommandEvent& event)
{
    std::wstring url = GetMappingEventURL(event);
    treatOscChannel(url);
}

void ZelRadioGroup::onSetFocus(wxFocusEvent& event)
{
    // Taking the focus makes this group the target of the next mapping. Skipping the event lets
    // the toolkit do its own focus handling.
    SetCurrentMappingTarget(GetMappingTarget());
    Refresh(true);
    event.Skip();
}

void ZelRadioGroup::onKillFocus(wxFocusEvent& event)
{
    Refresh(true);
    event.Skip();
}
