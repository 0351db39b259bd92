/*
 * Translates key codes into labels and uses them to drive key channels and learn listeners. A key
 * press sets a channel only if GetChannel has already created one for its label and the service is
 * running; listeners hear the label either way. Trigger then ticks the channels, which is when
 * observers learn of presses and releases. One mutex covers channels, listeners and flags, and it
 * is recursive so that a listener can call back into the service from its event.
 */
#include "Services/KeyboardService.h"

#include <algorithm>
#include <cwctype>

#include <wx/defs.h>
#include <wx/event.h>

#include "Framework/Trace.h"
#include "Services/KeyboardChannel.h"
#include "Services/KeyboardSniffer.h"

namespace
{
const std::wstring kEmpty;

struct Label
{
    int code;
    const wchar_t* text;
};

const Label kLabels[] = {
    {WXK_BACK, L"BSP"},
    {WXK_ESCAPE, L"ESC"},
    {WXK_SPACE, L"SP"},
    {WXK_DELETE, L"DEL"},
    {WXK_START, L"STR"},
    {WXK_SHIFT, L"SFT"},
    {WXK_CONTROL, L"CTL"},
    {WXK_MENU, L"ALT"},
    {WXK_END, L"END"},
    {WXK_HOME, L"HOM"},
    {WXK_INSERT, L"INS"},
    {WXK_SCROLL, L"SCL"},
    {WXK_PAGEUP, L"PGU"},
    {WXK_PAGEDOWN, L"PGD"},
    {WXK_NUMPAD_SPACE, L"#SP"},
    {WXK_NUMPAD_TAB, L"#TAB"},
    {WXK_NUMPAD_HOME, L"#HM"},
    {WXK_NUMPAD_PAGEUP, L"#PU"},
    {WXK_NUMPAD_PAGEDOWN, L"#PD"},
    {WXK_NUMPAD_END, L"#EN"},
    {WXK_NUMPAD_BEGIN, L"#BG"},
    {WXK_NUMPAD_INSERT, L"#IN"},
    {WXK_NUMPAD_DELETE, L"#DE"},
    {WXK_NUMPAD_EQUAL, L"#="},
    {WXK_NUMPAD_MULTIPLY, L"#*"},
    {WXK_NUMPAD_ADD, L"#+"},
    {WXK_NUMPAD_SEPARATOR, L"#SE"},
    {WXK_NUMPAD_SUBTRACT, L"#-"},
    {WXK_NUMPAD_DECIMAL, L"#."},
    {WXK_NUMPAD_DIVIDE, L"#/"},
};

bool IsArrow(int code)
{
    return code == WXK_LEFT || code == WXK_UP || code == WXK_RIGHT || code == WXK_DOWN;
}
} // namespace

KeyboardService::KeyboardService() : ControllerSource(L"keyboard", L"keyboard") {}

KeyboardService::~KeyboardService()
{
    // The service owns its channels; pointers handed out by GetChannel end here.
    for (auto it = channels_.rbegin(); it != channels_.rend(); ++it)
        delete *it;
}

bool KeyboardService::Start()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    running_ = true;
    return true;
}

void KeyboardService::Stop()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    running_ = false;
}

// The result may refer to printable_, which the next printable key overwrites, so a caller that
// keeps the label must copy it.
const std::wstring& KeyboardService::getString(int code)
{
    // Both bounds are exclusive: space and delete take their labels from the table. Upper-casing
    // gives 'a' and 'A' the same label, "A".
    if (code > WXK_SPACE && code < WXK_DELETE)
    {
        printable_.assign(1, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(code))));
        return printable_;
    }
    for (const Label& l : kLabels)
        if (l.code == code)
        {
            // One string per table row, filled on first use, so the returned reference outlives
            // the call.
            static std::wstring texts[sizeof(kLabels) / sizeof(kLabels[0])];
            std::wstring& t = texts[&l - kLabels];
            if (t.empty())
                t = l.text;
            return t;
        }
    // Slots 0 to 9 hold the keypad digits, 10 to 33 F1 to F24, and 34 to 37 the keypad's F1 to F4.
    // F5 lands in slot 10 + 4 = 14.
    static std::wstring numbered[24 + 10 + 4];
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9)
    {
        std::wstring& t = numbered[code - WXK_NUMPAD0];
        if (t.empty())
            t = L"#" + std::to_wstring(code - WXK_NUMPAD0);
        return t;
    }
    if (code >= WXK_F1 && code <= WXK_F24)
    {
        std::wstring& t = numbered[10 + code - WXK_F1];
        if (t.empty())
            t = L"F" + std::to_wstring(code - WXK_F1 + 1);
        return t;
    }
    if (code >= WXK_NUMPAD_F1 && code <= WXK_NUMPAD_F4)
    {
        std::wstring& t = numbered[34 + code - WXK_NUMPAD_F1];
        if (t.empty())
            t = L"#F" + std::to_wstring(code - WXK_NUMPAD_F1 + 1);
        return t;
    }
    return kEmpty;
}

