#pragma once

#include "Framework/Observer.h"
#include "Model/LX4WatchedVariable.h"

class Channel;

// A parameter that a control-tree channel can drive: a float in 0..1, or an int with a range.
// While attached it follows the channel and pushes its own changes back to it.
class ControlVariable : public LX4WatchedVariable, public Observer
{
public:
    ControlVariable(const wchar_t* name, int id, PropertyGroup group, float defaultValue,
                    const wchar_t* displayName);
    ControlVariable(const wchar_t* name, int id, PropertyGroup group, int minimum, int maximum,
                    int defaultValue, const wchar_t* displayName);
    ~ControlVariable() override;
    ControlVariable(const ControlVariable&) = delete;
    ControlVariable& operator=(const ControlVariable&) = delete;

    void ResetValue();
    void Attach(Channel& channel);
    // Stops following; returns the channel it followed, or null.
    Channel* Detach();
    Channel* GetChannel() const { return channel_; }

    const wchar_t* GetDisplayName() const { return displayName_; }
    float GetDefaultFloat() const { return defaultFloat_; }
    int GetDefaultInt() const { return defaultInt_; }
    int GetMinimum() const { return minimum_; }
    int GetMaximum() const { return maximum_; }
    bool IsIntVariable() const { return isInt_; }
    // The default as the variable's own value type, read as float.
    float GetDefaultValue() const { return isInt_ ? static_cast<float>(defaultInt_) : defaultFloat_; }

    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // The integer form's range: minimum + v * (maximum - minimum), truncated toward zero, and its
    // inverse; a range of zero width gives 0.
    int convertFromFloatToInt(float value) const;
    float convertFromIntToFloat(int value) const;

protected:
    void onChange() override;

private:
    Channel* channel_ = nullptr;
    const wchar_t* displayName_;
    float defaultFloat_ = 0.0f;
    int defaultInt_ = 0;
    int minimum_ = 0;
    int maximum_ = 0;
    bool isInt_ = false;
    bool fromChannel_ = false;
};
