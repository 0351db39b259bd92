#pragma once

#include <set>
#include <string>

#include "Application/Feedback/MidiFeedbackDevice.h"

class Bank;
namespace LXv4
{
class Cell;
}

// MIDI feedback from the user's mappings alone: the note or controller that triggers a cell, or
// that is mapped to a layer button or a parameter, is sent back with the lamp's value. The base
// of every device made for a particular controller, which choose the values and the start-up and
// closing messages. UI thread only.
class GenericMidiFeedbackDevice : public MidiFeedbackDevice
{
public:
    // The five layer buttons of the control tree, in the order their messages go out.
    enum LayerButton
    {
        Button_Select = 0,
        Button_PlayStop = 1,
        Button_Kill = 2,
        Button_DeckA = 3,
        Button_DeckB = 4,
        Button_Count = 5
    };

    // The lamp values of a cell, by its relation to the layers.
    struct CellPalette
    {
        int empty;
        int liveRunning;
        int liveIdle;
        int selectedSource;
        int selectedSourcePaused;
        int otherSource;
        int otherSourcePaused;
        int loaded;
    };

    explicit GenericMidiFeedbackDevice(FeedbackDeviceFactory* factory) : MidiFeedbackDevice(factory) {}

    bool OnMessage(MessageObserver& observer) override;
    void RebuildBankDisplay(Layer* selectedLayer) override;

    // Sends one short message for a channel address ("0:note:60", or with skipPrefix a full
    // "midi:all:0:note:60"); only note and controller addresses send. A channel above 15 or a
    // number above 127 is refused (logged once per address), never folded into another status.
    void sendMessageForString(const std::wstring& address, int value, bool skipPrefix);

    static const wchar_t* ButtonName(int button);
    static bool IsPausedOrFrozen(const Layer& layer);

protected:
    bool onInit() override { return initInterface(); }
    void onClose() override { closeInterface(); }
    void updateLayerStates(Layer& selectedLayer) override;
    virtual int getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell, LXv4::Cell* const sources[8]);
    virtual void updateBankState(Bank*) {}

    // The value a layer button shows, or -1 to send nothing for it.
    virtual int layerButtonValue(int button, Layer& layer, bool selected);
    // The lamps of the controllers with coloured layer buttons, but for Select: play/stop 2 while
    // paused or frozen, 1 while running; kill 1 while running; a deck button 1 for its deck; -1 for
    // any other button.
    static int colourLampValue(int button, Layer& layer);
    // The common cell rule over a device's palette.
    int paletteValue(const CellPalette& palette, Layer* selectedLayer, LXv4::Cell& cell,
                     LXv4::Cell* const sources[8]);
    // For layer numbers 8 down to 1, each button with a MIDI node mapping gets its value.
    void sendLayerButtons(Layer& selectedLayer);
    // The MIDI node mapping address of a control path; empty when there is none.
    static std::wstring midiMappingOf(const std::wstring& path);
    static bool isMixerMode();
    static void collectSources(LXv4::Cell* sources[8]);

private:
    std::set<std::wstring> refused_;
};
