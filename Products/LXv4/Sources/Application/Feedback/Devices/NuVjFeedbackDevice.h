#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Application/Feedback/Devices/GenericMidiFeedbackDevice.h"

class WatchedVariable;

// What a queued display message shows.
enum NUVJDataType
{
    NUVJDataType_ParameterValue = 0,
    NUVJDataType_ParameterLabel = 1,
    NUVJDataType_EffectDisplay = 2
};

struct NuVjMidiMessage
{
    std::vector<unsigned char> bytes;
    NUVJDataType type = NUVJDataType_ParameterValue;
    double sentAt = 0.0;
};

// Numark NuVj: system-exclusive messages for its text display (program name, the top layer's
// effect, the last changed watched parameter), its two-digit display and its 3 x 3 pads per deck.
// Display messages wait in a short queue so an effect name stays readable for half a second.
// UI thread only.
class NuVjFeedbackDevice : public GenericMidiFeedbackDevice
{
public:
    explicit NuVjFeedbackDevice(FeedbackDeviceFactory* factory) : GenericMidiFeedbackDevice(factory) {}
    ~NuVjFeedbackDevice() override;

    void Trigger(double time) override;
    bool OnMessage(MessageObserver&) override { return true; }
    void onObservedParameterChange(Observable& observable, ObservableData* data) override;
    void RebuildBankDisplay(Layer* selectedLayer) override;

    // The messages as they go out; texts are 7-bit ASCII, numbers clamped to 0..99.
    static std::vector<unsigned char> TextMessage(const std::wstring& text);
    static std::vector<unsigned char> NumericMessage(int value, bool blank);
    int GetPendingCount() const { return static_cast<int>(pending_.size()); }

protected:
    bool onInit() override;
    void onClose() override;
    void updateLayerStates(Layer&) override {}
    virtual int getValueFromCell(LXv4::Cell& cell, LXv4::Cell* const sources[8]);

private:
    void sendMessagePad(LXv4::Cell* const sources[8]);
    void sendMessageString(const std::wstring& text, NUVJDataType type);
    void sendMessageNumeric(int value, NUVJDataType type, bool blank);
    void pushMessageQueue(std::vector<unsigned char> bytes, NUVJDataType type);
    void popMessageToOutput(double time);
    void watch(WatchedVariable*& slot, WatchedVariable* variable);
    void stopWatching();

    std::wstring lastEffectName_;
    WatchedVariable* effectParameter1_ = nullptr;
    WatchedVariable* effectParameter2_ = nullptr;
    WatchedVariable* topTransparency_ = nullptr;
    WatchedVariable* brightness_ = nullptr;
    WatchedVariable* contrast_ = nullptr;
    WatchedVariable* changed_ = nullptr;
    std::deque<NuVjMidiMessage> pending_; // oldest first, at most 5
    std::deque<NuVjMidiMessage> sent_;    // oldest first, at most 3
    bool blankShown_ = false;
    double holdTime_ = 0.5;
};
