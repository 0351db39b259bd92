#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Framework/T_Singleton.h"
#include "Services/ControllerSource.h"

class KeyboardChannel;
class KeyboardSniffer;
class wxKeyEvent;

// The computer keyboard as controller source "keyboard": a key's channel is 1 while it is down.
// GUI thread; the recursive mutex serialises key events, channel creation and the tick anyway.
class KeyboardService : public T_Singleton<KeyboardService>, public ControllerSource
{
public:
    // Listeners a key press reaches; one more is refused.
    static constexpr int kMaxSniffers = 64;

    KeyboardService();
    ~KeyboardService() override;

    Channel* GetChannel(const std::wstring& label) override;
    bool IsRunning() override { return true; }
    void Trigger(double now) override;

    bool Init() { return true; }
    void Close() {}
    bool Start();
    void Stop();
    bool IsStarted() const { return running_; }

    // The label of a toolkit key code; empty when the key is not a controller. For printable keys
    // the text is shared and valid until the next call.
    const std::wstring& getString(int keyCode);

    void PumpKeyDown(wxKeyEvent& event);
    void PumpKeyUp(wxKeyEvent& event);
    // Testable core of the pumps: the key code and the meta modifier of the event.
    void KeyDown(int keyCode, bool metaDown);
    void KeyUp(int keyCode);

    // False when kMaxSniffers listeners are already registered.
    bool AddSniffer(KeyboardSniffer* sniffer);
    void RemoveSniffer(KeyboardSniffer* sniffer);

    void SetArrowKeyBlock(bool block) { arrowKeyBlock_ = block; }
    bool GetArrowKeyBlock() const { return arrowKeyBlock_; }

private:
    KeyboardChannel* Find(const std::wstring& label);

    std::vector<KeyboardChannel*> channels_; // owned, in order of creation
    std::vector<KeyboardSniffer*> sniffers_; // not owned
    std::recursive_mutex mutex_;
    bool running_ = false;
    bool arrowKeyBlock_ = false;
    std::wstring printable_; // the shared label of printable keys
};