// The caller holds mutex_. The match is exact, including case.
KeyboardChannel* KeyboardService::Find(const std::wstring& label)
{
    for (KeyboardChannel* c : channels_)
        if (label == c->GetName())
            return c;
    return nullptr;
}

Channel* KeyboardService::GetChannel(const std::wstring& label)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (KeyboardChannel* c = Find(label))
        return c;
    // Any unknown label gets a channel, so a mapping can bind before its key is first pressed.
    channels_.push_back(new KeyboardChannel(label));
    return channels_.back();
}

void KeyboardService::Trigger(double)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Ticks whether or not the service is running, so a release held back by a short tap still
    // completes after Stop.
    for (KeyboardChannel* c : channels_)
        c->Tick();
}

void KeyboardService::PumpKeyDown(wxKeyEvent& event)
{
    KeyDown(event.GetKeyCode(), event.MetaDown());
}

void KeyboardService::PumpKeyUp(wxKeyEvent& event)
{
    KeyUp(event.GetKeyCode());
}

void KeyboardService::KeyDown(int code, bool metaDown)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (arrowKeyBlock_ && IsArrow(code))
        return;
    // A copy, because the label is changed below and a listener may cause another getString call.
    std::wstring label = getString(code);
    // Tested before the renaming below: Meta with backspace passes, Meta with the delete key does
    // not.
    if (metaDown && label != L"BSP")
        return;
    // Backspace and delete share the channel "DEL"; KeyUp renames the same way, so a release finds
    // the channel that was pressed.
    if (label == L"BSP")
        label = L"DEL";
    if (label.empty())
        return;
    if (running_)
        if (KeyboardChannel* c = Find(label))
            c->Press();
    // A listener may remove itself while it is called: walk a copy in fixed storage.
    KeyboardSniffer* copy[kMaxSniffers];
    // The bound keeps the copy within its array. Changes to the list during the walk take effect
    // from the next key.
    const size_t n = std::min<size_t>(sniffers_.size(), kMaxSniffers);
    std::copy_n(sniffers_.begin(), n, copy);
    for (size_t i = 0; i < n; ++i)
        copy[i]->OnKeyboardEvent(label);
}

void KeyboardService::KeyUp(int code)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (arrowKeyBlock_ && IsArrow(code))
        return;
    if (!running_)
        return;
    // Meta is not consulted here: a key pressed before Meta went down still has to be released.
    std::wstring label = getString(code);
    if (label == L"BSP")
        label = L"DEL";
    if (label.empty())
        return;
    if (KeyboardChannel* c = Find(label))
        c->Release();
}

bool KeyboardService::AddSniffer(KeyboardSniffer* sniffer)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!sniffer)
        return false;
    if (static_cast<int>(sniffers_.size()) >= kMaxSniffers)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Keyboard: more than %d learn listeners, one refused",
                       kMaxSniffers);
        return false;
    }
    // The pointer is not owned, and duplicates are not filtered: a listener added twice is called
    // twice per key and needs two removals.
    sniffers_.push_back(sniffer);
    return true;
}

void KeyboardService::RemoveSniffer(KeyboardSniffer* sniffer)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = std::find(sniffers_.begin(), sniffers_.end(), sniffer);
    // Removing a listener that is not registered does nothing.
    if (it != sniffers_.end())
        sniffers_.erase(it);
}
