/*
 * Listens to one kind of input while a mapping mode is on and sends the channel name of what it
 * hears to the window with the focus. Mode 1 is MIDI, 2 the keyboard and 3 OSC. MIDI events are
 * processed at once, while keyboard and OSC events are queued on the window.
 */
#include "Application/MappingManager.h"

#include <cstdio>

#include <wx/window.h>

#include "Application/ApplicationHost.h"
#include "Application/MappingEvents.h"
#include "Controllers/MultiMIDIInputAdapter.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Services/KeyboardService.h"
#include "Services/OscService.h"

namespace
{
// Messages closer together than this learn only the first.
constexpr double kMidiLearnInterval = 0.05;

// An OSC address that would not survive as the last field of a channel address.
bool IsLearnableOscAddress(const std::wstring& address)
{
    if (address.empty())
        return false;
    for (wchar_t c : address)
        if (c == L':' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}
} // namespace

// Unregisters first, so that no input service keeps a pointer to a destroyed sniffer.
MappingManager::~MappingManager()
{
    if (mode_ != 0)
        listen(mode_, false);
}

// The mode picks the service, so removal needs the same mode as the registration. Mode 0 and a
// service that does not exist are passed over.
void MappingManager::listen(int mode, bool on)
{
    switch (mode)
    {
    case 1:
        if (MultiMIDIInputAdapter* midi = T_Singleton<MultiMIDIInputAdapter>::Instance())
            on ? midi->AddSniffer(*this) : midi->RemoveSniffer(*this);
        break;
    case 2:
        if (KeyboardService* keyboard = T_Singleton<KeyboardService>::Instance())
        {
            if (on)
                keyboard->AddSniffer(this);
            else
                keyboard->RemoveSniffer(this);
        }
        break;
    case 3:
        if (OscService* osc = T_Singleton<OscService>::Instance())
            on ? osc->AddSniffer(*this) : osc->RemoveSniffer(*this);
        break;
    default:
        break;
    }
}

void MappingManager::OnMappingEditionModeChanged(int mode)
{
    wxWindow* main = ApplicationHost::Get().GetMainWindow();
    if (main)
        main->SetFocus();
    // The old mode is unregistered before mode_ changes. Setting the same mode again removes and
    // adds the sniffer, so it is not registered twice.
    listen(mode_, false);
    mode_ = mode;
    if (main)
        main->Refresh(false, nullptr);
    listen(mode_, true);
}

// Status 0xB2 with data 7 gives "midi:all:2:cc:7"; channels count from 0. Other kinds of message
// give an empty name, which OnMidiEvent ignores.
std::wstring MappingManager::GetMidiEventChannelName(const MidiEvent& event)
{
    const int channel = event.status & 0x0F;
    const int number = event.data1 & 0x7F;
    wchar_t name[64];
    switch (event.status & 0xF0)
    {
    case 0x90:
        std::swprintf(name, 64, L"midi:all:%d:note:%d", channel, number);
        return name;
    case 0xB0:
        std::swprintf(name, 64, L"midi:all:%d:cc:%d", channel, number);
        return name;
    case 0xE0:
        std::swprintf(name, 64, L"midi:all:%d:pb", channel);
        return name;
    default:
        return std::wstring();
    }
}

std::wstring MappingManager::GetKeyboardEventChannelName(const std::wstring& key)
{
    return L"keyboard:0:" + key;
}

void MappingManager::OnMidiEvent(MidiEvent& event)
{
    const double now = T_Singleton<TimeService>::Instance()->GetTime();
    if (!(now - lastMidiTime_ > kMidiLearnInterval))
        return;
    std::wstring name = GetMidiEventChannelName(event);
    if (name.empty())
        return;
    // The time is taken only for messages that are learned, so ignored ones do not prolong the
    // wait: after one at 10.00, another at 10.03 is dropped and one at 10.06 is learned.
    lastMidiTime_ = now;
    lastMidiEvent_ = MidiEvent(event.status, event.data1, event.data2);
    if (name.find(L"cc") != std::wstring::npos)
        if (MultiMIDIInputAdapter* midi = T_Singleton<MultiMIDIInputAdapter>::Instance())
            name = midi->GetCCChannelFullPath(name);
    midiName_ = name;
    if (wxWindow* focus = wxWindow::FindFocus())
    {
        wxCommandEvent learned = MakeMappingEvent(wxEVT_MIDI_MAPPING_EVENT, midiName_);
        focus->GetEventHandler()->ProcessEvent(learned);
    }
}

void MappingManager::OnKeyboardEvent(const std::wstring& key)
{
    // Escape sends an empty address in place of a key name.
    keyboardName_ = key == L"ESC" ? std::wstring() : GetKeyboardEventChannelName(key);
    if (wxWindow* focus = wxWindow::FindFocus())
        focus->GetEventHandler()->AddPendingEvent(
            MakeMappingEvent(wxEVT_KEYBOARD_MAPPING_EVENT, keyboardName_));
}

void MappingManager::OnOscEvent(const std::wstring& port, const std::wstring& address)
{
    // A colon separates the fields of a channel name, so an address containing one is refused. The
    // last learned name then stays and no event is sent.
    if (!IsLearnableOscAddress(address))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"OSC learn: address refused (empty, ':' or control character)");
        return;
    }
    oscName_ = port + L":" + address;
    if (wxWindow* focus = wxWindow::FindFocus())
        focus->GetEventHandler()->AddPendingEvent(MakeMappingEvent(wxEVT_OSC_MAPPING_EVENT, oscName_));
}
