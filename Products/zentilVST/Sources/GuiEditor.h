#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "AudioEffectX.h"
#include "SimpleObservable.h"

// The effect's editor: an X11 child window of the host's window with the volume control (31
// steps), the connection lamp with the number of connected receivers, the MIDI lamp and the
// about area. Opened and closed on the host's interface thread; its own thread serves the window
// while it is open; network events arrive on the network thread. mutex_ guards the control state.
class GuiEditor : public AEffEditor, public SimpleObserver
{
public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 150;
    static constexpr int kVolumeSteps = 31;
    // Control rectangles (left, top, right, bottom) from the window's top-left corner.
    struct Box
    {
        int left, top, right, bottom;
        bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    };
    static constexpr Box kVolume{71, 85, 95, 141};
    static constexpr Box kConnectionLamp{297, 86, 311, 100};
    static constexpr Box kMidiLamp{297, 110, 311, 124};
    static constexpr Box kAboutArea{24, 8, 180, 26};
    static constexpr Box kCountLabel{125, 90, 255, 105};
    // Placed after the label as the server's 6-pixel "fixed" font draws it.
    static constexpr Box kCountDisplay{271, 90, 291, 105};
    static constexpr unsigned kPanelColour = (79u << 16) | (111u << 8) | 142u;
    static constexpr unsigned kLampOnColour = 0x30e040;
    static constexpr unsigned kMidiOnColour = 0xf0d020;
    static constexpr unsigned kLampOffColour = 0x303030;

    explicit GuiEditor(AudioEffectX* effect);
    ~GuiEditor() override;

    bool open(void* parentWindow) override;
    void close() override;
    void setParameter(int index, float value);
    void valueChanged(int tag, float value);
    void ObserverUpdate(SimpleObservable* source, SimpleObservableData* data) override;
    void RemoveObservable(SimpleObservable* source) override;
    void DoConnectObserver(SimpleObservable* source);
    static void convertFloatToString(float value, char* text);

    bool IsOpen();
    float GetVolumeControlValue();
    int GetConnectionCount() const { return connections_.load(); }
    unsigned long GetWindow() const { return window_; }

private:
    void run();
    void draw();
    void press(int x, int y);

    int version_;
    std::atomic<int> connections_{0}; // written by the network thread
    std::mutex sourceMutex_;
    SimpleObservable* source_ = nullptr; // guarded by sourceMutex_

    std::mutex mutex_; // guards everything below while the window exists
    bool open_ = false;
    float volumeValue_ = 0.8f;
    int midiLamp_ = 0;
    int connectionLamp_ = 0;
    bool about_ = false;
    bool dirty_ = false;

    void* display_ = nullptr; // X connection of the editor thread
    unsigned long window_ = 0;
    std::thread thread_;
    std::atomic<bool> running_{false};
};
